// The commercial viewer's frame clock at 1920 x 1080 (offscreen): a transition drawn on its frame
// clock, then a 1920 x 1080, 25 fps video made by the ffmpeg program whose frames are copied into
// the viewer's fitted picture as a commercial shows them. Prints the interval between successive
// paints (p50, p99, max) and the time each paint took.
// Usage: bench_commercial_frames [effect=1] [seconds=8]

#include "Spread.h"
#include "media/VideoPlayer.h"
#include "ui/ComViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

// Notes when each paint began and how long it took.
class TimedViewer : public ComViewer {
public:
    QElapsedTimer clock;
    std::vector<double> starts, costs;

protected:
    // The start is taken before the base class paints, and both vectors grow once it returns, so
    // entry i of starts and entry i of costs belong to the same paint. Times are milliseconds on
    // the viewer's own clock.
    void paintEvent(QPaintEvent* e) override {
        const double t0 = clock.nsecsElapsed() / 1e6;
        ComViewer::paintEvent(e);
        starts.push_back(t0);
        costs.push_back(clock.nsecsElapsed() / 1e6 - t0);
    }
};

// One gap fewer than there are stamps: 0, 40, 85 give 40 and 45. No stamp or a single one gives an
// empty result.
std::vector<double> Intervals(const std::vector<double>& stamps) {
    std::vector<double> out;
    for (std::size_t i = 1; i < stamps.size(); ++i)
        out.push_back(stamps[i] - stamps[i - 1]);
    return out;
}

QImage Picture(QColor a, QColor b) {
    QImage out(1280, 720, QImage::Format_RGB32);
    // Bands 40 rows high: rows 0 to 39 take b, rows 40 to 79 take a, and so on. The cast fits
    // because RGB32 holds one QRgb per pixel.
    for (int y = 0; y < out.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(out.scanLine(y)), out.width(), ((y / 40) % 2 ? a : b).rgb());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Text that is no number reads as 0 and becomes effect 1; 500 becomes 240.
    const int effect = argc > 1 ? std::clamp(atoi(argv[1]), 1, 240) : 1;
    const int seconds = argc > 2 ? std::max(2, atoi(argv[2])) : 8;

    TimedViewer view;
    view.resize(1920, 1080);
    view.show();
    view.clock.start();

    view.setFilter(ComViewer::Filter::Bicubic);
    view.setPicture(Picture(Qt::darkBlue, Qt::darkGreen));
    // Has to stand between the two setPicture calls: the blue and green bands are in the viewer
    // now, the yellow and red ones follow before the run starts.
    view.prepareTransition();
    view.setPicture(Picture(Qt::yellow, Qt::red));
    QEventLoop loop;
    view.setTransitionEndHandler([&loop] { loop.quit(); });
    // Drops the paints of the setup, so the figures start with the transition.
    view.starts.clear();
    view.costs.clear();
    view.runTransition(effect, 4000);
    loop.exec();
    std::printf("transition %d, 4 s at 1920x1080, frame clock %d ms\n", effect, ComViewer::FrameIntervalMs);
    Print("transition paint interval", SpreadOf(Intervals(view.starts)));
    Print("transition paint cost", SpreadOf(view.costs));
    std::printf("frames drawn %d\n", view.framesDrawn());

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "no ffmpeg program to make the video\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("commercial.mp4"));
    QProcess make;
    make.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                        QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=%1").arg(seconds), "-c:v",
                        "mpeg4", "-q:v", "4", video});
    // No time limit, since encoding a long video can outlast QProcess's default wait of 30 s.
    if (!make.waitForFinished(-1) || make.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    VideoPlayer player;
    player.setFileName(video);
    player.setFrameGrabbing(true);
    player.setAudio(false);
    if (!player.connectInput()) {
        std::fprintf(stderr, "%s\n", qPrintable(player.errorString()));
        return 1;
    }
    view.setFilter(ComViewer::Filter::None);
    view.setPicture(VideoPlayer::loadFrame(video, 1));
    view.fitToView();
    std::vector<double> copies;
    QObject::connect(&player, &VideoPlayer::newFrame, [&] {
        const double t0 = view.clock.nsecsElapsed() / 1e6;
        player.copyFrame(view.pictureForWrite());
        view.pictureChanged();
        // repaint() paints before it returns, so the time noted below covers copy and paint;
        // update() would only queue the paint and leave it out.
        view.repaint();
        copies.push_back(view.clock.nsecsElapsed() / 1e6 - t0);
    });
    bool done = false;
    QObject::connect(&player, &VideoPlayer::eventPending, [&] {
        int code;
        // Drains the queue; any code other than Stalled ends the wait below, not just a normal
        // end.
        while (player.takeEvent(code))
            if (code != VideoPlayer::Stalled) done = true;
    });
    // Otherwise the time between the transition and the first video frame, with the ffmpeg run in
    // it, would count as one huge interval.
    view.starts.clear();
    view.costs.clear();
    player.setPosition(0);
    player.run();
    while (!done)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    const Spread interval = SpreadOf(Intervals(view.starts));
    std::printf("video %d s, 1920x1080 at 25 fps\n", seconds);
    Print("video paint interval", interval);
    Print("video frame copy and paint", SpreadOf(copies));
    // 25 fps means a frame every 40 ms, so a p99 of 44 ms prints 1.10.
    std::printf("p99 interval / 40 ms = %.2f\n", interval.p99 / 40.0);
    return 0;
}
