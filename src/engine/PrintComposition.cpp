/*
 * Composes the print in horizontal bands, so the whole picture need not be in memory at once.
 * ComposePrint groups the cells into runs of one file name, counts colour levels over the whole
 * mosaic if correction is on, then fills, adjusts and writes each band from top to bottom.
 * TileSource serves both phases, so a picture that failed while counting is not tried again while
 * drawing. The sink gets begin, then the bands in order, then finish; an error or a progress
 * callback returning false ends the work without finish.
 */
#include "PrintComposition.h"

#include "CellPicture.h"
#include "ColourOps.h"
#include "Parallel.h"
#include "Resample.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace velmora {

namespace {

// Cells of one picture in a row of the drawing order; a missing or unreadable picture's cells show
// the run drawn before, as on screen.
struct Run {
    QString file;
    bool exists = false;
    // The weight of this run's picture in the colour levels; hidden cells are left out because
    // they show the background.
    int visibleCells = 0;
};

// Finds the picture a run shows and is called from several threads at once, so the failure flags
// are atomic and the log has a mutex. It keeps references to the plan and the runs: both must
// outlive it, and no run may be added later, since bad_ has one flag for each run present at
// construction.
class TileSource {
public:
    // The cache is given 64 MB divided by the bytes of one RGB cell, but at least 16. Cells of 100
    // x 150 take 45,000 bytes, which gives 1491.
    TileSource(const PrintPlan& plan, std::vector<Run>& runs)
        : plan_(plan), runs_(runs), bad_(new std::atomic<bool>[runs.size()]),
          cache_(int(std::max<qint64>(16, (qint64(64) << 20) /
                                              (qint64(plan.grid.cellWidth) * plan.grid.cellHeight * 3)))) {
        for (std::size_t i = 0; i < runs.size(); ++i)
            bad_[i] = false;
        empty_ = QImage(plan.grid.cellWidth, plan.grid.cellHeight, QImage::Format_RGB888);
        empty_.fill(Qt::black);
    }

    // The picture run r shows and the run it comes from (-1: the empty cell picture).
    int shown(int r, QImage* tile) {
        // Goes back through earlier runs until one loads: if run 5 is unreadable and run 4 is
        // missing, run 3 is shown and 3 is returned.
        for (int i = r; i >= 0; --i) {
            if (!runs_[i].exists || bad_[i]) continue;
            QString error;
            QImage t = LoadCellPicture(runs_[i].file, plan_.grid, &cache_, &error);
            if (!t.isNull()) {
                *tile = t;
                return i;
            }
            // Two threads can fail on the same run at once; exchange lets only the first of them
            // log it.
            if (!bad_[i].exchange(true)) {
                QMutexLocker lock(&logMutex_);
                log_ << QStringLiteral("Picture not readable, its cells show the previous picture: %1 (%2)")
                            .arg(runs_[i].file, error);
            }
        }
        *tile = empty_;
        return -1;
    }

    QStringList takeLog() {
        QMutexLocker lock(&logMutex_);
        return std::exchange(log_, {});
    }
    int unreadable() const {
        int n = 0;
        for (std::size_t i = 0; i < runs_.size(); ++i)
            n += bad_[i] ? 1 : 0;
        return n;
    }

private:
    const PrintPlan& plan_;
    std::vector<Run>& runs_;
    std::unique_ptr<std::atomic<bool>[]> bad_;
    CellPictureCache cache_;
    QImage empty_;
    QMutex logMutex_;
    QStringList log_;
};

// Both images must have 3 bytes a pixel and the tile must lie inside the band, as nothing is
// clipped. Rows are copied one by one because QImage pads its scan lines.
void PutTile(QImage& band, const QImage& tile, int left, int top) {
    for (int y = 0; y < tile.height(); ++y)
        std::memcpy(band.scanLine(top + y) + 3 * left, tile.constScanLine(y), std::size_t(tile.width()) * 3);
}

void FillRect(QImage& band, const QRect& r, QRgb colour) {
    const uchar rgb[3] = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour))};
    // QRect's bottom is the last row inside the rectangle, so the loop includes it.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uchar* p = band.scanLine(y) + 3 * r.left();
        for (int x = 0; x < r.width(); ++x, p += 3)
            std::memcpy(p, rgb, 3);
    }
}

// A single pixel is enough for an even colour; the caller multiplies its counts by the area
// covered.
AutoCorrectLevels LevelsOfColour(QRgb colour) {
    QImage one(1, 1, QImage::Format_RGB888);
    one.fill(colour);
    AutoCorrectLevels levels;
    levels.count(one);
    return levels;
}

} // namespace

PrintResult ComposePrint(const PrintPlan& plan, const PrintSources& sources,
                         const CompositionSettings& settings, BandSink& sink, const PrintProgress& progress,
                         qint64 bandBytes) {
    PrintResult result;
    const MosaicGrid& g = plan.grid;
    const int W = plan.width(), H = plan.height(), cw = g.cellWidth, ch = g.cellHeight;
    const int cells = int(plan.cells.size());
    auto fail = [&](const QString& why) {
        result.error = why;
        return result;
    };
    // Sizes below 1 are refused here because the band height is later worked out by dividing by
    // them.
    if (cells != g.cellCount() || cells < 1 || W < 1 || H < 1)
        return fail(QStringLiteral("There is no mosaic to print"));
    const bool mixes = settings.mix.mixes();
    if (mixes && sources.blurredSource.isNull())
        return fail(QStringLiteral("There is no source picture to mix the print with"));

    std::vector<Run> runs;
    std::vector<int> runOf(std::size_t(cells), 0);
    std::vector<std::vector<int>> cellsInRow(std::size_t(g.rows));
    qint64 hiddenCells = 0;
    for (int k = 0; k < cells; ++k) {
        const PrintCell& c = plan.cells[std::size_t(k)];
        // The row is used as an index into cellsInRow below, so it has to be checked first.
        if (c.column < 0 || c.column >= g.columns || c.row < 0 || c.row >= g.rows)
            return fail(QStringLiteral("A cell of the placement lies outside the mosaic"));
        // Only neighbours in the plan share a run. Files A, A, B, A give runs 0, 0, 1, 2: the last
        // A needs its own run, because its fallback is B and not whatever came before the first A.
        if (runs.empty() || runs.back().file != c.fileName) {
            runs.emplace_back();
            runs.back().file = c.fileName;
            runs.back().exists = !c.fileName.isEmpty() && QFileInfo::exists(c.fileName);
        }
        runOf[std::size_t(k)] = int(runs.size()) - 1;
        cellsInRow[std::size_t(c.row)].push_back(k);
        if (c.hidden)
            ++hiddenCells;
        else
            ++runs.back().visibleCells;
    }
    result.cells = plan.cells;
    TileSource tiles(plan, runs);

    const bool correct = settings.correctLibrary || (settings.correctBooth && settings.isBoothPicture);
    // Progress counts one step for each run when correcting, plus one for each pixel row: 300 runs
    // and 6000 rows make 6300 steps.
    const qint64 total = (correct ? qint64(runs.size()) : 0) + H;
    qint64 done = 0;
    auto advance = [&](qint64 steps) {
        done += steps;
        return !progress || progress(done, total);
    };
    const QString stopped = QStringLiteral("The print was stopped");

    // The screen corrects the whole mosaic with the levels of the whole mosaic, so every cell is
    // counted before the first band is corrected.
    AutoCorrectLevels levels;
    if (correct) {
        const qint64 area = qint64(cw) * ch;
        levels.add(LevelsOfColour(settings.mix.background), hiddenCells * area);
        QMutex merge;
        // Work goes out in slices so that progress is reported, and a stop noticed, between them;
        // 150 runs are done as 64, 64 and 22.
        constexpr int Slice = 64;
        for (std::size_t first = 0; first < runs.size(); first += Slice) {
            const int n = int(std::min<std::size_t>(Slice, runs.size() - first));
            ParallelRanges(n, 1, [&](int i0, int i1) {
                // Each thread sums into its own levels and takes the lock once at the end.
                AutoCorrectLevels local;
                for (int i = i0; i < i1; ++i) {
                    const Run& run = runs[first + std::size_t(i)];
                    if (run.visibleCells == 0) continue;
                    QImage tile;
                    tiles.shown(int(first) + i, &tile);
                    AutoCorrectLevels one;
                    one.count(tile);
                    // The picture is counted once and weighted by its visible cells, which equals
                    // counting every cell.
                    local.add(one, run.visibleCells);
                }
                QMutexLocker lock(&merge);
                levels.add(local);
            });
            if (!advance(n)) return fail(stopped);
        }
    }

    const QImage blurred = mixes ? sources.blurredSource.convertToFormat(QImage::Format_RGB888) : QImage();
    const QImage mask =
        sources.mask.isNull() ? QImage() : sources.mask.convertToFormat(QImage::Format_RGB888);
    // A band holds as many whole cell rows as fit into bandBytes, but at least one. With W 6000
    // and cells 150 high, a row takes 2,700,000 bytes, so 67,108,864 bytes hold 24 rows.
    const int rowsPerBand = int(std::clamp<qint64>(bandBytes / (qint64(W) * 3 * ch), 1, g.rows));
    if (!sink.begin(W, H)) return fail(sink.error());
    for (int row0 = 0; row0 < g.rows; row0 += rowsPerBand) {
        const int row1 = std::min(g.rows, row0 + rowsPerBand);
        const int top = row0 * ch, height = (row1 - row0) * ch;
        QImage band(W, height, QImage::Format_RGB888);
        if (band.isNull()) return fail(QStringLiteral("Not enough memory for a band of the print"));
        band.fill(Qt::black);

        std::vector<int> bandCells;
        for (int r = row0; r < row1; ++r)
            bandCells.insert(bandCells.end(), cellsInRow[std::size_t(r)].begin(),
                             cellsInRow[std::size_t(r)].end());
        std::vector<int> bandRuns;
        for (int k : bandCells)
            if (!plan.cells[std::size_t(k)].hidden) bandRuns.push_back(runOf[std::size_t(k)]);
        // Sorted and without duplicates, so each run is loaded once for the band and the binary
        // search below can find it.
        std::sort(bandRuns.begin(), bandRuns.end());
        bandRuns.erase(std::unique(bandRuns.begin(), bandRuns.end()), bandRuns.end());
        std::vector<QImage> bandTiles(bandRuns.size());
        std::vector<int> shownRun(bandRuns.size(), -1);
        // Both result vectors already have their full size and each index is written by one thread
        // only, so no lock is needed.
        ParallelRanges(int(bandRuns.size()), 1, [&](int i0, int i1) {
            for (int i = i0; i < i1; ++i)
                shownRun[std::size_t(i)] = tiles.shown(bandRuns[std::size_t(i)], &bandTiles[std::size_t(i)]);
        });

        for (int k : bandCells) {
            PrintCell& cell = result.cells[std::size_t(k)];
            // Cell rectangles are in print coordinates; a cell at y 4500 in a band starting at
            // 3600 is drawn at 900.
            const QRect dest = cell.rect.translated(0, -top);
            if (cell.hidden) {
                FillRect(band, dest, settings.mix.background);
                continue;
            }
            const std::size_t i = std::size_t(
                std::lower_bound(bandRuns.begin(), bandRuns.end(), runOf[std::size_t(k)]) - bandRuns.begin());
            PutTile(band, bandTiles[i], dest.left(), dest.top());
            // The result names the file really shown, which may be an earlier run's, or nothing
            // when the cell stayed black. Hidden cells keep their planned name.
            cell.fileName = shownRun[i] >= 0 ? runs[std::size_t(shownRun[i])].file : QString();
        }
        // Frees the tiles before the steps below allocate further images of the band's size.
        bandTiles.clear();

        // The levels were counted on unmixed pictures, so correction comes first. Mixing comes
        // last, so neither correction nor greying touches the source mixed in.
        if (correct) AutoCorrectWith(band, levels);
        if (settings.forceGray) band = ToGrayscale(band);
        if (mixes) {
            // Asks for this band's rows of a resize to the full print size, so the source runs on
            // from one band to the next.
            const QImage source = ResizeRows(blurred, W, H, BoxFilter, top, height);
            QImage bandMask = mask.isNull() ? QImage() : ResizeRows(mask, W, H, DraftFilter, top, height);
            MixWithSource(band, source, bandMask, settings.mix);
        }
        if (!sink.write(band)) return fail(sink.error());
        band = QImage();
        if (!advance(height)) return fail(stopped);
    }
    if (!sink.finish()) return fail(sink.error());
    result.unreadablePictures = tiles.unreadable();
    result.log = tiles.takeLog();
    result.ok = true;
    return result;
}

} // namespace velmora
