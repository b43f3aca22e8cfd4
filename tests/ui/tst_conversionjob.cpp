#include "FakeProgram.h"
#include "ui/ConversionJob.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

using testing::PathOverride;
using testing::WriteScript;

} // namespace

class TestConversionJob : public QObject {
    Q_OBJECT
private slots:
    void convertsWithTheRealProgram();
    void failuresAreReported_data();
    void failuresAreReported();
    void argumentsReachTheProgramAsGiven();
    void cancelLeavesNoHalfFile();
};

void TestConversionJob::convertsWithTheRealProgram() {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) QSKIP("ffmpeg is not installed");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("Recording.avi"));
    const QString out = dir.filePath(QStringLiteral("Recording.mp4"));
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                               {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                "testsrc=size=160x120:rate=24", "-t", "2", "-c:v", "mjpeg", in}),
             0);
    QFile stale(out); // an earlier conversion is replaced
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("not a movie");
    stale.close();

    ConversionJob job;
    QSignalSpy done(&job, &ConversionJob::finished);
    QSignalSpy progress(&job, &ConversionJob::progress);
    QString why;
    QVERIFY2(job.start(in, out, &why), qPrintable(why));
    QVERIFY(job.running());
    QVERIFY(done.wait(60000));
    QCOMPARE(done.size(), 1);
    QVERIFY2(done[0][0].toBool(), qPrintable(done[0][1].toString()));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last()[0].toInt(), 100);

    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                            "stream=codec_name", "-of", "csv=p=0", out});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("h264"));
}

void TestConversionJob::failuresAreReported_data() {
    QTest::addColumn<QString>("ffmpeg"); // script body; empty: none on the path
    QTest::addColumn<bool>("withInput");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ffmpeg missing") << QString() << true << false << "ffmpeg was not found";
    QTest::newRow("ffmpeg fails") << "echo 'Invalid data found when processing input' >&2\nexit 1\n"
                                  << true << true << "Invalid data found";
    QTest::newRow("killed") << "kill -9 $$\n" << true << true << "abnormally";
    QTest::newRow("no recording") << "exit 0\n" << false << false << "no recording to convert";
}

void TestConversionJob::failuresAreReported() {
    QFETCH(QString, ffmpeg);
    QFETCH(bool, withInput);
    QFETCH(bool, starts);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("bin"));
    if (!ffmpeg.isEmpty()) WriteScript(dir.filePath("bin/ffmpeg"), ffmpeg.toUtf8());
    const QString in = dir.filePath("Recording.avi");
    if (withInput) {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    PathOverride path(dir.filePath("bin"));

    ConversionJob job;
    QSignalSpy done(&job, &ConversionJob::finished);
    QString why;
    QCOMPARE(job.start(in, dir.filePath("Recording.mp4"), &why), starts);
    if (!starts) {
        QVERIFY2(why.contains(reason), qPrintable(why));
        QVERIFY(!job.running());
        return;
    }
    QVERIFY(done.wait(10000));
    QCOMPARE(done.size(), 1);
    QVERIFY(!done[0][0].toBool());
    QVERIFY2(done[0][1].toString().contains(reason), qPrintable(done[0][1].toString()));
}

// No shell sees the names: quotes, blanks and "$(...)" in a file name stay part of the name.
void TestConversionJob::argumentsReachTheProgramAsGiven() {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("bin"));
    const QString seen = dir.filePath("arguments.txt");
    WriteScript(dir.filePath("bin/ffmpeg"),
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + seen.toUtf8() + "'\n");
    const QString in = dir.filePath("Gala \"night\" $(touch pwned); rm x.avi");
    {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString out = dir.filePath("Gala.mp4");
    PathOverride path(dir.filePath("bin"));
    ConversionJob job;
    QSignalSpy done(&job, &ConversionJob::finished);
    QVERIFY(job.start(in, out));
    QVERIFY(done.wait(10000));
    QVERIFY(done[0][0].toBool());
    QFile f(seen);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(args, ConversionJob::Arguments(in, out));
    for (const char* part : {"-i", "-c:v", "libx264", "-an", "-y"})
        QVERIFY(args.contains(QLatin1String(part)));
    QVERIFY(!QFile::exists(dir.filePath("pwned")));
}

// Closing the program mid-conversion: no report, and no cut-off MP4 that looks like a result.
void TestConversionJob::cancelLeavesNoHalfFile() {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("bin"));
    WriteScript(dir.filePath("bin/ffmpeg"),
                "for a; do out=$a; done\necho partial > \"$out\"\nexec /bin/sleep 30\n");
    const QString in = dir.filePath("Recording.avi");
    const QString out = dir.filePath("Recording.mp4");
    {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    PathOverride path(dir.filePath("bin"));
    ConversionJob job;
    QSignalSpy done(&job, &ConversionJob::finished);
    QVERIFY(job.start(in, out));
    QTRY_VERIFY(QFile::exists(out));
    job.cancel();
    QVERIFY(!job.running());
    QVERIFY(!QFile::exists(out));
    QTest::qWait(50);
    QCOMPARE(done.size(), 0);
}

QTEST_MAIN(TestConversionJob)
#include "tst_conversionjob.moc"
