// The video player's frame clock: a 1920 x 1080, 25 fps video made by the ffmpeg program plays into
// a 1920 x 1080 window (offscreen) that paints each frame fitted to it. Prints, for the frames
// painted, the interval between successive frames and each frame's lateness against its
// presentation time counted from the first frame shown (p50, p99, max), and the p99 interval as a ratio to
// the source's 40 ms and to the p99 of a plain 40 ms QTimer measured in the same run, painting the same way.
// Usage: bench_video_clock [seconds=10] [video file]

#include "Spread.h"
#include "media/VideoPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr double FrameMs = 40;

// Paints the frame it holds fitted to itself and notes when each paint happened.
class FrameView : public QWidget {
public:
    QImage frame;
    QElapsedTimer* clock = nullptr;
    std::vector<double> painted; // ms

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (!frame.isNull()) {
            const QSize fitted = frame.size().scaled(size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                               fitted);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, frame);
        }
        if (clock) painted.push_back(clock->nsecsElapsed() / 1e6);
    }
};

std::vector<double> Intervals(const std::vector<double>& stamps) {
    std::vector<double> out;
    for (std::size_t i = 1; i < stamps.size(); ++i)
        out.push_back(stamps[i] - stamps[i - 1]);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    QString video = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (video.isEmpty()) {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) {
            std::fprintf(stderr, "no ffmpeg program to make the video\n");
            return 1;
        }
        video = dir.filePath(QStringLiteral("clock.mp4"));
        std::printf("making a %d s 1920x1080 25 fps video...\n", seconds);
        std::fflush(stdout);
        QProcess make;
        make.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                            QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=%1").arg(seconds),
                            "-c:v", "mpeg4", "-q:v", "4", video});
        if (!make.waitForFinished(-1) || make.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", make.readAllStandardError().constData());
            return 1;
        }
    }

    FrameView view;
    view.resize(1920, 1080);
    view.show();
    QElapsedTimer clock;
    clock.start();
    view.clock = &clock;

    // The baseline: a plain 40 ms timer driving the same paints, for a quarter of the video's length.
    {
        view.frame = VideoPlayer::loadFrame(video, 0);
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(int(FrameMs));
        std::vector<double> ticks;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ticks.push_back(clock.nsecsElapsed() / 1e6);
            view.repaint();
        });
        QEventLoop loop;
        QTimer::singleShot(std::max(2000, seconds * 250), &loop, &QEventLoop::quit);
        tick.start();
        loop.exec();
        tick.stop();
        view.painted.clear();
        const Spread timer = SpreadOf(Intervals(ticks));
        Print("plain QTimer 40 ms interval", timer);

        VideoPlayer player;
        player.setFileName(video);
        player.setFrameGrabbing(true);
        if (!player.connectInput()) {
            std::fprintf(stderr, "%s\n", qPrintable(player.errorString()));
            return 1;
        }
        std::vector<double> shown, late;
        double start = 0, firstPts = 0;
        QObject::connect(&player, &VideoPlayer::newFrame, [&] {
            view.frame = player.currentFrame();
            view.repaint(); // painted now, as the commercial viewer does on each frame
            const double now = clock.nsecsElapsed() / 1e6;
            if (shown.empty()) firstPts = player.position() / 1e4;
            shown.push_back(now);
            // Against the first frame's showing: the start-up delay is reported on its own.
            late.push_back(now - shown.front() - (player.position() / 1e4 - firstPts));
        });
        bool done = false;
        QObject::connect(&player, &VideoPlayer::eventPending, [&] {
            int code;
            while (player.takeEvent(code))
                if (code != VideoPlayer::Stalled) done = true;
        });
        player.setPosition(0);
        start = clock.nsecsElapsed() / 1e6;
        player.run();
        while (!done)
            app.processEvents(QEventLoop::WaitForMoreEvents);
        const double length = player.duration() / 1e4;
        const Spread interval = SpreadOf(Intervals(shown)), lateness = SpreadOf(late);
        Print("video frame interval", interval);
        Print("video frame lateness", lateness);
        std::printf(
            "frames shown %zu of %.0f; first frame %.0f ms after run; played in %.0f ms for %.0f ms of "
            "video\n",
            shown.size(), length / FrameMs, shown.empty() ? 0.0 : shown.front() - start,
            shown.empty() ? 0.0 : shown.back() - start, length);
        std::printf("p99 interval / 40 ms = %.2f;  p99 interval / QTimer p99 = %.2f\n",
                    interval.p99 / FrameMs, timer.p99 > 0 ? interval.p99 / timer.p99 : 0.0);
    }
    return 0;
}
