/*
 * Gives each cell of a mosaic grid a library picture that resembles the part of the source under
 * it. ComputeMosaic sets up the grid and a stretched source, then Matcher compares cells with the
 * library on worker threads, each cell limited to the window that WindowFor derives from the
 * extent of the readable pictures. A serial pass in cell order then completes the ranks the
 * workers left open, picks a picture per cell and hands the tables to the placement engine. Cells,
 * pictures, ranks and brightness positions count from 1, and a candidate of 0 means none was found
 * yet.
 */
#include "Computation.h"

#include "Geometry.h"
#include "PlacementEngines.h"
#include "Resample.h"
#include "Signature.h"
#include "SortPairs.h"
#include "WorkerPump.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmora {

namespace {

// Library signatures in brightness order, 27 bytes padded to 32 so the distance loop vectorises.
struct PackedSignature {
    alignas(32) uint8_t v[32];
};

// Value-initialisation zeroes the five padding bytes, so they add nothing to a distance.
PackedSignature pack(const Signature& s) {
    PackedSignature p{};
    for (int m = 0; m < SignatureBlocks; ++m) {
        p.v[3 * m] = uint8_t(s.red[m]);
        p.v[3 * m + 1] = uint8_t(s.green[m]);
        p.v[3 * m + 2] = uint8_t(s.blue[m]);
    }
    return p;
}

// Sum of absolute byte differences: signatures 10 apart in each of the 27 used bytes give 270, and
// the largest possible result is 27 * 255 = 6885.
inline int32_t distance(const PackedSignature& a, const PackedSignature& b) {
    int32_t d = 0;
    for (int i = 0; i < 32; ++i)
        d += std::abs(int(a.v[i]) - int(b.v[i]));
    return d;
}

// One instance serves all workers. They read the shared library data and write to cells and work
// only at their own cell's index, so matchCell takes no lock; packed, usable and extent must be
// complete before the workers start.
struct Matcher {
    const LibraryTables& library;
    const QImage& stretched;
    const MosaicGrid& grid;
    int quality;
    int ranks;
    std::vector<PackedSignature> packed; // by position
    std::vector<uint8_t> usable;         // by position: the picture could be read
    LibraryExtent extent;
    CellTables& cells;
    ComputationTables& work;

    struct Scratch {
        std::vector<uint64_t> entries;
        std::vector<int32_t> best;
        SmallestPairs smallest;
    };

    // Writes ranks 1 to own of the cell and leaves the higher ones to the ordered pass in
    // ComputeMosaic.
    void matchCell(int cell, Scratch& scratch) {
        const int column = grid.cellColumn(cell), row = grid.cellRow(cell);
        const SignatureResult target = ComputeSignature(
            stretched, column * grid.cellWidth, row * grid.cellHeight, grid.cellWidth, grid.cellHeight);
        work.cellSignatures[cell] = target.signature;
        const BrightnessWindow w = WindowFor(target.meanGreen, quality, library, extent);
        const PackedSignature t = pack(target.signature);
        int n = 0;
        uint64_t* entries = scratch.entries.data();
        entries[0] = 0;
        // An empty window, or one with unreadable pictures only, leaves n at 0 and the cell
        // without a candidate of its own.
        for (int q = w.lo; q <= w.hi; ++q)
            if (usable[q]) entries[++n] = PackPair(distance(packed[q], t), q);
        // Only the best ranks are kept, in exactly the order the full pair sort gives them.
        const int own = scratch.smallest.find(entries, n, ranks, scratch.best.data());
        // The pairs carry brightness positions while the table stores picture numbers, hence the
        // lookup.
        for (int r = 1; r <= own; ++r)
            cells.candidates.at(r, cell) = uint16_t(library.brightnessOrder[scratch.best[r]]);
        // May exceed the stored ranks; the ordered pass caps it to learn how many ranks this cell
        // filled itself.
        work.windowSize[cell] = n;
    }

    // The best picture of the whole library, for a cell with nothing to inherit.
    int bestOverall(int cell) const {
        // Reads the signature matchCell stored, so the matching of this cell must be done.
        const PackedSignature t = pack(work.cellSignatures[cell]);
        int best = 1, bestDistance = INT32_MAX;
        for (int q = 1; q <= library.libraryCount; ++q) {
            if (!usable[q]) continue;
            const int d = distance(packed[q], t);
            // The strict comparison lets the lower position win when distances are equal.
            if (d < bestDistance) bestDistance = d, best = q;
        }
        return library.brightnessOrder[best];
    }
};

} // namespace

// Closes in from both ends past unreadable pictures, so the levels at either end belong to
// pictures that can really be used.
LibraryExtent ReadableExtent(const LibraryTables& library) {
    const int n = library.libraryCount;
    auto readableAt = [&](int p) { return library.pictures[library.brightnessOrder[p]].readable; };
    auto levelAt = [&](int p) { return BrightnessLevel(library.sortedBrightness[p]); };
    int first = 1, last = n;
    while (first <= n && !readableAt(first))
        ++first;
    while (last >= first && !readableAt(last))
        --last;
    // The default extent has levels of -1, which WindowFor takes as a sign to leave the index ends
    // as read.
    if (first > last) return {};
    LibraryExtent e{levelAt(first), levelAt(last), first, last};
    // Steps back over the positions sharing the brightest level: with levels 10, 40, 90, 90 the
    // last position is 4 and brightestFrom becomes 3.
    while (e.brightestFrom > 1 && levelAt(e.brightestFrom - 1) == e.brightestLevel)
        --e.brightestFrom;
    return e;
}

BrightnessWindow WindowFor(int targetBrightness, int quality, const LibraryTables& library,
                           const LibraryExtent& extent) {
    const auto& index = library.brightnessIndex;
    const int n = library.libraryCount;
    // The range reaches quality + 6 levels to each side, cut to the index's 0..255: target 120
    // with quality 20 gives 94..146.
    const int low = std::max(0, targetBrightness - quality - 6);
    const int high = std::min(255, targetBrightness + quality + 6);
    BrightnessWindow w{index[low], index[high]};
    // Above the brightest picture's level the index falls back towards 1, and below the darkest
    // it climbs from 1: an end read there would leave out the pictures nearest to the cell.
    if (extent.brightestLevel >= 0) {
        // With readable levels 40 to 200 and quality 10, target 250 covers 234..255 and gets
        // brightestFrom..n, while target 10 covers 0..26 and gets 1..firstReadable.
        if (high > extent.brightestLevel)
            w.hi = n;
        else if (high < extent.darkestLevel)
            w.hi = extent.firstReadable;
        if (low <= extent.darkestLevel)
            w.lo = 1;
        else if (low > extent.brightestLevel)
            w.lo = extent.brightestFrom;
    }
    // A window of one position widens to the whole library: of 500 pictures, 37..37 becomes
    // 1..500. Quality 99 does so for every target.
    if (w.lo == w.hi || quality == 99) w = {1, n};
    w.lo = std::max(w.lo, 1);
    w.hi = std::min(w.hi, n);
    return w;
}

// Scans for the extent on each call; callers with many cells should compute it once and use the
// other overload, as ComputeMosaic does.
BrightnessWindow WindowFor(int targetBrightness, int quality, const LibraryTables& library) {
    return WindowFor(targetBrightness, quality, library, ReadableExtent(library));
}

QImage ComputeMosaic(const ComputationSettings& settings, const LibraryTables& library, const QImage& source,
                     const QImage& mask, MosaicGrid& grid, CellTables& cells, ComputationTables& work,
                     RandomGenerator& rng, const EngineHooks& hooks) {
    grid = ComputeGrid(settings.cellSize, settings.amount, settings.shape, source.width(), source.height());
    CheckGridLimits(grid);
    if (library.libraryCount < 1) throw EngineError("The library holds no picture.");
    int readable = 0;
    for (int p = 1; p <= library.libraryCount; ++p)
        readable += library.pictures[p].readable ? 1 : 0;
    // Later steps rely on one readable picture at least: bestOverall must find a match and the
    // random deal must have something to deal.
    if (readable == 0) throw EngineError("No picture of the library could be read.");
    const int n = grid.cellCount();

    // Both read the source's full resolution: off this thread, so a running show goes on.
    QImage stretched, cellMask;
    RunPumped(hooks, [&] {
        const QImage rgbSource =
            source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
        stretched = StretchNearest(rgbSource, grid.mosaicWidth, grid.mosaicHeight);
        // Shrinks the mask to one pixel per cell. Without a mask cellMask stays null, which the
        // ordered pass takes as all visible.
        if (!mask.isNull()) cellMask = ResizePicture(mask, grid.columns, grid.rows, LinearFilter);
    });

    const int k = settings.minDistance;
    cells.candidateDepth =
        settings.engine == ForceAllTilesEngine ? int(std::nearbyint(library.libraryCount * 0.5L)) : k;
    const int ranks = StoredRanks(cells.candidateDepth);
    if (settings.engine == FullyRandomized) {
        ShuffleNumbers(work.shuffledPictures.data(), library.libraryCount, rng);
        // The deal passes over unreadable pictures; the shuffle itself stays as it was.
        int kept = 0;
        // Compacts in place, keeping the shuffled order. kept never overtakes i, so no unread
        // entry is overwritten: 3, 1, 4, 2 with picture 1 unreadable starts 3, 4, 2.
        for (int i = 1; i <= library.libraryCount; ++i)
            if (library.pictures[work.shuffledPictures[i]].readable)
                work.shuffledPictures[++kept] = work.shuffledPictures[i];
    }
    hooks.emitProgress(0, n);
    hooks.pump();

    Matcher matcher{library, stretched, grid, settings.quality, ranks, {}, {}, {}, cells, work};
    matcher.packed.resize(library.libraryCount + 1);
    matcher.usable.assign(library.libraryCount + 1, 0);
    matcher.extent = ReadableExtent(library);
    for (int q = 1; q <= library.libraryCount; ++q) {
        const LibraryPicture& picture = library.pictures[library.brightnessOrder[q]];
        matcher.packed[q] = pack(picture.signature);
        matcher.usable[q] = picture.readable ? 1 : 0;
    }

    // Cells are independent apart from ranks they inherit from earlier cells, which the ordered
    // pass below settles; so the matching itself runs on every core.
    const int threads =
        std::clamp(settings.threads > 0 ? settings.threads : int(std::thread::hardware_concurrency()), 1, 64);
    // One scratch per worker, indexed by the worker number, keeps the buffers unshared. The clamp
    // gives one thread even if hardware_concurrency reports 0.
    std::vector<Matcher::Scratch> scratch(threads);
    for (auto& sc : scratch) {
        // Room for a window over the whole library plus the unused slot 0.
        sc.entries.resize(library.libraryCount + 1);
        sc.best.resize(ranks + 1);
    }
    RunOnWorkers(n, threads, 16, hooks, [&](int cell, int t) { matcher.matchCell(cell, scratch[t]); });

    // Ranks beyond a cell's own window take the candidate that the last earlier cell with that many
    // ranks left; a rank no cell filled yet repeats the rank before it.
    std::vector<int> inherited(ranks + 1, 0);
    int cursor = 1;
    auto& table = cells.candidates;
    // Must run serially and in ascending order, since each cell can inherit from those before it.
    // The random draws below also happen here, so thread timing cannot reorder them.
    for (int cell = 1; cell <= n; ++cell) {
        work.cellOrder[cell] = cell;
        const int own = std::min(work.windowSize[cell], ranks);
        // With four ranks, a cell that filled two takes ranks 3 and 4 from inherited and then
        // updates only ranks 1 and 2 there.
        for (int r = own + 1; r <= ranks; ++r)
            table.at(r, cell) = uint16_t(inherited[r]);
        for (int r = 1; r <= own; ++r)
            inherited[r] = table.at(r, cell);
        // Rank 1 has to be settled first, because the loop below copies upwards from it. Neither
        // of these fillers enters inherited, so later cells receive real window matches only.
        if (table.at(1, cell) == 0) table.at(1, cell) = uint16_t(matcher.bestOverall(cell));
        for (int r = 2; r <= ranks; ++r)
            if (table.at(r, cell) == 0) table.at(r, cell) = table.at(r - 1, cell);

        table.chosenRank(cell) = 1;
        work.cellPicture[cell] = table.at(1, cell);
        if (settings.engine == RandomPlacement && k > 1) {
            const int r = rng.next(k);
            work.cellPicture[cell] = table.at(r + 1, cell);
            table.chosenRank(cell) = uint16_t(r + 1);
        }
        // Deals the compacted list in rounds: three readable pictures over eight cells go 1, 2, 3,
        // 1, 2, 3, 1, 2 by list position.
        if (settings.engine == FullyRandomized) {
            work.cellPicture[cell] = work.shuffledPictures[cursor];
            if (++cursor > readable) cursor = 1;
        }
        const int column = grid.cellColumn(cell), row = grid.cellRow(cell);
        // The first byte of the cell's mask pixel decides: 0 hides the cell, anything above shows
        // it.
        cells.cellVisible[cell] = cellMask.isNull() || cellMask.constScanLine(row)[3 * column] > 0 ? 1 : 0;
    }
    work.cellPicture[0] = 0;
    work.cellOrder[0] = 0;

    // The engines start from the completed candidates and first picks, so they come after the
    // pass. FullyRandomized and unknown values keep those picks.
    switch (settings.engine) {
    case RandomPlacement:
        SpreadRepeats(grid, cells, work);
        break;
    case OptimisedDistribution:
        OptimiseDistribution(grid, cells, work, rng);
        break;
    case ForceAllTilesEngine:
        ForceAllTiles(grid, library.libraryCount, readable, settings.minDistance, cells, work, rng, hooks);
        break;
    default:
        break;
    }
    return stretched;
}

} // namespace velmora
