// The live show in the real window, offscreen: two cycles at FrameBox 50 on a 1920-wide mosaic in
// a 1920 x 1080 viewer while a 12-megapixel booth photo is taken in and then flown in, with the
// next picture prepared in the background during the pause and, for comparison, on the UI thread
// when its cycle starts. Prints the intervals of a 20 ms frame clock (p50, p99, longest gap) and
// of the flight ticks.
// Usage: QT_QPA_PLATFORM=offscreen bench_live_cycle

#include "ShowFolders.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

// A busy pattern that differs by seed. Sums wrap at 256 in the uchar casts: x 10, y 20, seed 1
// gives red 170, green 163 and blue 281 - 256 = 25.
QImage Busy(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(x * 7 + y * 3 + seed * 40);
            row[3 * x + 1] = uchar((x ^ y) * 5 + seed * 13);
            row[3 * x + 2] = uchar(y * 11 - x + seed * 71);
        }
    }
    return img;
}

struct Stats {
    double p50 = 0, p99 = 0, longest = 0;
};

// Turns time stamps into gaps and reads the percentiles from the sorted gaps by index: with 200
// gaps p50 is entry 100 and p99 entry 198. Fewer than two stamps leave no gap, and the zeros of
// Stats are returned.
Stats Summarise(std::vector<double> stamps) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < stamps.size(); ++i)
        gaps.push_back(stamps[i] - stamps[i - 1]);
    Stats s;
    if (gaps.empty()) return s;
    std::sort(gaps.begin(), gaps.end());
    s.p50 = gaps[gaps.size() / 2];
    s.p99 = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    s.longest = gaps.back();
    return s;
}

// Seed 0 is the source and seeds 1 to 40 the library, so no tile is made with the source's seed.
void MakeData(const QString& root) {
    bench::MakeShowFolders(root);
    Busy(1920, 1408, 0).save(root + "/Sources/source.jpg", "JPG", 90);
    for (int i = 1; i <= 40; ++i)
        Busy(480, 360, i).save(root + QStringLiteral("/Library/tile%1.jpg").arg(i), "JPG", 85);
}

// Each call builds its own folder and window, so the second mode starts without the queue or the
// booth photo of the first.
void Run(bool background, const QByteArray& boothPhoto) {
    // Declared before the window, so it is destroyed after it: the folder outlives everything that
    // works in it.
    QTemporaryDir dir;
    MakeData(dir.path());
    TForm1 w(dir.path());
    w.resize(2200, 1400);
    w.viewer()->setFixedSize(1920, 1080);
    w.show();
    SetControlValue(&w, "CellSpin", 48);
    SetControlValue(&w, "AmountSpin", 40);
    for (auto [name, value] : {std::pair{"BlendBar", 2},
                               {"ShowBar", 1},
                               {"BoothBar", 1},
                               {"FlyBar", 4},
                               {"SleepBar", 4},
                               {"FrameBox", 50}})
        SetControlValue(&w, name, value);
    w.AnalyzeAndInitiate(w.findChild<QObject*>(QStringLiteral("InitBtn")));
    auto* live = w.findChild<LiveController*>();
    live->setBackgroundPreparation(background);

    QElapsedTimer clock;
    clock.start();
    std::vector<double> frames, flight;
    QTimer probe;
    // Qt's default coarse timer may be off by about 5 percent, 1 ms of these 20, which would blur
    // the gaps being measured.
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(20);
    // The probe fires on the UI thread, so whatever blocks that thread shows up as a long gap
    // between two stamps.
    QObject::connect(&probe, &QTimer::timeout, [&] { frames.push_back(clock.nsecsElapsed() / 1e6); });
    QObject::connect(live->sequence(), &LiveSequence::frameTick, [&] {
        // frameTick counts only while the fly timer is active; ticks outside a flight are ignored.
        if (live->sequence()->flyTimer()->isActive()) flight.push_back(clock.nsecsElapsed() / 1e6);
    });
    int landings = 0;
    QEventLoop loop;
    QObject::connect(live->sequence(), &LiveSequence::landed, [&] {
        flight.push_back(-1); // a cycle boundary: no gap is measured across it
        if (++landings == 2) loop.quit();
    });
    // The booth writes its photo while the first cycle runs; it flies in with the second.
    QTimer::singleShot(300, [&] {
        // This runs on the UI thread too, so the write falls within the frame clock. The photo is
        // already encoded, which keeps the JPEG compression out of it.
        QFile f(dir.path() + "/Booth/guest.jpg");
        if (f.open(QIODevice::WriteOnly)) f.write(boothPhoto);
    });
    // Ends the run after a minute if the second landing does not come; the printed number of
    // landings then shows it.
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    probe.start();
    w.StartProcess(w.findChild<QObject*>(QStringLiteral("StartBtn")));
    loop.exec();
    probe.stop();

    const Stats f = Summarise(frames);
    std::vector<double> run;
    Stats fl;
    std::vector<double> all;
    // Splits the stamps at the -1 marks and pools the gaps of the flights: 100, 120, 141, -1, 900,
    // 920, -1 gives 20, 21 and 20, without the 759 between the flights. A run is added only when
    // its mark arrives, so ticks after the last landing are left out.
    for (double t : flight) {
        if (t < 0) {
            for (std::size_t i = 1; i < run.size(); ++i)
                all.push_back(run[i] - run[i - 1]);
            run.clear();
        } else {
            run.push_back(t);
        }
    }
    // These are gaps already, so Summarise, which expects stamps, cannot be used; the same index
    // rule is applied here.
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        fl.p50 = all[all.size() / 2];
        fl.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        fl.longest = all.back();
    }
    const MosaicGrid& g = w.mosaic().grid;
    const PictureQueue& q = live->queue();
    // Row 0 is taken as not found and printed as shown 0 times.
    const int guest = q.findRow(QStringLiteral("guest.jpg"));
    std::printf("%-26s mosaic %dx%d, %d landings, booth photo shown %d time(s)\n"
                "    frame clock (nominal 20 ms): p50 %6.1f  p99 %6.1f  longest %6.1f ms\n"
                "    flight ticks (nominal 20 ms): p50 %6.1f  p99 %6.1f  longest %6.1f ms\n",
                background ? "background preparation:" : "preparation on UI thread:", g.mosaicWidth,
                g.mosaicHeight, landings, guest ? q.row(guest).shown : 0, f.p50, f.p99, f.longest, fl.p50,
                fl.p99, fl.longest);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, as the platform is chosen there; a value from the
    // caller wins.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Messages go to stderr as text, which keeps them apart from the figures on stdout.
    messages::setSink([](messages::Kind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return true;
    });
    // Encoded once, ahead of both runs: they get identical bytes, and the cost of making the photo
    // is in neither measurement.
    const QByteArray photo = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Busy(4000, 3000, 7).save(&buffer, "JPG", 90);
        return bytes;
    }();
    std::printf("FrameBox 50, 12-megapixel booth photo (%lld bytes) taken in during the first cycle\n",
                (long long)photo.size());
    for (bool background : {true, false})
        Run(background, photo);
    return 0;
}
