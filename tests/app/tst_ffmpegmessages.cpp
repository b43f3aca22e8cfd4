// FFmpeg's warnings and errors reach the window's event log, from whatever thread they came.
#include "ui/EventLog.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"

#include <QTemporaryDir>
#include <QTest>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

using velmora::TForm1;

namespace {

QStringList Lines(const TForm1& w) {
    QStringList out;
    for (int row = 1; row <= w.eventLog()->eventCount(); ++row)
        out << w.eventLog()->entry(row).text.trimmed();
    return out;
}

} // namespace

class TestFfmpegMessages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        velmora::messages::setSink([](velmora::messages::Kind, const QString&) { return true; });
        // FFmpeg's default callback prints nothing at this level, yet the window is still expected
        // to log warnings and errors.
        av_log_set_level(AV_LOG_QUIET);
    }

    void warningsAndErrorsAreLoggedOnceWithTheirContext() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MPEG4));
        // Five equal messages from another thread should give one line, with the other four merely
        // counted.
        std::thread worker([decoder] {
            for (int n = 0; n < 5; ++n)
                av_log(decoder, AV_LOG_ERROR, "ac-tex damaged at %d %d\n", 3, 4);
            av_log(decoder, AV_LOG_INFO, "only for stderr\n");
        });
        worker.join();
        // The worker has ended, but its text may still be on the way to the window; the TRY form
        // runs the event loop until it lands.
        QTRY_VERIFY(Lines(w).contains(QStringLiteral("FFmpeg: [mpeg4] ac-tex damaged at 3 4")));
        QCOMPARE(Lines(w).filter(QStringLiteral("ac-tex")).size(), 1);
        QVERIFY(Lines(w).filter(QStringLiteral("only for stderr")).isEmpty());

        // The repeats are told with the next new line.
        std::thread([decoder] { av_log(decoder, AV_LOG_WARNING, "something new\n"); }).join();
        QTRY_VERIFY(Lines(w).contains(QStringLiteral("FFmpeg: [mpeg4] something new")));
        // Five sent less the one shown makes 4.
        QVERIFY(Lines(w).contains(QStringLiteral("FFmpeg: 4 repeated messages left out")));
        // Both threads are joined by now. av_log reads the context to find the name mpeg4, so it
        // cannot be freed sooner.
        avcodec_free_context(&decoder);
    }
};

QTEST_MAIN(TestFfmpegMessages)
#include "tst_ffmpegmessages.moc"
