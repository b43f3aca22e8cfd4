/*
 * Builds small mosaics from one-colour JPEG tiles in temporary folders and checks which tiles the
 * placement engines choose. Both tests take the full path: write the tiles, let AnalyseLibrary
 * fill the library tables, then pass these with a source picture to ComputeInitialMosaic. The
 * analysis has to come first, since the mosaic is computed from the tables it fills. The finished
 * picture is the return value, while the grid, the work tables and the placements are filled in
 * the caller's objects and read afterwards.
 */
#include "engine/Initiate.h"
#include "engine/JpegFixtures.h"
#include "engine/LibraryIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;
using namespace velmora::test;

class TestInitiate : public QObject {
    Q_OBJECT
private slots:
    void mosaicReproducesSource_data();
    void mosaicReproducesSource();
    void unreadablePictureTakesNoCell_data();
    void unreadablePictureTakesNoCell();
};

namespace {

// White reaches level 255, so no brightness window ends in the falling part of the index.
const QList<QColor> Palette{QColor(220, 30, 30),   QColor(30, 200, 40), QColor(40, 40, 210),
                            QColor(230, 230, 40),  QColor(20, 20, 20),  QColor(255, 255, 255),
                            QColor(128, 128, 128), QColor(200, 100, 30)};

QImage quadrants() {
    QImage img(160, 120, QImage::Format_RGB888);
    const QColor q[4] = {Palette[0], Palette[1], Palette[2], Palette[3]};
    // The index counts 1 for the right half and 2 for the lower half: pixel (100, 70) gives 1 + 2
    // = 3 and so Palette[3].
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            img.setPixelColor(x, y, q[(x >= 80) + 2 * (y >= 60)]);
    return img;
}

} // namespace

void TestInitiate::mosaicReproducesSource_data() {
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("clear");
    QTest::newRow("best candidates") << -1 << false;
    QTest::newRow("random placement, clear") << 0 << true;
    QTest::newRow("fully randomized, clear") << 3 << true;
}

void TestInitiate::mosaicReproducesSource() {
    QFETCH(int, engine);
    QFETCH(bool, clear);
    QTemporaryDir lib, data;
    for (int i = 0; i < Palette.size(); ++i) {
        QImage tile(90, 60, QImage::Format_RGB888);
        tile.fill(Palette[i]);
        QVERIFY(WriteJpeg(lib.filePath(QStringLiteral("p%1.jpg").arg(i)), tile));
    }
    auto library = std::make_unique<LibraryTables>();
    CellPictureCache cache;
    const float aspect = 1.0f;
    LibraryJob job{lib.path(), LibraryIndexPath(data.path()), 24, 24, aspect, &cache, 2};
    QVERIFY(AnalyseLibrary(job, *library, {}));

    MosaicSettings s;
    s.computation.cellSize = 24;
    s.computation.amount = 16;
    s.computation.shape = 100;
    s.computation.engine = engine;
    s.computation.minDistance = 1;
    s.composition.mix.original = 0;
    s.composition.mix.colorize = 0;
    s.clear = clear;
    s.rebuildBlock = 1;
    MosaicGrid grid;
    auto cells = std::make_unique<CellTables>();
    auto work = std::make_unique<ComputationTables>();
    PlacementList placements = makePlacementList();
    // A fixed seed, so that the engines that place at random choose the same tiles on each run.
    RandomGenerator rng(5);
    QImage mask(160, 120, QImage::Format_Grayscale8);
    mask.fill(255);
    const BuiltMosaic m = ComputeInitialMosaic(s, *library, quadrants(), mask,
                                               {grid, *cells, *work, placements}, rng, {}, &cache);
    // 16 cells of 24 pixels are 384 wide. The source's 4:3 proportions make that 288 high, which
    // is 12 rows and so 192 cells. The mask is scaled from 160 x 120 to the same size.
    QCOMPARE(m.mosaic.size(), QSize(384, 288));
    QCOMPARE(m.fittedMask.size(), QSize(384, 288));
    QCOMPARE(grid.cellCount(), 192);
    if (engine < 0) { // the engines trade colour fit for variety on purpose
        const QImage source = quadrants();
        for (int cell = 1; cell <= 192; ++cell) {
            // Cells are numbered from 1, their columns and rows from 0. Column 7 has its centre at
            // 180, which maps to 75 in the source; column 8 has it at 204, which maps to 85. The
            // quadrant border at 80 thus falls between two cells, and no centre lies on it.
            const int cx = grid.cellColumn(cell) * 24 + 12, cy = grid.cellRow(cell) * 24 + 12;
            const QColor want = source.pixelColor(cx * 160 / 384, cy * 120 / 288),
                         got = m.mosaic.pixelColor(cx, cy);
            // JPEG storage shifts the colours a little, hence the margin. It still tells the tiles
            // apart: the red and the orange one differ by 70 in green.
            QVERIFY2(qAbs(want.red() - got.red()) < 12 && qAbs(want.green() - got.green()) < 12 &&
                         qAbs(want.blue() - got.blue()) < 12,
                     qPrintable(QStringLiteral("cell %1").arg(cell)));
        }
    }
    if (clear) {
        // Halving both sides of the 16 x 12 grid gives 8 * 6 = 48, and the count ends one below
        // that, at 47.
        QCOMPARE(work->rebuildCount, 8 * 6 - 1);
        if (engine == FullyRandomized) QCOMPARE(work->randomOrderCount, 192);
    }
    // Analysis and mosaic share this cache, which ends with one entry per tile however many cells
    // show it.
    QCOMPARE(cache.count(), Palette.size());
}

void TestInitiate::unreadablePictureTakesNoCell_data() {
    QTest::addColumn<int>("engine");
    QTest::newRow("best candidates") << -1;
    QTest::newRow("random placement") << 0;
    QTest::newRow("optimised distribution") << 1;
    QTest::newRow("force all tiles") << 2;
    QTest::newRow("fully randomized") << 3;
}

// Its zero signature once won every black cell; now no engine gives it a cell, and nothing that
// takes pictures from the placements (rebuild, fly-out) can find it there.
void TestInitiate::unreadablePictureTakesNoCell() {
    QFETCH(int, engine);
    QTemporaryDir lib, data;
    for (int i = 0; i < Palette.size(); ++i) {
        QImage tile(90, 60, QImage::Format_RGB888);
        tile.fill(Palette[i]);
        QVERIFY(WriteJpeg(lib.filePath(QStringLiteral("p%1.jpg").arg(i)), tile));
    }
    QFile broken(lib.filePath(QStringLiteral("broken.jpg")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9")); // no frame
    // Closing writes out what QFile still buffers, so that the analysis finds the full content on
    // disk.
    broken.close();
    auto library = std::make_unique<LibraryTables>();
    LibraryJob job{lib.path(), LibraryIndexPath(data.path()), 24, 24, 1.0f, nullptr, 2};
    QVERIFY(AnalyseLibrary(job, *library, {}));
    // The unreadable file is counted and keeps its number in the library, so its mere presence in
    // the tables must not lead to a cell.
    QCOMPARE(library->libraryCount, Palette.size() + 1);

    MosaicSettings s;
    s.computation.cellSize = 24;
    s.computation.amount = 16;
    s.computation.shape = 100;
    s.computation.engine = engine;
    s.composition.mix.original = 0;
    s.composition.mix.colorize = 0;
    MosaicGrid grid;
    auto cells = std::make_unique<CellTables>();
    auto work = std::make_unique<ComputationTables>();
    PlacementList placements = makePlacementList();
    RandomGenerator rng(5);
    QImage black(160, 120, QImage::Format_RGB888);
    // Black is the hardest source for this: a zero signature matches it exactly, while the nearest
    // real tile, (20, 20, 20), is still 20 off in each channel.
    black.fill(Qt::black);
    const BuiltMosaic m =
        ComputeInitialMosaic(s, *library, black, QImage(), {grid, *cells, *work, placements}, rng, {});
    QCOMPARE(m.unreadablePictures, 0);
    QSet<QString> shown;
    // Placements are numbered like the cells, from 1 up to and including cellCount().
    for (int k = 1; k <= grid.cellCount(); ++k)
        shown << QFileInfo(placements[k].fileName).fileName();
    QVERIFY(!shown.contains(QStringLiteral("broken.jpg")));
    if (engine == -1) QCOMPARE(shown, QSet<QString>{QStringLiteral("p4.jpg")}); // the darkest tile
    // 192 cells leave ample room for the 8 readable tiles, and this engine has to show every one
    // of them.
    if (engine == FullyRandomized) QCOMPARE(shown.size(), Palette.size());
}

QTEST_GUILESS_MAIN(TestInitiate)
#include "tst_initiate.moc"
