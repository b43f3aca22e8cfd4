/*
 * Tests how a cell is chosen for a new picture: first the cut-off alone on hand-made ascending
 * distances, then the whole search over a source whose twelve known greys make the ranking
 * predictable. FindReplacement ranks the cells, draws one of the close ones and puts the picture's
 * name into the placement list. The generators start from constant seeds, so tests that draw many
 * times can expect a definite set of cells. The last test ties the signatures of
 * ReplacementContext to those of the mosaic computation.
 */
#include "engine/Computation.h"
#include "engine/EngineFixtures.h"
#include "engine/Replacement.h"
#include "engine/Signature.h"

#include <QTest>
#include <set>

using namespace velmora;
using namespace velmora::test;

class TestReplacement : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first and then its namesake once per row, so the two
    // names must stay paired.
    void selectFromRange_data();
    void selectFromRange();
    void takesBestCellAndRecordsIt();
    void accuracySpreadsOverCloseCells();
    void hiddenCellsRankLast();
    void cellSignaturesMatchTheComputation();
};

namespace {

// 4 x 3 cells of 10 x 10, cell k a grey of 20 x k.
QImage cellGreys(MosaicGrid* grid) {
    *grid = MosaicGrid{};
    grid->cellWidth = grid->cellHeight = 10;
    grid->columns = 4;
    grid->rows = 3;
    grid->cellAspect = 1;
    QImage img(40, 30, QImage::Format_RGB888);
    // Cells count from 1 and run down each column: with 3 rows, cell 7 is column 2, row 0, so its
    // grey 140 fills x 20..29, y 0..9.
    for (int cell = 1; cell <= 12; ++cell) {
        const int g = 20 * cell;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                img.setPixelColor(grid->cellColumn(cell) * 10 + x, grid->cellRow(cell) * 10 + y,
                                  QColor(g, g, g));
    }
    return img;
}

QImage grey(int g) {
    QImage img(30, 30, QImage::Format_RGB888);
    img.fill(QColor(g, g, g));
    return img;
}

// Cells count from 1, hence the extra element; index 0 stands for no cell.
std::array<uint8_t, MaxCells + 1> allVisible() {
    std::array<uint8_t, MaxCells + 1> v{};
    v.fill(1);
    return v;
}

} // namespace

void TestReplacement::selectFromRange_data() {
    QTest::addColumn<QList<int>>("distances");
    QTest::addColumn<int>("accuracy");
    QTest::addColumn<int>("count");
    QTest::newRow("accuracy 80") << QList<int>{100, 105, 110, 120, 200} << 80 << 4;
    QTest::newRow("accuracy 100 takes the best") << QList<int>{100, 100, 101} << 100 << 1;
    // The limit is 10 x 2.5 = 25: 10 and 20 lie below it, 25 is the one extra candidate, and 26 is
    // left out.
    QTest::newRow("accuracy 0: within 2.5 times, plus the first beyond")
        << QList<int>{10, 20, 25, 26} << 0 << 3;
    QTest::newRow("all in range") << QList<int>{10, 10, 11} << 0 << 3;
    // A multiple of 0 is still 0, so the three zeros are in range and 5 is the first beyond: 3 + 1
    // = 4.
    QTest::newRow("zero distances are in range") << QList<int>{0, 0, 0, 5, 6} << 80 << 4;
    QTest::newRow("zero distance, accuracy 100") << QList<int>{0, 0, 5} << 100 << 1;
    QTest::newRow("hidden cells only") << QList<int>{10000000, 10000000} << 80 << 2;
}

void TestReplacement::selectFromRange() {
    QFETCH(QList<int>, distances);
    QFETCH(int, accuracy);
    QFETCH(int, count);
    // The distances are passed as a one-based array: element 0 is a filler, and the count given
    // below leaves it out.
    std::vector<int32_t> d{0};
    d.insert(d.end(), distances.begin(), distances.end());
    QCOMPARE(SelectFromRange(d.data(), int(distances.size()), accuracy), count);
}

void TestReplacement::takesBestCellAndRecordsIt() {
    MosaicGrid grid;
    const QImage source = cellGreys(&grid);
    PlacementList placements = makePlacementList();
    // Entry 6 gets cell 13 - 6 = 7, so after the change to entry 12 both name cell 7, and entry 6
    // must stay without a file name.
    for (int k = 1; k <= 12; ++k)
        placements[k].cell = 13 - k;
    placements[12].cell = 7; // two entries for cell 7: the last one takes the name
    ReplacementContext context;
    RandomGenerator rng(1);
    const Replacement r = FindReplacement(grey(140), "/lib/new.jpg", source, grid, allVisible(),
                                          ReplacementSettings{100, 1}, placements, context, rng);
    QCOMPARE(r.cell, 7);
    QCOMPARE(r.flyTargetX, 20);
    QCOMPARE(r.flyTargetY, 0);
    QCOMPARE(r.targetCellPicture.size(), QSize(10, 10));
    QCOMPARE(r.targetCellPicture.pixelColor(5, 5), QColor(140, 140, 140));
    QCOMPARE(r.flyPathKind, 1);
    QVERIFY(qAbs(r.flySignX) == 1 && qAbs(r.flySignY) == 1);
    QCOMPARE(placements[12].fileName, QStringLiteral("/lib/new.jpg"));
    QVERIFY(placements[6].fileName.isEmpty());
}

void TestReplacement::accuracySpreadsOverCloseCells() {
    MosaicGrid grid;
    const QImage source = cellGreys(&grid);
    PlacementList placements = makePlacementList();
    ReplacementContext context;
    RandomGenerator rng(9);
    std::set<int> cells, paths;
    for (int i = 0; i < 200; ++i) {
        // Grey 130 lies between cells 6 and 7 (distance 270 each); cells 5 and 8 are three times
        // as far, beyond 2.5 times even at accuracy 0, so only the first of them is a candidate.
        const Replacement r = FindReplacement(grey(130), {}, source, grid, allVisible(),
                                              ReplacementSettings{0, 3}, placements, context, rng);
        cells.insert(r.cell);
        paths.insert(r.flyPathKind);
    }
    QCOMPARE(int(cells.size()), 3);
    QVERIFY(cells.count(6) && cells.count(7) && (cells.count(5) || cells.count(8)));
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    QCOMPARE(paths, (std::set<int>{0, 1, 2}));
}

void TestReplacement::hiddenCellsRankLast() {
    MosaicGrid grid;
    const QImage source = cellGreys(&grid);
    PlacementList placements = makePlacementList();
    ReplacementContext context;
    RandomGenerator rng(2);
    auto visible = allVisible();
    visible[7] = 0;
    // Grey 145 is 5 from cell 7 and 15 from cell 8, so 8 can win at accuracy 100 only because 7 is
    // hidden.
    QCOMPARE(FindReplacement(grey(145), {}, source, grid, visible, {100, 0}, placements, context, rng).cell,
             8);
    // With no cell visible the search still returns one, and the exact match, cell 7, has no
    // advantage: all twelve turn up in the draws.
    visible.fill(0);
    std::set<int> cells;
    for (int i = 0; i < 100; ++i)
        cells.insert(
            FindReplacement(grey(140), {}, source, grid, visible, {80, 0}, placements, context, rng).cell);
    QCOMPARE(int(cells.size()), 12);
}

void TestReplacement::cellSignaturesMatchTheComputation() {
    // Neither 333 nor 250 is a multiple of the cell size 24, so the source does not divide evenly
    // into cells.
    QImage source(333, 250, QImage::Format_RGB888);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 333; ++x)
            source.setPixelColor(x, y, QColor(x % 256, y, (x * y) % 256));
    const auto lib = UniformLibrary(GreyRamp(10));
    ComputationSettings s;
    s.cellSize = 24;
    s.amount = 20;
    MosaicGrid grid;
    auto cells = std::make_unique<CellTables>();
    auto work = std::make_unique<ComputationTables>();
    RandomGenerator rng(1);
    ComputeMosaic(s, *lib, source, {}, grid, *cells, *work, rng, {});
    ReplacementContext context;
    context.prepare(source, grid);
    QVERIFY(context.isPreparedFor(source, grid));
    for (int cell = 1; cell <= grid.cellCount(); ++cell)
        QCOMPARE(SignatureDistance(context.cellSignatures()[cell], work->cellSignatures[cell]), 0);
    // One changed pixel at an unchanged size must be enough to make the prepared signatures count
    // as stale.
    QImage other = source.copy();
    other.setPixelColor(0, 0, Qt::red);
    QVERIFY(!context.isPreparedFor(other, grid));
}

QTEST_GUILESS_MAIN(TestReplacement)
#include "tst_replacement.moc"
