/*
 * Plays short clips, made on the spot by the ffmpeg program, through a real VideoPlayer and checks
 * the frames, positions and events that come back. initTestCase fills one temporary directory with
 * the shared files, and later tests find them by name through path(); the tiny and the turned
 * videos are made by their own tests. A Watch is attached before connectInput, so it counts from
 * the first frame, and its waits keep the event loop turning. The usual order is setFileName,
 * connectInput, perhaps setPosition, run, wait for an event. Stills from the static loadFrame
 * serve as a second way to the same picture.
 */
#include "TurnedClip.h"
#include "media/VideoPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;

namespace {

// At the 25 frames a second that pattern() asks for, 1.6 seconds give 40 frames, so this value and
// ClipFrames have to change together.
constexpr double ClipSeconds = 1.6;
constexpr int ClipFrames = 40; // 25 fps

// Collects what a player announces while it plays.
struct Watch {
    explicit Watch(VideoPlayer& p) : player(p) {
        // The position is read while the signal is being handled, so each entry in positions is
        // what the player reported as that frame was announced, not where it had got to later.
        QObject::connect(&p, &VideoPlayer::newFrame, &p, [this] {
            ++frames;
            positions.append(player.position());
        });
        QObject::connect(&p, &VideoPlayer::eventPending, &p, [this] {
            int code;
            // Takes events until takeEvent returns false, so the list is complete even if one
            // signal stands for several events.
            while (player.takeEvent(code))
                events.append(code);
        });
    }
    // Waits with qWait rather than a plain sleep, because the player's signals reach this thread's
    // event loop only while it runs. A code already in events returns at once, so a test that
    // waits for the same code twice has to clear the list in between. The list is looked at once
    // more after the loop, since the last wait may have brought the event just as time ran out.
    bool waitFor(int code, int ms = 15000) {
        QElapsedTimer t;
        t.start();
        while (!events.contains(code) && t.elapsed() < ms)
            QTest::qWait(10);
        return events.contains(code);
    }
    // n counts from the creation of the Watch, not from this call: to wait for one more frame,
    // pass the present count plus one, as pausesStopsAndResumes does.
    bool waitForFrames(int n, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (frames < n && t.elapsed() < ms)
            QTest::qWait(5);
        return frames >= n;
    }
    // Only a reference, so the handlers and waits may not be used once the player is gone;
    // destroyedWhileRunning leaves its Watch alone after the reset.
    VideoPlayer& player;
    int frames = 0;
    QList<qint64> positions;
    QList<int> events;
};

// For failure messages only. Positions are divided by 10'000 to get milliseconds, so 400'000
// prints as 40, the length of one frame at 25 a second.
QString inMs(const QList<qint64>& positions) {
    QStringList ms;
    for (qint64 p : positions)
        ms << QString::number(p / 10'000);
    return ms.join(' ');
}

} // namespace

// Lets a matrix travel through QTest's data table, which stores its columns as meta types.
Q_DECLARE_METATYPE(turned::Matrix)

class TestVideoPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set once by initTestCase before the tests run; make() and ffmpegFrame() start whatever
    // program it names.
    QString ffmpeg_;

    // Only joins the names and does not look whether the file exists, which is how
    // refusesWhatItCannotPlay gets the path of a file that was never made.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // The order of the arguments matters: ffmpeg applies options to the next file named, so the
    // output options stand between the inputs and the output. With -y an existing file is
    // overwritten instead of asked about. A failure is recorded with ffmpeg's own words and ends
    // this helper, not its caller.
    void make(const QStringList& inputs, const QStringList& output, const QString& name) {
        QStringList args{"-v", "error", "-y"};
        args << inputs << output << path(name);
        QProcess p;
        p.start(ffmpeg_, args);
        QVERIFY2(p.waitForFinished(60000) && p.exitCode() == 0, qPrintable(p.readAllStandardError()));
    }

    // Frame number index of file as the ffmpeg program decodes it.
    QImage ffmpegFrame(const QString& file, int index, QSize size) {
        QProcess p;
        // The comma inside eq() is escaped because a bare one would end the filter in ffmpeg's
        // graph syntax. No shell is involved, so the backslash reaches ffmpeg as written.
        p.start(ffmpeg_, {"-v", "error", "-i", file, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(index),
                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        p.waitForFinished(60000);
        const QByteArray rgb = p.readAllStandardOutput();
        // Raw rgb24 has no header and no padding, so a whole frame has an exact length: 33x7 gives
        // 33 * 7 * 3 = 693 bytes. Any other length, also that of a failed run, gives a null image,
        // which the caller checks for.
        if (rgb.size() != size.width() * size.height() * 3) return {};
        // The row length is passed because QImage otherwise expects rows padded to four bytes: 33
        // pixels take 99 bytes here, not 100. This image only borrows the buffer of rgb; the
        // conversion to another format makes the copy that may outlive it.
        return QImage(reinterpret_cast<const uchar*>(rgb.constData()), size.width(), size.height(),
                      size.width() * 3, QImage::Format_RGB888)
            .convertToFormat(QImage::Format_RGB32);
    }

    static QStringList pattern() {
        return {"-f", "lavfi", "-i",
                QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(ClipSeconds)};
    }

private slots:
    // A skip here skips the whole test class, so without ffmpeg no test runs into missing clips.
    // The damaged files come last because truncated.avi is cut from clip.avi.
    void initTestCase() {
        ffmpeg_ = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg_.isEmpty()) QSKIP("no ffmpeg program");
        make(pattern(), {"-c:v", "mpeg4"}, "clip.avi");
        make(pattern(), {"-c:v", "mpeg1video"}, "clip.mpg");
        make(pattern(), {"-c:v", "wmv2", "-f", "asf"}, "clip.wmv");
        make(pattern(), {"-c:v", "mpeg4"}, "clip.mp4");
        const QStringList sine{"-f", "lavfi", "-i",
                               QStringLiteral("sine=frequency=440:duration=%1").arg(ClipSeconds)};
        // Two inputs, picture first and tone second, joined in one file; -shortest ends it with
        // the shorter of the two.
        make(pattern() + sine, {"-c:v", "mpeg4", "-c:a", "aac", "-shortest"}, "sound.mp4");
        make(sine, {"-c:a", "aac"}, "soundonly.mp4");
        // Ten frames, then nothing for twelve seconds.
        make({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=0.8"},
             {"-vf", "setpts='if(gte(N,10),PTS+12/TB,PTS)'", "-fps_mode", "passthrough", "-c:v", "mpeg4"},
             "gap.mp4");

        // Opening for writing is enough to create the file, and the temporary QFile closes it
        // again with nothing in it.
        QFile(path("empty.avi")).open(QIODevice::WriteOnly);
        QFile random(path("random.avi"));
        QVERIFY(random.open(QIODevice::WriteOnly));
        // The fixed seed gives the same bytes on each run, so a failure can be repeated. 16384
        // words of four bytes make 65536 bytes.
        QRandomGenerator bytes(11);
        for (int i = 0; i < 16384; ++i) {
            const quint32 word = bytes.generate();
            random.write(reinterpret_cast<const char*>(&word), sizeof word);
        }
        random.close();
        QFile whole(path("clip.avi"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile cut(path("truncated.avi"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Keeps the first six tenths. An AVI carries its index behind the frames, so the cut takes
        // away the index as well as the last pictures.
        cut.write(whole.read(whole.size() * 6 / 10));
    }

    void playsToTheEndAtItsOwnPace_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("whole"); // the duration is the clip's
        QTest::newRow("avi") << "clip.avi" << false << true;
        QTest::newRow("mpg") << "clip.mpg" << false << true;
        QTest::newRow("wmv") << "clip.wmv" << false << true;
        QTest::newRow("mp4") << "clip.mp4" << false << true;
        QTest::newRow("sound, muted") << "sound.mp4" << false << true;
        QTest::newRow("sound, audio on") << "sound.mp4" << true << true;
        QTest::newRow("truncated") << "truncated.avi" << false << false;
    }
    void playsToTheEndAtItsOwnPace() {
        QFETCH(QString, file);
        QFETCH(bool, audio);
        QFETCH(bool, whole);
        VideoPlayer player;
        Watch watch(player);
        QSignalSpy logged(&player, &VideoPlayer::logMessage);
        player.setFileName(path(file));
        player.setFrameGrabbing(true);
        player.setAudio(audio);
        QVERIFY2(player.connectInput(), qPrintable(player.errorString()));
        QVERIFY(player.connected());
        const double seconds = double(player.duration()) / VideoPlayer::UnitsPerSecond;
        // The truncated file is left out, since what its header says and what it still holds need
        // not agree.
        if (whole) QVERIFY2(qAbs(seconds - ClipSeconds) < 0.1, qPrintable(QString::number(seconds)));
        // Position 0 while paused shows the first frame.
        player.setPosition(0);
        QVERIFY(watch.waitForFrames(1));
        QCOMPARE(player.position(), 0);
        // The paused frame has to equal the still pixel for pixel, so playing and loadFrame must
        // decode and convert alike.
        QCOMPARE(player.currentFrame(), VideoPlayer::loadFrame(path(file), 0));
        QElapsedTimer clock;
        // Started after the paused frame has come, so the time spent opening the file does not
        // count towards the pace.
        clock.start();
        player.run();
        QVERIFY(player.running());
        QVERIFY(watch.waitFor(VideoPlayer::Complete));
        const qint64 elapsed = clock.elapsed();

        QVERIFY(!watch.events.contains(VideoPlayer::ErrorAbort));
        // Frames may be dropped on a busy machine: 20 of the 40 are enough for a whole clip, and 5
        // for the truncated one.
        QVERIFY2(watch.frames >= (whole ? ClipFrames / 2 : 5), qPrintable(QString::number(watch.frames)));
        // Equal neighbours count as sorted, so a frame announced twice passes and a step backwards
        // does not. The check after it makes sure the positions moved at all.
        QVERIFY2(std::is_sorted(watch.positions.begin(), watch.positions.end()),
                 qPrintable(inMs(watch.positions)));
        QVERIFY(watch.positions.last() > watch.positions.first());
        // A lower bound only: 1.6 s * 1000 * 0.8 = 1280 ms. Playing as fast as the decoder can
        // fails here, while a slow machine does not.
        if (whole) QVERIFY2(elapsed >= ClipSeconds * 1000 * 0.8, qPrintable(QString::number(elapsed)));
        QVERIFY(player.position() >= watch.positions.last());
        // Without an audio device the line comes once; with one, never.
        QVERIFY(logged.count() <= (audio ? 1 : 0));

        QCOMPARE(player.currentFrame().size(), QSize(160, 120));
        QCOMPARE(player.currentFrame().format(), QImage::Format_RGB32);
        QImage view(64, 48, QImage::Format_RGB32);
        // The target is smaller than the 160x120 video, and copyFrame has to fit the picture into
        // it without changing the target's own size.
        QVERIFY(player.copyFrame(view));
        QCOMPARE(view.size(), QSize(64, 48));
        player.stop();
        player.disconnectInput();
        QVERIFY(!player.connected());
    }

    // Tiny and odd frame sizes, where the frame conversion once wrote past its buffer: played to
    // the end and loaded as a still, each frame whole and as FFmpeg itself decodes it.
    void playsTinyVideos_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("2x2 mpeg4") << "tiny-2x2.avi" << QSize(2, 2);
        QTest::newRow("90x60 mpeg4") << "tiny-90x60.avi" << QSize(90, 60);
        QTest::newRow("6x6 mpeg4") << "tiny-6x6.avi" << QSize(6, 6);
        QTest::newRow("1x1000 raw bgr24") << "tiny-1x1000.avi" << QSize(1, 1000);
        QTest::newRow("33x7 ffv1") << "tiny-33x7.mkv" << QSize(33, 7);
        QTest::newRow("1x1 mjpeg") << "tiny-1x1.avi" << QSize(1, 1);
    }
    void playsTinyVideos() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        const QString graph =
            QStringLiteral("testsrc=size=%1x%2:rate=25:duration=0.4").arg(size.width()).arg(size.height());
        // The codec follows from the file's name and size. 33x7 takes ffv1 by its .mkv ending,
        // 1x1000 is stored raw, and 1x1 fails the height test and falls through to mjpeg. The even
        // sizes keep mpeg4. The raw case has to be asked before the last one, which would take any
        // width of 1.
        QStringList codec{"-c:v", "mpeg4"};
        if (file.endsWith(".mkv"))
            codec = {"-c:v", "ffv1"};
        else if (size.width() == 1 && size.height() > 1)
            codec = {"-c:v", "rawvideo", "-pix_fmt", "bgr24"};
        else if (size.width() == 1)
            codec = {"-c:v", "mjpeg", "-pix_fmt", "yuvj444p"};
        make({"-f", "lavfi", "-i", graph}, codec, file);
        QString error;
        // 0.4 seconds at 25 frames a second make ten frames, so index 2 exists in each of these
        // files.
        const QImage still = VideoPlayer::loadFrame(path(file), 2, &error);
        QVERIFY2(!still.isNull(), qPrintable(error));
        QCOMPARE(still.size(), size);
        const QImage expected = ffmpegFrame(path(file), 2, size);
        QVERIFY(!expected.isNull());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = still.pixel(x, y), b = expected.pixel(x, y);
                // Allows 40 steps in each colour, because two conversions from the stored colours
                // may round or blend differently. Alpha is not compared.
                if (std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40 ||
                    std::abs(qBlue(a) - qBlue(b)) > 40)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, FFmpeg says %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(a, 8, 16)
                                         .arg(b, 8, 16)));
            }

        // Here run() follows connectInput directly, without a setPosition(0) and its paused frame,
        // so the first frame has to come from playing.
        VideoPlayer player;
        Watch watch(player);
        player.setFileName(path(file));
        QVERIFY2(player.connectInput(), qPrintable(player.errorString()));
        player.run();
        QVERIFY(watch.waitFor(VideoPlayer::Complete));
        QVERIFY(!watch.events.contains(VideoPlayer::ErrorAbort));
        QVERIFY(watch.frames > 0);
        QCOMPARE(player.currentFrame().size(), size);
    }

    void refusesWhatItCannotPlay_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("zero bytes") << "empty.avi";
        QTest::newRow("random bytes") << "random.avi";
        QTest::newRow("missing") << "missing.avi";
        QTest::newRow("sound only") << "soundonly.mp4";
    }
    void refusesWhatItCannotPlay() {
        QFETCH(QString, file);
        VideoPlayer player;
        player.setFileName(path(file));
        player.setAudio(true);
        QVERIFY(!player.connectInput());
        QVERIFY(!player.connected());
        // The message has to name the file, so that the reader knows which of several videos was
        // refused.
        QVERIFY2(player.errorString().contains(file), qPrintable(player.errorString()));
        // A player that never opened takes every command and is destroyed quietly.
        player.setPosition(0);
        player.run();
        QVERIFY(!player.running());
        int code;
        QVERIFY(!player.takeEvent(code));
        QImage target(8, 8, QImage::Format_RGB32);
        // There is no frame to copy, and copyFrame has to say so instead of reporting success with
        // an untouched target.
        QVERIFY(!player.copyFrame(target));
        QString error;
        QVERIFY(VideoPlayer::loadFrame(path(file), 1, &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    void saysOnlyOnceThatThereIsNoSound() {
        VideoPlayer player;
        // The spy lives through all three rounds, so its count is the total: one line at most for
        // the player, not one for each connectInput.
        QSignalSpy logged(&player, &VideoPlayer::logMessage);
        player.setFileName(path("sound.mp4"));
        player.setAudio(true);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(player.connectInput());
            player.disconnectInput();
        }
        QVERIFY(logged.count() <= 1);
    }

    void pausesStopsAndResumes() {
        VideoPlayer player;
        Watch watch(player);
        player.setFileName(path("clip.mpg"));
        QVERIFY(player.connectInput());
        player.setPosition(0);
        player.run();
        QVERIFY(watch.waitForFrames(5));
        player.pause();
        QVERIFY(!player.running());
        // Gives a frame already on its way when pause() was called time to arrive, before the
        // count and position are noted. The 300 ms after that are more than seven frames long at
        // 25 a second, so a player that ran on would show.
        QTest::qWait(50);
        const int frames = watch.frames;
        const qint64 held = player.position();
        QTest::qWait(300);
        QCOMPARE(watch.frames, frames);
        QCOMPARE(player.position(), held);

        // A position set while paused shows its frame at once.
        player.setPosition(VideoPlayer::UnitsPerSecond);
        QVERIFY(watch.waitForFrames(frames + 1));
        // The frame shown need not start exactly at one second; one frame's length, a 25th of a
        // second, is allowed either way.
        QVERIFY(qAbs(player.position() - VideoPlayer::UnitsPerSecond) <= VideoPlayer::UnitsPerSecond / 25);

        player.stop();
        QVERIFY(!player.running());
        QVERIFY(!player.currentFrame().isNull()); // the last frame stays
        // stop() leaves the file connected, so the player can be wound back and run again without
        // another connectInput.
        player.setPosition(0);
        player.run();
        QVERIFY(watch.waitFor(VideoPlayer::Complete));
        // The events were not cleared in this test, so the count also covers the pause and the
        // stop: neither may have reported Complete.
        QCOMPARE(watch.events.count(VideoPlayer::Complete), 1);
    }

    void playsAgainAfterDisconnecting() {
        VideoPlayer player;
        Watch watch(player);
        player.setFileName(path("clip.avi"));
        QVERIFY(player.connectInput());
        player.run();
        QVERIFY(watch.waitForFrames(3));
        player.disconnectInput(); // mid-play
        QVERIFY(!player.connected() && !player.running());
        for (int round = 0; round < 2; ++round) {
            // Without this the second round's waitFor would find the first round's Complete and
            // return at once. The positions are emptied for the same reason, as first() below must
            // belong to this round.
            watch.events.clear();
            watch.positions.clear();
            QVERIFY(player.connectInput());
            player.setPosition(0);
            player.run();
            QVERIFY(watch.waitFor(VideoPlayer::Complete));
            // The first frame has to come from the first half second, which shows that the clip
            // started over instead of going on from where it was left.
            QVERIFY(watch.positions.first() < VideoPlayer::UnitsPerSecond / 2);
            player.stop();
            player.disconnectInput();
        }
    }

    void destroyedWhileRunning() {
        for (const char* file : {"clip.avi", "sound.mp4"}) {
            // Held by pointer so that the player can be destroyed at a chosen moment, in the
            // middle of playing, while the Watch still exists. Audio is asked for with both files,
            // the one with sound and the one without.
            auto player = std::make_unique<VideoPlayer>();
            Watch watch(*player);
            player->setFileName(path(file));
            player->setAudio(true);
            QVERIFY(player->connectInput());
            player->run();
            QVERIFY(watch.waitForFrames(3));
            player.reset();
        }
        // Connected but never run, with its queues full.
        auto idle = std::make_unique<VideoPlayer>();
        idle->setFileName(path("clip.wmv"));
        QVERIFY(idle->connectInput());
        QTest::qWait(100);
        idle.reset();
    }

    void fileDeletedWhilePlaying() {
        // Works on a copy, because the file is removed and clip.mp4 has to stay as it is.
        QVERIFY(QFile::copy(path("clip.mp4"), path("doomed.mp4")));
        VideoPlayer player;
        Watch watch(player);
        player.setFileName(path("doomed.mp4"));
        QVERIFY(player.connectInput());
        player.run();
        QVERIFY(watch.waitForFrames(3));
        QVERIFY(QFile::remove(path("doomed.mp4")));
        QElapsedTimer t;
        t.start();
        // Playing to the end and giving up with an error are both accepted: on POSIX systems an
        // open file stays readable after its name is removed. What must not happen is that no
        // event comes at all.
        while (!watch.events.contains(VideoPlayer::Complete) &&
               !watch.events.contains(VideoPlayer::ErrorAbort) && t.elapsed() < 15000)
            QTest::qWait(10);
        QVERIFY(!watch.events.isEmpty());
    }

    void saysWhenNoFrameComes() {
        VideoPlayer player;
        Watch watch(player);
        player.setFileName(path("gap.mp4"));
        QVERIFY(player.connectInput());
        QElapsedTimer clock;
        clock.start();
        player.run();
        // The ten frames before the gap are over after 0.4 seconds and the next is due twelve
        // seconds later. The extra five seconds are room for a slow machine.
        QVERIFY(watch.waitFor(VideoPlayer::Stalled, VideoPlayer::StallMs + 5000));
        // The clock has run since before run(), so reporting a stall during the ordinary start of
        // the clip fails here; half a second is allowed for coarse timing.
        QVERIFY(clock.elapsed() >= VideoPlayer::StallMs - 500);
        QVERIFY(watch.frames > 0);
        QVERIFY(!watch.events.contains(VideoPlayer::Complete));
        player.stop();
        QCOMPARE(watch.events.count(VideoPlayer::Stalled), 1);
    }

    // A phone's video stands as its display matrix (or an older file's "rotate" tag, degrees
    // clockwise) says, whether loaded as a still or played; its size is the size it is shown at.
    void turnedVideosStandUpright_data() {
        QTest::addColumn<turned::Matrix>("matrix");
        QTest::addColumn<QString>("tag"); // instead of the matrix, in a Matroska file
        QTest::addColumn<QString>("corners");
        QTest::addColumn<QSize>("size");
        // A quarter turn swaps width and height, so the rows with one expect 64x96 and the others
        // 96x64. The corners are read top row, then bottom row. Stored as RG/BW, a quarter turn
        // clockwise brings the lower left B to the upper left and R to the upper right, which
        // gives BR/WG.
        const QSize wide(96, 64), tall(64, 96);
        QTest::newRow("none") << turned::Matrix{} << ""
                              << "RG/BW" << wide;
        QTest::newRow("quarter clockwise") << turned::Matrix{0, 1, -1, 0} << ""
                                           << "BR/WG" << tall;
        QTest::newRow("quarter counter-clockwise") << turned::Matrix{0, -1, 1, 0} << ""
                                                   << "GW/RB" << tall;
        QTest::newRow("half") << turned::Matrix{-1, 0, 0, -1} << ""
                              << "WB/GR" << wide;
        QTest::newRow("mirrored") << turned::Matrix{-1, 0, 0, 1} << ""
                                  << "GR/WB" << wide;
        QTest::newRow("upside down") << turned::Matrix{1, 0, 0, -1} << ""
                                     << "BW/RG" << wide;
        QTest::newRow("quarter and mirrored") << turned::Matrix{0, 1, 1, 0} << ""
                                              << "RB/GW" << tall;
        QTest::newRow("three quarters and mirrored") << turned::Matrix{0, -1, -1, 0} << ""
                                                     << "WG/BR" << tall;
        QTest::newRow("rotate tag 90") << turned::Matrix{} << "90"
                                       << "BR/WG" << tall;
        QTest::newRow("rotate tag 270") << turned::Matrix{} << "270"
                                        << "GW/RB" << tall;
    }
    void turnedVideosStandUpright() {
        QFETCH(turned::Matrix, matrix);
        QFETCH(QString, tag);
        QFETCH(QString, corners);
        QFETCH(QSize, size);
        const QString stored = path(QStringLiteral("quartered.mp4"));
        // Made by whichever row runs first and shared by the rest, so it must stay unturned: the
        // rows change only their own copies.
        if (!QFile::exists(stored)) {
            QString error;
            QVERIFY2(turned::Make(stored, {96, 64}, 0.4, &error), qPrintable(error));
        }
        // The row's name becomes the file's name, "half" giving half.mp4, so row names have to
        // differ and be usable in a path.
        QString file = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".mp4");
        if (tag.isEmpty()) {
            // QFile::copy does not overwrite, so a file left under this name would make the copy
            // fail.
            QFile::remove(file);
            QVERIFY(QFile::copy(stored, file));
            QVERIFY(turned::SetMatrix(file, matrix));
        } else {
            file.replace(".mp4", ".mkv");
            // The stream is copied, not encoded again, so the pictures stay as stored and only the
            // tag tells of the turn. make() puts the directory in front itself and therefore gets
            // the bare name.
            make({"-i", stored}, {"-c", "copy", "-metadata:s:v", "ROTATE=" + tag},
                 QFileInfo(file).fileName());
        }

        QString error;
        const QImage still = VideoPlayer::loadFrame(file, 0, &error);
        QVERIFY2(!still.isNull(), qPrintable(error));
        QCOMPARE(still.size(), size);
        QCOMPARE(turned::Corners(still), corners);

        VideoPlayer player;
        Watch watch(player);
        player.setFileName(file);
        QVERIFY2(player.connectInput(), qPrintable(player.errorString()));
        player.setPosition(0);
        QVERIFY(watch.waitForFrames(1));
        QCOMPARE(player.currentFrame().size(), size);
        // Checked on the paused frame and again after Complete, so both the frame shown by a seek
        // and the last one played have to be turned.
        QCOMPARE(turned::Corners(player.currentFrame()), corners);
        player.run();
        QVERIFY(watch.waitFor(VideoPlayer::Complete));
        QCOMPARE(turned::Corners(player.currentFrame()), corners);
    }

    void loadsTheFrameWithAnIndex() {
        QString error;
        const QImage first = VideoPlayer::loadFrame(path("clip.avi"), 0, &error);
        const QImage second = VideoPlayer::loadFrame(path("clip.avi"), 1, &error);
        QVERIFY2(!second.isNull(), qPrintable(error));
        QCOMPARE(second.size(), QSize(160, 120));
        QVERIFY(first != second); // the test pattern moves
        // Past the end: the last frame.
        const QImage last = VideoPlayer::loadFrame(path("clip.avi"), 100000, &error);
        QVERIFY(!last.isNull());
        // Frames count from 0, so the last of the 40 has index 39; asking far beyond the end has
        // to give that same picture.
        QCOMPARE(last, VideoPlayer::loadFrame(path("clip.avi"), ClipFrames - 1));
    }
};

QTEST_MAIN(TestVideoPlayer)
#include "tst_videoplayer.moc"
