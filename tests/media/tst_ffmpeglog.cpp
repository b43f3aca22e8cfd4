// FFmpeg's warnings and errors, collected from any thread for the event log.
#include "media/FfmpegLog.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

using velmora::FfmpegLog;

class TestFfmpegLog : public QObject {
    Q_OBJECT

    // A decoder context, so the lines carry a context name as av_log gives it.
    AVCodecContext* decoder_ = nullptr;

private slots:
    void initTestCase() {
        av_log_set_level(AV_LOG_QUIET); // stderr stays quiet; the collector hears every level
        FfmpegLog::instance().take();
        decoder_ = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MPEG4));
        QVERIFY(decoder_);
    }
    void cleanupTestCase() { avcodec_free_context(&decoder_); }

    // Lines from several threads arrive whole and once, repeats are counted, and the owner is
    // told once per batch.
    void linesFromAnyThreadArriveOnceEach() {
        FfmpegLog& log = FfmpegLog::instance();
        QSignalSpy waiting(&log, &FfmpegLog::linesWaiting);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([this, t] {
                for (int n = 0; n < 10; ++n) {
                    av_log(decoder_, AV_LOG_ERROR, "thread %d, line %d\n", t, n);
                    av_log(decoder_, AV_LOG_ERROR, "thread %d, line %d\n", t, n); // an exact repeat
                    av_log(decoder_, AV_LOG_WARNING, "thread %d ", t);
                    av_log(decoder_, AV_LOG_WARNING, "in pieces %d\n", n);
                    av_log(decoder_, AV_LOG_INFO, "not a warning %d\n", n);
                }
            });
        for (std::thread& t : threads)
            t.join();
        QTRY_COMPARE(waiting.size(), 1);
        FfmpegLog::Batch batch = log.take();
        QCOMPARE(batch.lines.size(), 80);
        QCOMPARE(batch.repeats, 40);
        QCOMPARE(batch.overflow, 0);
        QVERIFY(batch.lines.contains(QStringLiteral("[mpeg4] thread 3, line 9")));
        QVERIFY(batch.lines.contains(QStringLiteral("[mpeg4] thread 2 in pieces 7")));
        QCOMPARE(batch.lines.filter(QStringLiteral("not a warning")).size(), 0);
        QCOMPARE(batch.lines.removeDuplicates(), 0);

        waiting.clear();
        av_log(nullptr, AV_LOG_ERROR, "without a context\n");
        QTRY_COMPARE(waiting.size(), 1);
        QCOMPARE(log.take().lines, QStringList{QStringLiteral("without a context")});
    }

    // A flood keeps MaxWaiting lines and counts the rest.
    void aFloodIsBounded() {
        FfmpegLog& log = FfmpegLog::instance();
        for (int n = 0; n < FfmpegLog::MaxWaiting + 50; ++n)
            av_log(decoder_, AV_LOG_ERROR, "flood %d\n", n);
        av_log(decoder_, AV_LOG_ERROR, "flood %d\n", FfmpegLog::MaxWaiting + 49); // still remembered
        const FfmpegLog::Batch batch = log.take();
        QCOMPARE(batch.lines.size(), FfmpegLog::MaxWaiting);
        QCOMPARE(batch.lines.last(), QStringLiteral("[mpeg4] flood %1").arg(FfmpegLog::MaxWaiting - 1));
        QCOMPARE(batch.overflow, 50);
        QCOMPARE(batch.repeats, 1);
        // A line long forgotten is news again.
        av_log(decoder_, AV_LOG_ERROR, "flood 0\n");
        QCOMPARE(log.take().lines, QStringList{QStringLiteral("[mpeg4] flood 0")});
    }
};

QTEST_GUILESS_MAIN(TestFfmpegLog)
#include "tst_ffmpeglog.moc"
