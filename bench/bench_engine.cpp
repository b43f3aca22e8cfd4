// Engine benchmarks: library analysis against bare and naive decoding, cold and warm mosaic
// builds, matching against composition at full capacity, and the replacement search.

#include "BenchData.h"
#include "engine/CellPicture.h"
#include "engine/Crop.h"
#include "engine/Initiate.h"
#include "engine/JpegDecode.h"
#include "engine/LibraryAnalysis.h"
#include "engine/Replacement.h"
#include "engine/Signature.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

// The stream is buffered: lines ended with a plain newline may appear only at the next Qt::endl or
// when the stream is destroyed.
QTextStream out(stdout);

// Reads the kernel's high-water mark in kB from Linux's /proc, or gives -1 when it can't be found.
// The mark doesn't fall when memory is freed, so a later reading includes every earlier peak.
long peakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Sorting by name is also sorting by number here, because the photo numbers are padded with zeros:
// photo_0002 comes before photo_0010.
QStringList photoPaths(const QString& dir) {
    QStringList paths;
    for (const QString& n : QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths << QDir(dir).filePath(n);
    return paths;
}

// Reads every file once so the runs compare decoding, not the disk.
void warmFiles(const QStringList& paths) {
    qint64 total = 0;
    for (const QString& p : paths) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly)) total += f.readAll().size();
    }
    out << "files: " << paths.size() << ", " << total / (1024 * 1024) << " MB" << Qt::endl;
}

// Runs the callable once and returns wall time in milliseconds; results leave it through the
// variables the lambda captures.
template <typename F> double timeMs(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// One set of tables for one mosaic, held on the heap to keep it off the benchmark's stack. They
// outlive build, which lets the replacement search read the grid, visibility and placements
// afterwards.
struct Mosaic {
    std::unique_ptr<MosaicGrid> grid = std::make_unique<MosaicGrid>();
    std::unique_ptr<CellTables> cells = std::make_unique<CellTables>();
    std::unique_ptr<ComputationTables> work = std::make_unique<ComputationTables>();
    PlacementList placements = makePlacementList();
    BuiltMosaic build(const MosaicSettings& s, const LibraryTables& lib, const QImage& source,
                      CellPictureCache* cache) {
        // Every build starts from the same seed, so cold and warm builds, or builds with different
        // thread counts, don't differ by their random numbers.
        RandomGenerator rng(1);
        QImage mask(source.size(), QImage::Format_Grayscale8);
        mask.fill(255);
        return ComputeInitialMosaic(s, lib, source, mask, {*grid, *cells, *work, placements}, rng, {}, cache);
    }
};

// Measures the same photo files in three ways, then builds one mosaic twice from the analysed
// library. Photos that can't be written end the run with 1 before anything is timed.
int benchLibrary(const QString& dir, int count, int width, int height, int naiveCount) {
    QString error;
    out << "generating " << count << " photos of " << width << " x " << height << " in " << dir << " (once)"
        << Qt::endl;
    if (!bench::EnsurePhotos(dir, count, width, height, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    // The folder may hold more photos from an earlier, larger run; the cut keeps the number
    // measured at the one asked for.
    QStringList paths = photoPaths(dir).mid(0, count);
    warmFiles(paths);
    const int cores = int(std::thread::hardware_concurrency());
    const int cellW = 48, cellH = 64;

    // Bare DCT-scaled decoding on every core: the floor for any analysis.
    const double bare = timeMs([&] {
        // Threads draw the next index from one shared counter, so each photo is decoded once and a
        // thread that finishes early simply takes more. The decoded pictures are dropped, as only
        // the time counts.
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < cores; ++t)
            threads.emplace_back([&] {
                for (int i = next++; i < paths.size(); i = next++)
                    DecodeJpegAtLeast(paths[i], cellW, cellH);
            });
        for (auto& t : threads)
            t.join();
    });

    auto library = std::make_unique<LibraryTables>();
    CellPictureCache cache;
    LibraryJob job{dir, {}, cellW, cellH, 0.75f, &cache, 0};
    // The scan enters the files into the tables and has to come before the analysis; it stays
    // outside the timing.
    ScanInitialFolder(dir, *library, {});
    // Caps the library as the path list was capped, so that dividing by the number of paths gives
    // a true rate for the analysis.
    library->libraryCount = std::min(library->libraryCount, count);
    const double analysis = timeMs([&] { AnalysePictures(job, *library, {}); });

    // The naive path: full decode, smooth resize, one core.
    const int nNaive = std::min<int>(naiveCount, int(paths.size()));
    const double naive = timeMs([&] {
        for (int i = 0; i < nNaive; ++i) {
            const QImage full(paths[i]);
            // The photo is squeezed into a 48 x 48 square regardless of its shape, and the cut to
            // the cell's aspect comes after that.
            const QImage square = full.scaled(cellW, cellW, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_RGB888);
            ComputeSignature(CropToAspect(square, 0.75f));
        }
    });
    // Pictures per millisecond times 1000: 1000 photos in 4000 ms are 250 pictures/s.
    const double rateBare = paths.size() / bare * 1000, rateAnalysis = paths.size() / analysis * 1000;
    const double rateNaive = nNaive / naive * 1000;
    out << QStringLiteral("bare DCT-scaled decoding, %1 cores: %2 ms, %3 pictures/s\n")
               .arg(cores)
               .arg(bare, 0, 'f', 0)
               .arg(rateBare, 0, 'f', 1);
    // The last figure shows what analysis costs beyond decoding: 4600 ms against 4000 ms bare
    // prints 1.15.
    out << QStringLiteral("analysis (signature + cell picture): %1 ms, %2 pictures/s, %3 x bare time\n")
               .arg(analysis, 0, 'f', 0)
               .arg(rateAnalysis, 0, 'f', 1)
               .arg(analysis / bare, 0, 'f', 2);
    out << QStringLiteral(
               "naive (full load, smooth resize, one core, %1 pictures): %2 pictures/s; analysis is "
               "%3 x its throughput\n")
               .arg(nNaive)
               .arg(rateNaive, 0, 'f', 1)
               .arg(rateAnalysis / rateNaive, 0, 'f', 2);

    // 880 cells from this library: cold (nothing cached) and warm (cell pictures from the analysis).
    const QImage source = bench::SyntheticPhoto(1600, 1200, 4242);
    MosaicSettings s;
    CellPictureCache empty;
    // Separate tables and separate caches keep the cold build from helping the warm one.
    Mosaic cold, warm;
    BuiltMosaic c, w;
    const double coldMs = timeMs([&] { c = cold.build(s, *library, source, &empty); });
    const double warmMs = timeMs([&] { w = warm.build(s, *library, source, &cache); });
    out << QStringLiteral("initiate %1 cells: cold %2 ms (matching %3, composition %4), warm %5 ms (blur %6, "
                          "matching %7, composition %8)\n")
               .arg(warm.grid->cellCount())
               .arg(coldMs, 0, 'f', 0)
               .arg(c.matchingMs)
               .arg(c.compositionMs)
               .arg(warmMs, 0, 'f', 0)
               .arg(w.blurMs)
               .arg(w.matchingMs)
               .arg(w.compositionMs);
    return 0;
}

// Times a warm build with many small photos, repeats it on one thread, then runs the replacement
// search on the first mosaic. The steps lean on each other: the analysis is handed the cache that
// both builds use, and the search needs the tables the first build filled.
int benchCapacity(const QString& dir, int pictures) {
    QString error;
    out << "generating " << pictures << " small photos in " << dir << " (once)" << Qt::endl;
    if (!bench::EnsurePhotos(dir, pictures, 160, 120, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    auto library = std::make_unique<LibraryTables>();
    CellPictureCache cache;
    // 75 columns of square 24-pixel cells on a 3:4 portrait source: 100 rows, 7500 cells.
    LibraryJob job{dir, {}, 24, 24, 1.0f, &cache, 0};
    ScanInitialFolder(dir, *library, {});
    const double analysis = timeMs([&] { AnalysePictures(job, *library, {}); });
    out << "analysis of " << library->libraryCount << " pictures: " << qint64(analysis) << " ms" << Qt::endl;

    // The source's shape sets the number of rows: 1200 / 75 is 16 source pixels per cell, and 1600
    // / 16 makes 100 rows.
    const QImage source = bench::SyntheticPhoto(1200, 1600, 77);
    MosaicSettings s;
    s.computation = {24, 75, 100, 0, 90, 6, 0};
    Mosaic m;
    BuiltMosaic b;
    const double total = timeMs([&] { b = m.build(s, *library, source, &cache); });
    out << QStringLiteral("warm initiate, %1 cells, %2 pictures, quality 90, distance 6: %3 ms (blur %4, "
                          "matching %5, composition %6)\n")
               .arg(m.grid->cellCount())
               .arg(library->libraryCount)
               .arg(total, 0, 'f', 0)
               .arg(b.blurMs)
               .arg(b.matchingMs)
               .arg(b.compositionMs);
    // Has to be read before the second Mosaic exists, since the mark would then cover both sets of
    // tables.
    out << "peak resident size with one set of tables: " << peakRssKb() / 1024 << " MB" << Qt::endl;
    // Only the thread count changes for the second build. Its total time is ignored, and just the
    // matching time it reports is printed.
    s.computation.threads = 1;
    Mosaic single;
    BuiltMosaic one;
    timeMs([&] { one = single.build(s, *library, source, &cache); });
    out << "matching on one core: " << one.matchingMs << " ms" << Qt::endl;

    ReplacementContext context;
    // Preparation is done once per mosaic and timed apart, so the cost per search leaves it out.
    const double prepare = timeMs([&] { context.prepare(source, *m.grid); });
    const QImage tile = bench::SyntheticPhoto(400, 530, 5);
    RandomGenerator rng(3);
    const int calls = 200;
    // Repeats one search on unchanged tables and drops the results. The generator moves on between
    // calls, and the total is divided by 200, so 300 ms would print as 1.50 ms per call.
    const double search = timeMs([&] {
        for (int i = 0; i < calls; ++i)
            FindReplacement(tile, QStringLiteral("x.jpg"), source, *m.grid, m.cells->cellVisible, {},
                            m.placements, context, rng);
    });
    out << QStringLiteral(
               "replacement search at %1 cells: %2 ms per call (cell signatures once per mosaic: %3 ms)\n")
               .arg(m.grid->cellCount())
               .arg(search / calls, 0, 'f', 2)
               .arg(prepare, 0, 'f', 1);
    out << "peak resident size at the end (two sets of tables): " << peakRssKb() / 1024 << " MB" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The platform is chosen when the application object is built, so this must come first.
    // Offscreen lets the benchmark run without a display, and a value already set by the user is
    // kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Taken from the application, not from argv, so options Qt has consumed itself are gone;
    // mid(1) drops the program name.
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    const QString dir = args.value(1, QDir::temp().filePath(QStringLiteral("velmora-bench")));
    if (mode == QLatin1String("library"))
        return benchLibrary(dir + QStringLiteral("/photos"), args.value(2, "1000").toInt(), 3000, 2000,
                            args.value(3, "100").toInt());
    // The two modes need folders of their own: existing photos are recognised by name alone, so a
    // 3000 x 2000 photo_0001.jpg would otherwise pass for the 160 x 120 one.
    if (mode == QLatin1String("capacity")) return benchCapacity(dir + QStringLiteral("/small"), 5000);
    out << "usage: bench_engine library [DIR [COUNT [NAIVE_COUNT]]] | capacity [DIR]" << Qt::endl;
    return 2;
}
