/*
 * Runs ConversionJob against the real ffmpeg and against small shell scripts that take its place
 * on the program path. A job either refuses in start(), giving the reason through its last
 * argument, or starts and later reports once through finished() with a success flag and a reason;
 * cancel() ends it without a report. The spies are connected before start() so that no signal is
 * missed, and the waits run the event loop that delivers them. Recordings and scripts live in a
 * temporary folder of each test.
 */
#include "FakeProgram.h"
#include "ui/ConversionJob.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

using namespace velmora;

namespace {

using testing::PathOverride;
using testing::WriteScript;

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
// every row it added.
class TestConversionJob : public QObject {
    Q_OBJECT
private slots:
    void convertsWithTheRealProgram_data();
    void convertsWithTheRealProgram();
    void failuresAreReported_data();
    void failuresAreReported();
    void argumentsReachTheProgramAsGiven();
    void cancelLeavesNoHalfFile();
};

void TestConversionJob::convertsWithTheRealProgram_data() {
    QTest::addColumn<QStringList>("codec");
    QTest::addColumn<QString>("size");
    QTest::newRow("MJPEG, full range") << QStringList{"-c:v", "mjpeg"} << "160x120";
    // H.264 in yuv420p stores colour at half the width and height and needs even sizes, so a 161 x
    // 121 recording cannot be passed on unchanged.
    QTest::newRow("Uncompressed, odd size")
        << QStringList{"-c:v", "rawvideo", "-pix_fmt", "bgr24"} << "161x121";
}

// The MP4 plays everywhere: H.264 in yuv420p, and an orange stays orange.
void TestConversionJob::convertsWithTheRealProgram() {
    QFETCH(QStringList, codec);
    QFETCH(QString, size);
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) QSKIP("ffmpeg is not installed");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("Recording.avi"));
    const QString out = dir.filePath(QStringLiteral("Recording.mp4"));
    // Creates two seconds of one flat colour at 24 frames a second, 48 frames in all. The codec
    // options stand between input and output, where ffmpeg applies them to the output.
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                               QStringList{"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                           "color=c=0xE07820:size=" + size + ":rate=24", "-t", "2"} +
                                   codec + QStringList{in}),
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
                                            "stream=codec_name,pix_fmt", "-of", "csv=p=0", out});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("h264,yuv420p"));

    QProcess pixel;
    // Takes a 2 x 2 patch of the first frame, averages it to one pixel and writes it raw to
    // standard output, which gives exactly three bytes.
    pixel.start(QStringLiteral("ffmpeg"),
                {"-nostdin", "-v", "error", "-i", out, "-frames:v", "1", "-vf", "crop=2:2:40:40,scale=1:1",
                 "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    QVERIFY(pixel.waitForFinished(30000));
    const QByteArray rgb = pixel.readAllStandardOutput();
    QCOMPARE(rgb.size(), 3);
    const int expected[3] = {0xE0, 0x78, 0x20};
    for (int c = 0; c < 3; ++c)
        QVERIFY2(std::abs(uchar(rgb[c]) - expected[c]) <= 8,
                 qPrintable(QStringLiteral("channel %1: %2").arg(c).arg(uchar(rgb[c]))));
}

void TestConversionJob::failuresAreReported_data() {
    QTest::addColumn<QString>("ffmpeg"); // script body; empty: none on the path
    QTest::addColumn<bool>("withInput");
    // Decides where the reason is expected: in start()'s text when false, in the finished() signal
    // when true.
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ffmpeg missing") << QString() << true << false << "ffmpeg was not found";
    QTest::newRow("ffmpeg fails") << "echo 'Invalid data found when processing input' >&2\nexit 1\n"
                                  << true << true << "Invalid data found";
    QTest::newRow("killed") << "kill -9 $$\n" << true << true << "abnormally";
    // The cause, not ffmpeg's closing words; the cut-off MP4 it began is removed.
    QTest::newRow("disk full") << "for last; do :; done\nprintf 'ftyp' > \"$last\"\n"
                                  "echo '[mp4 @ 0x5] Error writing trailer: No space left on device' >&2\n"
                                  "echo 'Conversion failed!' >&2\nexit 1\n"
                               << true << true << "No space left on device";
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
    // An empty file is enough, because the scripts never read it.
    if (withInput) {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A named object, so it lives until the test returns and not just for this statement.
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
    // Holds for every row that starts, also where the script never wrote an output.
    QVERIFY(!QFile::exists(dir.filePath("Recording.mp4")));
}

// No shell sees the names: quotes, blanks and "$(...)" in a file name stay part of the name.
void TestConversionJob::argumentsReachTheProgramAsGiven() {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("bin"));
    const QString seen = dir.filePath("arguments.txt");
    // Writes each argument on a line of its own. The script creates no MP4, yet success is
    // expected below, so the result follows from the exit code.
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
    // Drops the empty piece after the last line break, which is no argument.
    const QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Compares number, order and spelling. A shell in between would have replaced the "$(...)"
    // part and split the name at its blanks.
    QCOMPARE(args, ConversionJob::Arguments(in, out));
    for (const char* part : {"-i", "-c:v", "libx264", "-an", "-y"})
        QVERIFY(args.contains(QLatin1String(part)));
    QVERIFY(!QFile::exists(dir.filePath("pwned")));
}

// Closing the program mid-conversion: no report, and no cut-off MP4 that looks like a result.
void TestConversionJob::cancelLeavesNoHalfFile() {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("bin"));
    // exec puts sleep in the place of the shell, so ending the process ends the sleeper too and
    // leaves no child behind. The full path spares a lookup on the overridden program path.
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
    // Cancelling earlier could come before the script has written anything, and there would be no
    // partial file to remove.
    QTRY_VERIFY(QFile::exists(out));
    job.cancel();
    // Checked without running the event loop: the process must be over and the file gone when
    // cancel() returns.
    QVERIFY(!job.running());
    QVERIFY(!QFile::exists(out));
    // Gives late process signals time to arrive; none of them may turn into a report.
    QTest::qWait(50);
    QCOMPARE(done.size(), 0);
}

QTEST_MAIN(TestConversionJob)
#include "tst_conversionjob.moc"
