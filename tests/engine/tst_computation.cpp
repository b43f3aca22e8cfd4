/*
 * Checks the mosaic computation on small synthetic libraries and sources whose right answer can be
 * worked out by hand, and checks its sorting, window, shuffling and ordering steps on their own.
 * Whole runs go through compute(), which seeds a generator, calls ComputeMosaic and hands back the
 * grid and tables that call filled; the tests then compare candidates and final pictures in those
 * tables. Cells, pictures, candidate ranks and sorted arrays count from 1, while grid columns and
 * rows count from 0. Rank 0 of a cell's candidates holds the rank that was chosen.
 */
#include "engine/BuildOrders.h"
#include "engine/Computation.h"
#include "engine/EngineFixtures.h"
#include "engine/Geometry.h"
#include "engine/PlacementEngines.h"
#include "engine/SortPairs.h"

#include <QTest>
#include <map>
#include <memory>
#include <random>
#include <set>

using namespace velmora;
using namespace velmora::test;

// Qt Test runs the private slots in turn; a slot ending in _data fills a table, and the slot of
// the same name then runs once per row. Column names and types must match the QFETCH lines, since
// a mismatch shows only at run time.
class TestComputation : public QObject {
    Q_OBJECT
private slots:
    void packedSortMatchesPairSort();
    void smallestPairsMatchFullSort();
    void brightnessWindow_data();
    void brightnessWindow();
    void everyEngineKeepsValidRanks_data();
    void everyEngineKeepsValidRanks();
    void bestCandidateMatchesColour();
    void fullyRandomizedDealsEvenly();
    void forceAllTilesUsesEveryPicture();
    void spreadRepeatsLeavesBorderAlone();
    void narrowWindowReachesBrightestAndInherits();
    void brightCellReachesBrightestPictures();
    void shuffleIsPermutation();
    void blockOrder_data();
    void blockOrder();
    void randomOrderHoldsVisibleCells();
    void refusesBadInput();
};

namespace {

// Owns what one run writes. The unique_ptr members make it move-only, so returning it hands over
// the tables without copying them.
struct Run {
    std::unique_ptr<CellTables> cells = std::make_unique<CellTables>();
    std::unique_ptr<ComputationTables> work = std::make_unique<ComputationTables>();
    MosaicGrid grid;
    QImage stretched;
};

// A source whose columns of cells run through grey levels, so neighbouring cells differ.
QImage stripes(int w, int h, int bands) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The integer division picks the band first, then scales it to 0..255: with 9 bands
            // over 180 pixels, x = 70 lies in band 3 and gets 3 * 255 / 8 = 95. With a single band
            // the max() avoids a division by zero and the whole picture is black.
            const int g = (x * bands / w) * 255 / std::max(1, bands - 1);
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = uchar(g);
        }
    }
    return img;
}

// An exception from ComputeMosaic passes straight through, which the tests of refused input rely
// on.
Run compute(const LibraryTables& lib, const QImage& source, ComputationSettings s, uint32_t seed = 7,
            const QImage& mask = {}) {
    Run run;
    RandomGenerator rng(seed);
    // A constant clock keeps the run dependent on the seed and not on the time of day.
    rng.clock = [] { return 99u; };
    run.stretched = ComputeMosaic(s, lib, source, mask, run.grid, *run.cells, *run.work, rng, {});
    return run;
}

} // namespace

// Sorts the same pairs as two parallel arrays and as single 64-bit entries, and expects the same
// order. With only 20 keys, 1001 entries must hold ties, so both sorts also have to agree on the
// order within a key.
void TestComputation::packedSortMatchesPairSort() {
    std::mt19937 gen(5);
    for (int n : {1, 2, 7, 100, 1001}) {
        std::vector<int32_t> keys(n + 1, 0), comps(n + 1, 0);
        std::vector<uint64_t> packed(n + 1, 0);
        for (int i = 1; i <= n; ++i) {
            keys[i] = int32_t(gen() % 20); // many ties
            comps[i] = i;
            packed[i] = PackPair(keys[i], i);
        }
        SortPairs(keys.data(), comps.data(), n);
        SortPackedPairs(packed.data(), n);
        // Starts at 0 to show that both sorts leave the unused slot at its initial 0.
        for (int i = 0; i <= n; ++i)
            QCOMPARE(int(packed[i] & 0xffffffff), comps[i]);
    }
}

void TestComputation::smallestPairsMatchFullSort() {
    std::mt19937 gen(8);
    // One object serves all rounds, so anything left over from a larger round would spoil a
    // smaller one.
    SmallestPairs smallest;
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + int(gen() % 900);
        const int range = 1 + int(gen() % (round % 3 == 0 ? 4 : 300)); // from all ties to few ties
        // May exceed n; then find() can return only n entries, hence the min() in the check below.
        const int count = 1 + int(gen() % 40);
        std::vector<uint64_t> entries(n + 1, 0);
        for (int i = 1; i <= n; ++i)
            entries[i] = PackPair(int32_t(gen() % range), int32_t(1000 + i));
        std::vector<int32_t> best(count + 1, -1);
        // Has to come before the full sort, which reorders entries in place; after it the search
        // would be given sorted input and prove little.
        const int found = smallest.find(entries.data(), n, count, best.data());
        SortPackedPairs(entries.data(), n);
        QCOMPARE(found, std::min(n, count));
        for (int r = 1; r <= found; ++r)
            QCOMPARE(best[r], int32_t(entries[r] & 0xffffffff));
    }
}

void TestComputation::brightnessWindow_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("lo"); // 0..255: the index at that level; negative: that position
    QTest::addColumn<int>("hi");
    // The ends lie quality + 6 levels to either side: level 120 at quality 90 gives 120 - 96 = 24
    // and 120 + 96 = 216.
    QTest::newRow("level 120") << 120 << 90 << 24 << 216;
    // Level 0 holds positions 1 to 5; its entry reads 2, as position 1 marks an empty level.
    QTest::newRow("level 10 reaches the darkest picture") << 10 << 90 << -1 << 106;
    // The same rule would give 15 to 225 and miss the pictures above 225, so this row pins quality
    // 99 as a case of its own. Quality 100 in the next row follows the rule again, with 240 - 106
    // = 134 as its lower end.
    QTest::newRow("quality 99 is the whole library") << 120 << 99 << -1 << -1000;
    QTest::newRow("upper end above the brightest reaches it") << 240 << 100 << 134 << -1000;
    QTest::newRow("upper end just above the brightest") << 140 << 90 << 44 << -1000;
    // The window would be 249 to 261, wholly above level 230, so it shrinks to the two brightest
    // pictures at positions 999 and 1000 instead of being empty.
    QTest::newRow("whole window above the brightest") << 255 << 0 << -999 << -1000;
}

void TestComputation::brightnessWindow() {
    QFETCH(int, level);
    QFETCH(int, quality);
    QFETCH(int, lo);
    QFETCH(int, hi);
    // 1000 pictures up to level 230, the brightest at position 999.
    QList<QColor> colours;
    // Spreads 998 pictures over levels 0 to 229, so the two added after the loop are alone at
    // level 230.
    for (int i = 0; i < 998; ++i)
        colours << QColor(0, i * 230 / 998, 0);
    colours << QColor(0, 230, 0) << QColor(0, 230, 0);
    const auto lib = UniformLibrary(colours);
    // A level above the brightest picture holds a small entry, not a position near 1000. Level 140
    // at quality 90 ends at exactly 236, so taking this entry as the upper end would put it at 16,
    // far below the lower end.
    QCOMPARE(lib->brightnessIndex[236], 16);
    const BrightnessWindow w = WindowFor(level, quality, *lib);
    QCOMPARE(w.lo, lo < 0 ? -lo : lib->brightnessIndex[lo]);
    QCOMPARE(w.hi, hi < 0 ? -hi : lib->brightnessIndex[hi]);
    if (level == 120 && quality == 90) { // one level for all: both ends read the same entry
        const auto flat = UniformLibrary(QList<QColor>(5, QColor(0, 50, 0)));
        QCOMPARE(WindowFor(level, quality, *flat).hi, 5);
    }
}

// The engine column is the number stored in the settings, with -1 for none. The rows pair the
// engines with wide and narrow windows, and with libraries too small to keep repeats apart, such
// as 3 pictures at distance 15.
void TestComputation::everyEngineKeepsValidRanks_data() {
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("minDistance");
    QTest::addColumn<int>("pictures");
    QTest::newRow("random placement") << 0 << 90 << 6 << 40;
    QTest::newRow("random placement, K 0") << 0 << 0 << 0 << 40;
    QTest::newRow("optimised") << 1 << 10 << 6 << 40;
    QTest::newRow("optimised, K 15") << 1 << 0 << 15 << 12;
    QTest::newRow("force all, 3 pictures") << 2 << 90 << 15 << 3;
    QTest::newRow("force all") << 2 << 0 << 6 << 40;
    QTest::newRow("fully randomized") << 3 << 90 << 6 << 40;
    QTest::newRow("no engine") << -1 << 0 << 2 << 40;
}

void TestComputation::everyEngineKeepsValidRanks() {
    QFETCH(int, engine);
    QFETCH(int, quality);
    QFETCH(int, minDistance);
    QFETCH(int, pictures);
    const auto lib = UniformLibrary(GreyRamp(pictures));
    ComputationSettings s;
    s.cellSize = 24;
    s.amount = 20;
    s.shape = 100;
    s.engine = engine;
    s.quality = quality;
    s.minDistance = minDistance;
    const Run run = compute(*lib, stripes(200, 160, 9), s);
    // At shape 100 the cells are square: 200 / 20 = 10 pixels wide, so 160 / 10 = 16 rows.
    QCOMPARE(run.grid.rows, 16);
    const int ranks = StoredRanks(run.cells->candidateDepth);
    QVERIFY(ranks >= 2);
    for (int cell = 1; cell <= run.grid.cellCount(); ++cell) {
        // Each stored rank must name a real picture, not just the chosen one, as a 0 or a number
        // past the library would be used as an index later.
        for (int r = 1; r <= ranks; ++r) {
            const int p = run.cells->candidates.at(r, cell);
            QVERIFY2(p >= 1 && p <= pictures,
                     qPrintable(QStringLiteral("cell %1 rank %2: %3").arg(cell).arg(r).arg(p)));
        }
        const int chosen = run.cells->candidates.at(0, cell);
        QVERIFY(chosen >= 1 && chosen <= ranks);
        // The fully randomized engine deals pictures from a shuffled list whatever the candidates
        // say, so its picture need not be the one at the chosen rank.
        if (engine != FullyRandomized)
            QCOMPARE(run.work->cellPicture[cell], int(run.cells->candidates.at(chosen, cell)));
        QCOMPARE(run.work->cellOrder[cell], cell);
        // No mask was passed, so no cell may be hidden.
        QCOMPARE(int(run.cells->cellVisible[cell]), 1);
    }
}

// The source greys equal the library's greys, so with no engine to move anything each cell must
// get its exact match at rank 1.
void TestComputation::bestCandidateMatchesColour() {
    const auto lib = UniformLibrary(GreyRamp(9));
    ComputationSettings s;
    s.cellSize = 24;
    s.amount = 18;
    s.shape = 100;
    s.engine = -1;
    const Run run = compute(*lib, stripes(180, 40, 9), s);
    for (int cell = 1; cell <= run.grid.cellCount(); ++cell) {
        // Column c of cells lies in band c / 2; picture k has grey (k - 1) x 255 / 8.
        const int band = run.grid.cellColumn(cell) / 2;
        // Column 7, for example, lies in band 3 with grey 95, which is the grey of picture 4.
        QCOMPARE(run.work->cellPicture[cell], band + 1);
        QCOMPARE(int(run.cells->candidates.at(0, cell)), 1);
    }
}

// 880 cells over 10 pictures must give 88 uses each. The source has just a black and a white half,
// so matching by colour could not produce such an even count.
void TestComputation::fullyRandomizedDealsEvenly() {
    const auto lib = UniformLibrary(GreyRamp(10));
    ComputationSettings s; // 48 / 40 / 75 on 1600 x 1200: 880 cells
    s.engine = FullyRandomized;
    const Run run = compute(*lib, stripes(1600, 1200, 2), s);
    QCOMPARE(run.grid.cellCount(), 880);
    std::map<int, int> uses;
    for (int cell = 1; cell <= 880; ++cell)
        ++uses[run.work->cellPicture[cell]];
    // Needed besides the count check, which looks only at pictures that were used at all.
    QCOMPARE(int(uses.size()), 10);
    for (const auto& [picture, count] : uses)
        QCOMPARE(count, 88);
    // Consecutive cells follow the shuffled order, whatever their colour.
    for (int cell = 1; cell <= 10; ++cell)
        QCOMPARE(run.work->cellPicture[cell], run.work->shuffledPictures[cell]);
}

// The source is plain black, so all cells prefer the same dark pictures. With 200 cells for 60
// pictures there is room for each one, and the engine has to bring in those that colour alone
// would leave out.
void TestComputation::forceAllTilesUsesEveryPicture() {
    const auto lib = UniformLibrary(GreyRamp(60, 100, 140));
    ComputationSettings s;
    s.cellSize = 24;
    s.amount = 20;
    s.shape = 100;
    s.engine = ForceAllTilesEngine;
    s.quality = 99;
    s.minDistance = 2;
    const Run run = compute(
        *lib, stripes(200, 100, 1).transformed(QTransform()).convertToFormat(QImage::Format_RGB888), s);
    // The depth is half the library, so the test does not pass merely because each cell has all
    // pictures among its candidates.
    QCOMPARE(run.cells->candidateDepth, 30);
    std::set<int> used;
    for (int cell = 1; cell <= run.grid.cellCount(); ++cell)
        used.insert(run.work->cellPicture[cell]);
    QCOMPARE(int(used.size()), 60);
}

// Fills the tables by hand to run SpreadRepeats alone: all 20 cells show picture 1, so each of
// them repeats its neighbours.
void TestComputation::spreadRepeatsLeavesBorderAlone() {
    MosaicGrid grid;
    grid.columns = 5;
    grid.rows = 4;
    auto cells = std::make_unique<CellTables>();
    auto work = std::make_unique<ComputationTables>();
    cells->candidateDepth = 1;
    for (int cell = 1; cell <= 20; ++cell) {
        cells->candidates.at(1, cell) = 1;
        // Gives each cell a different second choice between 2 and 21, so a cell that moves to rank
        // 2 cannot create a new repeat.
        cells->candidates.at(2, cell) = uint16_t(cell + 1);
        cells->candidates.chosenRank(cell) = 1;
        work->cellPicture[cell] = 1;
    }
    SpreadRepeats(grid, *cells, *work);
    for (int cell = 1; cell <= 20; ++cell) {
        const int c = grid.cellColumn(cell), r = grid.cellRow(cell);
        const bool border = c == 0 || r == 0 || c == 4 || r == 3;
        // Of the 5 x 4 cells only the 3 x 2 inner ones may change; the border keeps picture 1
        // although it repeats. Cells are numbered down the columns, so cell 6 is column 1, row 1.
        QCOMPARE(work->cellPicture[cell] == 1, border);
    }
    // Interior cells moved to their rank 2, whose pictures differ from every neighbour's.
    QCOMPARE(work->cellPicture[6], 7);
    QCOMPARE(int(cells->candidates.chosenRank(6)), 2);
}

void TestComputation::narrowWindowReachesBrightestAndInherits() {
    // 20 pictures at level 100, 20 at 101, one at 120. Levels above 120 read as falling towards 1,
    // so a cell at level 119 with quality 0 (levels 113..125) once had an empty window; it now
    // reaches the brightest picture, and the ranks past its two pictures come from the cell before.
    QList<QColor> colours(20, QColor(0, 100, 0));
    colours += QList<QColor>(20, QColor(0, 101, 0));
    colours << QColor(0, 120, 0);
    const auto lib = UniformLibrary(colours);
    QImage source(96, 24, QImage::Format_RGB888);
    source.fill(QColor(0, 101, 0));
    for (int y = 0; y < 24; ++y)
        for (int x = 48; x < 96; ++x)
            source.setPixelColor(x, y, QColor(0, 119, 0));
    ComputationSettings s;
    s.cellSize = 24;
    s.amount = 4;
    s.shape = 100;
    s.engine = -1;
    s.quality = 0;
    s.minDistance = 2;
    const Run run = compute(*lib, source, s);
    QCOMPARE(run.grid.cellCount(), 4);
    const BrightnessWindow w = WindowFor(119, 0, *lib);
    // Level 113 lies above the 40 pictures at levels 100 and 101, so the window starts at the last
    // of them and takes in the single picture at level 120.
    QCOMPARE(w.lo, 40);
    QCOMPARE(w.hi, 41);
    QCOMPARE(run.work->windowSize[3], 2);
    // Of the two pictures in the window, level 120 is one step from the cell's 119 and level 101
    // is 18 away.
    QCOMPARE(run.work->cellPicture[3], 41);
    QCOMPARE(run.work->cellPicture[4], 41);
    // Cell 3 has two pictures of its own, so ranks 3 and 4 must equal those of cell 2.
    for (int r = 3; r <= 4; ++r)
        QCOMPARE(run.cells->candidates.at(r, 3), run.cells->candidates.at(r, 2));
    QVERIFY(run.work->cellPicture[2] >= 21 && run.work->cellPicture[2] <= 40);
}

// A library without white: a grey sky once matched only darker pictures (its window's upper end
// read the falling index) and took the pink tiles of the cells before it.
void TestComputation::brightCellReachesBrightestPictures() {
    QList<QColor> colours(3, QColor(220, 90, 180)); // pink, level 90
    colours += QList<QColor>(3, QColor(60, 60, 60));
    colours += QList<QColor>(2, QColor(200, 200, 200)); // the brightest, pictures 7 and 8
    const auto lib = UniformLibrary(colours);
    QImage source(96, 24, QImage::Format_RGB888);
    source.fill(QColor(220, 90, 180));
    // The right half, cells 3 and 4, is brighter than any picture in the library.
    for (int y = 0; y < 24; ++y)
        for (int x = 48; x < 96; ++x)
            source.setPixelColor(x, y, QColor(250, 250, 250));
    ComputationSettings s;
    s.cellSize = 24;
    s.amount = 4;
    s.shape = 100;
    s.engine = -1;
    const Run run = compute(*lib, source, s);
    QVERIFY(run.work->cellPicture[1] <= 3);
    for (int cell : {3, 4})
        QVERIFY2(run.work->cellPicture[cell] >= 7, qPrintable(QString::number(run.work->cellPicture[cell])));

    // The dark end: the level holding position 1 reads as empty, so the darkest pictures (level
    // 40) were left out of windows starting just below them.
    QList<QColor> dark(5, QColor(40, 40, 40));
    dark += QList<QColor>(5, QColor(50, 50, 50));
    dark += QList<QColor>(5, QColor(60, 60, 60));
    const auto darkLib = UniformLibrary(dark);
    // The window runs from 39 to 51. Level 39 is just below the darkest pictures, so the lower end
    // has to be position 1 for them to be included.
    const BrightnessWindow d = WindowFor(45, 0, *darkLib);
    QCOMPARE(d.lo, 1);
    QCOMPARE(d.hi, darkLib->brightnessIndex[51]);
}

// Equal seeds must give equal orders, and the 100 values must be distinct. The sortedness check
// catches a shuffle that leaves the numbers in place.
void TestComputation::shuffleIsPermutation() {
    RandomGenerator a(11), b(11);
    std::vector<int> x(101), y(101);
    ShuffleNumbers(x.data(), 100, a);
    ShuffleNumbers(y.data(), 100, b);
    QCOMPARE(x, y);
    QCOMPARE(std::set<int>(x.begin() + 1, x.end()).size(), size_t(100));
    QVERIFY(!std::is_sorted(x.begin() + 1, x.end()));
}

// blockIndex is the side of a block less one, and count is the last index of the list, not its
// length: 40 x 22 cells in 1 x 1 blocks make 880 entries, so 879.
void TestComputation::blockOrder_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("blockIndex");
    QTest::addColumn<int>("count");
    QTest::newRow("40 x 22, 3 x 3") << 40 << 22 << 2 << 111;
    QTest::newRow("40 x 22, 1 x 1") << 40 << 22 << 0 << 879;
    QTest::newRow("even split") << 36 << 24 << 5 << 23;
    QTest::newRow("fewer rows than a block") << 16 << 2 << 3 << 4;
}

void TestComputation::blockOrder() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, blockIndex);
    QFETCH(int, count);
    auto work = std::make_unique<ComputationTables>();
    RandomGenerator rng(3);
    BuildBlockOrder(columns, rows, blockIndex, *work, rng);
    QCOMPARE(work->rebuildCount, count);
    QCOMPARE(work->rebuildPos, 0);
    const int b = blockIndex + 1;
    std::vector<int> covered(columns * rows, 0);
    std::set<std::pair<int, int>> origins;
    for (int i = 0; i <= count; ++i) {
        const RebuildEntry e = work->rebuildOrder[i];
        origins.insert({e.column, e.row});
        // Clipped to the grid, as a block may be larger than the rows there are.
        for (int c = e.column; c < std::min(columns, e.column + b); ++c)
            for (int r = e.row; r < std::min(rows, e.row + b); ++r)
                ++covered[c * rows + r];
    }
    // Blocks may overlap but may not leave a cell out, since that cell would never be rebuilt.
    QVERIFY(std::all_of(covered.begin(), covered.end(), [](int v) { return v > 0; }));
    if (columns == 40 && b == 3) {
        // Whole blocks cover columns 0 to 38 and rows 0 to 20. The last column and row are reached
        // by blocks pushed back to start at 40 - 3 = 37 and 22 - 3 = 19.
        QVERIFY(origins.count({37, 0}) && origins.count({0, 19}) && origins.count({37, 19}));
        // 91 whole blocks, 7 at the right, 13 at the bottom and one in the corner make 112, which
        // equals count + 1, so no block is listed twice.
        QCOMPARE(int(origins.size()), 13 * 7 + 7 + 13 + 1);
    }
}

void TestComputation::randomOrderHoldsVisibleCells() {
    MosaicGrid grid = ComputeGrid(10, 6, 100, 60, 40); // 6 x 4 cells of 10 x 10
    QImage mask(60, 40, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            mask.scanLine(y)[x] = 255; // left three columns visible
    auto work = std::make_unique<ComputationTables>();
    PlacementList placements = makePlacementList();
    // Marks every placement, so that the checks can tell which entries the call has reset.
    for (auto& p : placements)
        p.fileName = "drawn.jpg";
    RandomGenerator rng(4);
    BuildRandomOrder(grid, mask, *work, placements, rng);
    // The column just past a cell's right edge counts: cells of column 3 (pixels 30..39) see
    // no white pixel, cells of column 2 see their own.
    QCOMPARE(work->randomOrderCount, 12);
    std::set<int> seen;
    for (int k = 1; k <= 12; ++k) {
        // Numbering runs down the columns, so the three visible columns of four rows are exactly
        // cells 1 to 12. Together with the 12 distinct values counted below, each visible cell
        // appears once.
        QVERIFY(placements[k].cell <= 12);
        QVERIFY(placements[k].fileName.isEmpty());
        QCOMPARE(placements[k].column, grid.cellColumn(placements[k].cell));
        seen.insert(placements[k].cell);
    }
    QCOMPARE(int(seen.size()), 12);
    // Entries past the count are left as they were.
    QCOMPARE(placements[13].fileName, QStringLiteral("drawn.jpg"));
}

// Each call breaks one thing: a null source, then a grid that is too fine, then an empty library
// with an otherwise usable source.
void TestComputation::refusesBadInput() {
    const auto lib = UniformLibrary(GreyRamp(4));
    ComputationSettings s;
    QVERIFY_THROWS_EXCEPTION(EngineError, compute(*lib, QImage(), s));
    s.amount = 96;
    s.shape = 100;
    s.cellSize = 24;
    // 96 columns across 300 x 400 pixels at shape 100 come to 96 * 400 / 300 = 128 rows.
    QVERIFY_THROWS_EXCEPTION(EngineError, compute(*lib, QImage(300, 400, QImage::Format_RGB888), s));
    LibraryTables empty;
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             compute(empty, QImage(300, 200, QImage::Format_RGB888), ComputationSettings{}));
}

// QImage and QColor work without a GUI application. The moc include that follows is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestComputation)
#include "tst_computation.moc"
