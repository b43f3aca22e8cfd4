/*
 * Checks the grid arithmetic and the texts derived from it against fixed expected values. Qt Test
 * runs the private slots in turn and calls a slot such as grid once for each row that its partner
 * grid_data adds, so a new case needs a row and no new code. ComputeGrid feeds the grid, refusal
 * and size text checks, while the shape label is checked on its own.
 */
#include "engine/Geometry.h"

#include <QLocale>
#include <QTest>

using namespace velmora;

class TestGeometry : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots, so that numbers formatted with the default locale get a
    // decimal point, as the labels 1.01 and 0.99 expect.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void grid_data();
    void grid();
    void refusedGrids_data();
    void refusedGrids();
    void labels_data();
    void labels();
};

void TestGeometry::grid_data() {
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("cellHeight");
    QTest::addColumn<int>("rows");
    // 48 / 0.75 gives cells 64 high. The mosaic is 40 * 48 = 1920 wide and would be 1440 high at
    // the source's proportions. 1440 / 64 = 22.5 becomes 22, although 36.67 becomes 37 in the next
    // row: rows are rounded, not cut off, and this tie goes down.
    QTest::newRow("worked example") << 48 << 40 << 75 << QSize(1600, 1200) << 64 << 22;
    // 33 / 1.2 would be the tie 27.5, but the float nearest to 1.2 is slightly larger, which puts
    // the quotient below the tie and gives 27.
    QTest::newRow("1.2 stored as float") << 33 << 40 << 120 << QSize(1600, 1200) << 27 << 37;
    QTest::newRow("0.56 stored as float") << 24 << 40 << 56 << QSize(1600, 1200) << 43 << 17;
    QTest::newRow("very wide source") << 48 << 16 << 100 << QSize(10000, 100) << 48 << 0;
}

void TestGeometry::grid() {
    QFETCH(int, cellSize);
    QFETCH(int, amount);
    QFETCH(int, shape);
    QFETCH(QSize, source);
    QFETCH(int, cellHeight);
    QFETCH(int, rows);
    const MosaicGrid g = ComputeGrid(cellSize, amount, shape, source.width(), source.height());
    QCOMPARE(g.cellWidth, cellSize);
    QCOMPARE(g.columns, amount);
    QCOMPARE(g.cellHeight, cellHeight);
    QCOMPARE(g.rows, rows);
    QCOMPARE(g.mosaicWidth, amount * cellSize);
    QCOMPARE(g.mosaicHeight, rows * cellHeight);
    QCOMPARE(g.cellAspect, float(shape / 100.0));
}

void TestGeometry::refusedGrids_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("message");
    QTest::newRow("no source picture") << QSize(0, 0) << 40 << 75 << "Invalid floating point operation";
    QTest::newRow("no width") << QSize(0, 100) << 40 << 75 << "division by zero";
    QTest::newRow("no cell") << QSize(10000, 100) << 16 << 100 << "no cell";
    QTest::newRow("12288 cells") << QSize(300, 400) << 96 << 100 << "at most 7500 cells";
    // 16 columns * 272 rows are 4352 cells, within the cell limit, so this row reaches the
    // separate limit on rows.
    QTest::newRow("272 rows") << QSize(100, 1700) << 16 << 100 << "at most 255 rows";
}

void TestGeometry::refusedGrids() {
    QFETCH(QSize, source);
    QFETCH(int, amount);
    QFETCH(int, shape);
    QFETCH(QString, message);
    try {
        CheckGridLimits(ComputeGrid(48, amount, shape, source.width(), source.height()));
        QFAIL("accepted");
    } catch (const EngineError& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
    }
}

void TestGeometry::labels_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("text");
    QTest::newRow("square") << 100 << "T126 1:1";
    QTest::newRow("just wider") << 101 << "T128 1.01";
    QTest::newRow("portrait named") << 75 << "T127 3:4";
    QTest::newRow("16:9") << 178 << "T128 16:9";
    QTest::newRow("portrait plain") << 99 << "T127 0.99";
}

void TestGeometry::labels() {
    QFETCH(int, shape);
    QFETCH(QString, text);
    EngineHooks hooks;
    hooks.text = [](int n) { return QStringLiteral("T%1").arg(n); };
    QCOMPARE(ShapeLabelText(shape, hooks), text);
    QCOMPARE(MosaicSizeText(ComputeGrid(48, 40, 75, 1600, 1200), hooks), QStringLiteral("T131: 1920 x 1408"));
}

QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
