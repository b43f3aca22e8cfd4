// The unattended recording of the real program on the demo data, as a kiosk would start it.

#include "TestPaths.h"
#include "app/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// Runs ffprobe for the given entries and returns its key=value lines. A failing exit gives an
// empty string, which the wait for the MP4 further down takes as "not readable yet".
QString probe(const QString& path, const QString& entries) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            QStringList{"-v", "error", "-show_entries", entries, "-of", "default=nw=1", path});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// Takes the first line that begins with the key and its "=", so nb_frames=240 gives 240; the "="
// in the match keeps a longer key with the same start from answering. A key that is absent gives
// -1, which fails the range check on the frames.
int field(const QString& probed, const char* key) {
    for (const QString& line : probed.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String(key) + QLatin1Char('='))) return line.section('=', 1).toInt();
    return -1;
}

} // namespace

class TestRecordCommand : public QObject {
    Q_OBJECT
private slots:
    void secondsAreChecked_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<bool>("refused");
        QTest::newRow("none") << QStringList{} << 0 << false << false;
        QTest::newRow("ten, converted") << QStringList{"--record", "10", "--convert"} << 10 << true << false;
        QTest::newRow("zero") << QStringList{"--record", "0"} << 0 << false << true;
        // The value is joined with "=" so that its minus sign belongs to the value and does not
        // begin an argument of its own.
        QTest::newRow("negative") << QStringList{"--record=-5"} << 0 << false << true;
        QTest::newRow("not a number") << QStringList{"--record", "ten"} << 0 << false << true;
        QTest::newRow("missing") << QStringList{"--record"} << 0 << false << true;
    }
    void secondsAreChecked() {
        QFETCH(QStringList, args);
        QFETCH(int, seconds);
        QFETCH(bool, convert);
        QFETCH(bool, refused);
        const velmora::CommandLine cl = velmora::ParseCommandLine(QStringList{"velmora"} + args);
        QCOMPARE(!cl.error.isEmpty(), refused);
        // A refused line is judged by its error text alone; the seconds and convert columns of
        // those rows are fillers.
        if (refused) return;
        QCOMPARE(cl.recordSeconds, seconds);
        QCOMPARE(cl.convert, convert);
    }
    void tenSecondsOnTheDemoData() {
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) QSKIP("ffmpeg is not installed");
        QTemporaryDir dir;
        const QString data = dir.filePath("demo");
        QProcess cli;
        cli.start(programPath(QStringLiteral("velmora-cli")), {"demo", data});
        QVERIFY(cli.waitForFinished(300000));
        QCOMPARE(cli.exitCode(), 0);

        QProcess app;
        app.start(programPath(QStringLiteral("velmora")),
                  {"--data-dir", data, "--initiate", "--start", "--record", "10", "--convert"});
        QVERIFY(app.waitForStarted());
        const QString avi = data + "/Recordings/Recording.avi";
        const QString mp4 = data + "/Recordings/Recording.mp4";
        // The MP4 is readable once ffmpeg has finished it.
        QTRY_VERIFY_WITH_TIMEOUT(!probe(mp4, "format=duration").isEmpty(), 300000);
        ::kill(pid_t(app.processId()), SIGTERM);
        // The recording run ends by SIGTERM, and the program must still leave in an orderly way
        // with exit code 0.
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 0);

        const QString a = probe(avi, "format=nb_streams:stream=codec_type,r_frame_rate,nb_frames");
        QVERIFY2(a.contains("nb_streams=1") && a.contains("codec_type=video") &&
                     a.contains("r_frame_rate=24/1"),
                 qPrintable(a));
        const int frames = field(a, "nb_frames");
        // Ten seconds at 24 frames make 240; a tenth either way, 24 frames, is allowed because
        // this run goes by real time.
        QVERIFY2(frames >= 216 && frames <= 264, qPrintable(a)); // 10 s at 24 fps
        const QString m = probe(mp4, "stream=codec_name");
        QVERIFY2(m.contains("codec_name=h264"), qPrintable(m));
    }
};

QTEST_MAIN(TestRecordCommand)
#include "tst_recordcommand.moc"
