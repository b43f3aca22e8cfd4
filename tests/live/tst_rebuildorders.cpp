/*
 * Checks the functions that pick the next block, cell or entry of a rebuild, and those that split
 * a block into cells, cut it to a mask and name the round's picture. The caller holds the position
 * and passes it by reference to the block and cell picks, so the tests follow the order and the
 * round flags over repeated calls on one variable. Usability checks and random numbers are passed
 * in as functions, which makes the picks repeatable. Cells and entries count from 1, with entry 0
 * for none; positions in the block order count from 0.
 */
#include "live/RebuildOrders.h"

#include <QTest>

using namespace velmora;

class TestRebuildOrders : public QObject {
    Q_OBJECT
private slots:
    void blockCells_data();
    void blockCells();
    void blockOrderWrapsAndSkips();
    void blockSearchEndsWithoutUsableBlock();
    void cellOrder();
    void cutToSourceShape();
    void flyOutChoice();
    void roundPictureName();
};

void TestRebuildOrders::blockCells_data() {
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<QList<QRect>>("places");
    // 10 rows; a block picture of 100 x 60.
    QTest::newRow("1 x 1") << QPoint(3, 4) << 1 << QList<int>{35} << QList<QRect>{QRect(0, 0, 100, 60)};
    // Cells are numbered down the columns as x * 10 + y + 1, so origin (3, 4) above is cell 35 and
    // the second column here starts at 11.
    QTest::newRow("2 x 2, column by column") << QPoint(0, 0) << 2 << QList<int>{1, 2, 11, 12}
                                             << QList<QRect>{QRect(0, 0, 50, 30), QRect(0, 30, 50, 30),
                                                             QRect(50, 0, 50, 30), QRect(50, 30, 50, 30)};
    // Thirds of 100 fall at 33.3 and 66.7, which round to 33 and 67; with each width 33, pixel
    // column 66 lies in no place.
    QTest::newRow("3 x 3 places round to even")
        << QPoint(2, 7) << 3 << QList<int>{28, 29, 30, 38, 39, 40, 48, 49, 50}
        << QList<QRect>{QRect(0, 0, 33, 20),  QRect(0, 20, 33, 20),  QRect(0, 40, 33, 20),
                        QRect(33, 0, 33, 20), QRect(33, 20, 33, 20), QRect(33, 40, 33, 20),
                        QRect(67, 0, 33, 20), QRect(67, 20, 33, 20), QRect(67, 40, 33, 20)};
}

void TestRebuildOrders::blockCells() {
    QFETCH(QPoint, origin);
    QFETCH(int, n);
    QFETCH(QList<int>, cells);
    QFETCH(QList<QRect>, places);
    const auto got = BlockCells(origin, n, 10, QSize(100, 60));
    QList<int> gotCells;
    QList<QRect> gotPlaces;
    for (const BlockCell& c : got) {
        gotCells << c.cell;
        gotPlaces << c.place;
    }
    QCOMPARE(gotCells, cells);
    QCOMPARE(gotPlaces, places);
}

void TestRebuildOrders::blockOrderWrapsAndSkips() {
    const std::vector<QPoint> order = {{0, 0}, {1, 0}, {2, 0}};
    int pos = 0;
    QList<QPoint> taken;
    QList<bool> rounds;
    const auto notMiddle = [](QPoint p) { return p.x() != 1; };
    for (int i = 0; i < 4; ++i) {
        // The second call passes over (1, 0), takes (2, 0) and sets pos back to 0, so the third
        // call starts a new round.
        const BlockPick pick = NextRebuildBlock(order, pos, notMiddle);
        QVERIFY(pick.found);
        taken << pick.origin;
        rounds << pick.roundCompleted;
    }
    QCOMPARE(taken, QList<QPoint>({{0, 0}, {2, 0}, {0, 0}, {2, 0}}));
    // Taking the last entry completes the round, whether it was taken or passed over.
    QCOMPARE(rounds, QList<bool>({false, true, false, true}));
    QCOMPARE(pos, 0);
}

void TestRebuildOrders::blockSearchEndsWithoutUsableBlock() {
    const std::vector<QPoint> order = {{0, 0}, {1, 0}, {2, 0}};
    int pos = 1;
    int asked = 0;
    // Starting at 1 the search asks entries 1, 2 and 0 once each, then gives up and leaves pos as
    // it was.
    const BlockPick pick = NextRebuildBlock(order, pos, [&](QPoint) { return ++asked, false; });
    QVERIFY(!pick.found);
    QCOMPARE(asked, 3);
    QCOMPARE(pos, 1);
    int none = 0;
    QVERIFY(!NextRebuildBlock({}, none, {}).found);
}

void TestRebuildOrders::cellOrder() {
    int cursor = 0;
    QList<int> entries;
    QList<bool> rounds;
    for (int i = 0; i < 4; ++i) {
        // Here the flag belongs to the pick that starts over: the fourth call wraps from entry 3
        // to 1 and sets it, unlike the block order, where taking the last entry does.
        const CellPick pick = NextRebuildCell(cursor, 3);
        entries << pick.entry;
        rounds << pick.roundCompleted;
    }
    QCOMPARE(entries, QList<int>({1, 2, 3, 1}));
    QCOMPARE(rounds, QList<bool>({false, false, false, true}));
    QCOMPARE(NextRebuildCell(cursor, 0).entry, 0);
}

void TestRebuildOrders::cutToSourceShape() {
    // Mask 4 x 2: white, grey 128, black, white / white x 4. The block is its left 2 x 2 cells.
    QImage mask(4, 2, QImage::Format_RGB888);
    mask.fill(Qt::white);
    mask.setPixelColor(1, 0, QColor(128, 128, 128));
    mask.setPixelColor(2, 0, Qt::black);
    QImage layer(4, 4, QImage::Format_RGB888);
    layer.fill(QColor(10, 200, 30));

    // Each mask pixel covers 2 x 2 layer pixels. The grey one at (1, 0) gives its four an alpha of
    // 128 and the colour passed in; the other 16 - 4 = 12 stay opaque.
    const int opaque = CutToSourceShape(layer, mask, QRect(0, 0, 2, 2), QColor(1, 2, 3));
    QCOMPARE(opaque, 12);
    QCOMPARE(layer.format(), QImage::Format_ARGB32);
    QCOMPARE(layer.pixel(0, 0), qRgba(10, 200, 30, 255));
    QCOMPARE(layer.pixel(2, 1), qRgba(1, 2, 3, 128));
    QCOMPARE(layer.pixel(3, 0), qRgba(1, 2, 3, 128));
    QCOMPARE(layer.pixel(3, 3), qRgba(10, 200, 30, 255));

    // Wholly transparent and wholly outside the source: nothing opaque, the block is passed over.
    QImage second(2, 2, QImage::Format_RGB888);
    second.fill(Qt::red);
    // Mask pixel (2, 0) is black, hence alpha 0; (8, 8) lies beyond the 4 x 2 mask.
    QCOMPARE(CutToSourceShape(second, mask, QRect(2, 0, 1, 1), Qt::black), 0);
    QCOMPARE(CutToSourceShape(second, mask, QRect(8, 8, 2, 2), Qt::black), 0);
    QCOMPARE(second.pixel(0, 0), qRgba(0, 0, 0, 0));
}

void TestRebuildOrders::flyOutChoice() {
    int seed = 0;
    const auto cycling = [&](int n) { return seed++ % n; };
    QCOMPARE(ChooseFlyOutEntry(
                 5, [](int k) { return k == 4; }, cycling),
             4);
    // All 20 random tries are refused, then the scan asks each of the 5 entries once: 25 questions
    // and the answer 0.
    int asked = 0;
    QCOMPARE(ChooseFlyOutEntry(
                 5, [&](int) { return ++asked, false; }, cycling, 20),
             0);
    QCOMPARE(asked, 25);
    // Random picks that never hit the one usable entry still end on it through the scan.
    QCOMPARE(ChooseFlyOutEntry(
                 5, [](int k) { return k == 2; }, [](int) { return 0; }, 10),
             2);
    QCOMPARE(ChooseFlyOutEntry(
                 0, [](int) { return true; }, cycling),
             0);
}

void TestRebuildOrders::roundPictureName() {
    // Seconds are cut off, not rounded: 9:05:59 gives 09_05, with both parts padded to two digits.
    QCOMPARE(RoundPictureName("/pics", QTime(9, 5, 59)), QString("/pics/Velmora_09_05.jpg"));
    QCOMPARE(RoundPictureName("/pics", QTime(23, 40)), QString("/pics/Velmora_23_40.jpg"));
}

QTEST_GUILESS_MAIN(TestRebuildOrders)
#include "tst_rebuildorders.moc"
