// The print-size mosaic against the screen-size render of the same mosaic: wall time and peak
// memory (VmHWM) of each. 7500 cells (100 x 75) from 5000 pictures of 3000 x 2000, printed
// 16000 x 11700. The pictures are 40 distinct JPEGs under 5000 hard-linked names (the decoder
// pays for every name; the disk holds 40 files), deleted afterwards.
// Usage: bench_print [--quick] [--correct]   (--quick: 1000 pictures of 1500 x 1000, 6000 wide)

#include "BenchData.h"
#include "engine/Composition.h"
#include "engine/PrintComposition.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace velmora;

namespace {

// Builds a throwaway picture library, composes one mosaic at screen size and then as a print, and
// compares the two runs. main sets up the library, the grid and the table of which picture goes in
// which cell; the screen stage composes from them and the print stage is planned from the grid and
// the placements. Those placements go through ComposeMosaic before PlanPrint takes them, so the
// screen stage has to come first. Around each stage ResetPeak runs before the work and VmHwmMB
// after it, because the kernel's mark only rises between resets. A stage that fails ends the run
// with status 1.
int VmHwmMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    // Each pass reads the first word of a line and drops the rest, so the next word read is again
    // a key. If the file can't be opened or has no such line, the result is 0.
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> kb;
            return int(kb / 1024);
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Starts the peak over from the present size, so each stage reports its own.
void ResetPeak() {
    // The temporary stream is destroyed at the end of this statement, which flushes the write
    // before the caller goes on. A failed write passes silently, and the next reading then still
    // includes earlier peaks.
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains("--quick"), correct = args.contains("--correct");
    const int pictures = quick ? 1000 : 5000, distinct = 40;
    const int pictureW = quick ? 1500 : 3000, pictureH = quick ? 1000 : 2000;
    const int printWidth = quick ? 6000 : 16000;

    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    QString error;
    const QString originals = dir.filePath("originals");
    if (!bench::EnsurePhotos(originals, distinct, pictureW, pictureH, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto library = std::make_unique<LibraryTables>();
    library->libraryCount = pictures;
    for (int i = 1; i <= pictures; ++i) {
        // Names count from 1 and wrap after 40: picture 41 links to photo_0001.jpg again.
        const QString from = QDir(originals).filePath(
            QStringLiteral("photo_%1.jpg").arg(1 + (i - 1) % distinct, 4, 10, QLatin1Char('0')));
        const QString name = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        // A hard link needs both names on one file system, which holds here as both lie under dir.
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(name).constData()) != 0) {
            std::perror("link");
            return 1;
        }
        library->pictures[std::size_t(i)].fileName = name;
    }
    const QImage source = bench::SyntheticPhoto(3000, 2000, 7);
    std::printf("pictures: %d names of %d x %d (%d distinct), made in %.1f s\n", pictures, pictureW, pictureH,
                distinct, t.elapsed() / 1000.0);

    MosaicGrid grid;
    // The sizes must agree: 100 x 40 = 4000 and 75 x 39 = 2925.
    grid.columns = 100;
    grid.rows = 75;
    grid.cellWidth = 40;
    grid.cellHeight = 39;
    grid.cellAspect = 40.0f / 39.0f;
    grid.mosaicWidth = 4000;
    grid.mosaicHeight = 2925;
    std::vector<int> cellPicture(MaxCells + 1, 0);
    std::array<uint8_t, MaxCells + 1> visible{};
    // The fixed seed gives the same arrangement on every run, so results can be compared.
    QRandomGenerator rng(11);
    // Every picture once, the rest at random: 7500 cells from 5000 pictures.
    for (int c = 1; c <= grid.cellCount(); ++c) {
        // bounded() yields 0 to pictures - 1, hence the 1 added; entry 0 of both tables stays
        // unused.
        cellPicture[std::size_t(c)] = c <= pictures ? c : 1 + int(rng.bounded(pictures));
        visible[std::size_t(c)] = 1;
    }
    CompositionSettings settings; // Original 15, Colorize 15: the mix is on, as by default
    settings.correctLibrary = correct;
    PlacementList placements = makePlacementList();

    ResetPeak();
    // Straight after the reset the peak equals the present resident size, so this is what the
    // set-up already holds.
    const int before = VmHwmMB();
    t.restart();
    {
        // The block frees the screen images before the print stage, whose peak would otherwise
        // include them.
        QImage mask;
        const QImage blurred = PrepareBlurredSource(source, grid, false);
        const QImage mosaic =
            ComposeMosaic(grid, *library, cellPicture, visible, blurred, mask, placements, settings, {})
                .mosaic;
        QImageWriter writer(dir.filePath("screen.jpg"));
        writer.setQuality(95);
        if (!writer.write(mosaic)) return 1;
    }
    const double screenSeconds = t.elapsed() / 1000.0;
    const int screenPeak = VmHwmMB();
    std::printf("screen: %d x %d in %.1f s, peak %d MB (%d MB before)\n", grid.mosaicWidth, grid.mosaicHeight,
                screenSeconds, screenPeak, before);

    ResetPeak();
    t.restart();
    const PrintPlan plan = PlanPrint(grid, placements, printWidth);
    const auto sink = OpenPictureBandFile(dir.filePath("print.jpg"), 95);
    int shown = -1;
    const PrintResult printed = ComposePrint(plan, {BlurSourcePicture(source, false), QImage()}, settings,
                                             *sink, [&](qint64 done, qint64 total) {
                                                 const int percent = int(100 * done / total);
                                                 // Prints only when the tens digit changes, as from
                                                 // 19 to 20, and only to a terminal, so redirected
                                                 // output stays free of progress lines.
                                                 if (percent / 10 != shown / 10 && isatty(1)) {
                                                     std::printf("\r  print %3d%%", percent);
                                                     std::fflush(stdout);
                                                 }
                                                 shown = percent;
                                                 return true;
                                             });
    const double printSeconds = t.elapsed() / 1000.0;
    const int printPeak = VmHwmMB();
    if (!printed.ok) {
        std::fprintf(stderr, "\nprint failed: %s\n", qPrintable(printed.error));
        return 1;
    }
    // Three bytes a pixel: 16000 x 11700 comes to about 536 MB.
    const double raw = 3.0 * plan.width() * plan.height() / (1 << 20);
    std::printf(
        "\rprint: %d x %d (cells of %d x %d) in %.1f s, peak %d MB; the picture uncompressed: %.0f MB; "
        "file %.0f MB\n",
        plan.width(), plan.height(), plan.grid.cellWidth, plan.grid.cellHeight, printSeconds, printPeak, raw,
        QFileInfo(dir.filePath("print.jpg")).size() / 1048576.0);
    // At full size that is 187.2 against 11.7 million pixels, 16 times as many; a time ratio below
    // the pixel ratio means the print costs less per pixel.
    std::printf("print / screen: %.1f x the time for %.1f x the pixels\n", printSeconds / screenSeconds,
                double(plan.width()) * plan.height() / (double(grid.mosaicWidth) * grid.mosaicHeight));
    return 0;
}
