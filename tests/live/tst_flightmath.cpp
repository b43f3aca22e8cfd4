/*
 * Pins down the arithmetic of tiles that fly between a start place and a grid cell. EaseSize gives
 * one side length for a moment of the flight and FlightPoint the position on a straight, wobbling
 * or spiral path. FlyInTick and FlyOutTick are then tested as whole steps that give a rectangle
 * and say whether the flight is over. Time is passed in as plain numbers, so no test waits for a
 * clock.
 */
#include "live/FlightMath.h"

#include <QTest>

using namespace velmora;

class TestFlightMath : public QObject {
    Q_OBJECT
private slots:
    void easeSize_data();
    void easeSize();
    void flightPoint_data();
    void flightPoint();
    void flightPointUnknownKind();
    void slowCurveStartsAndEndsSlowly();
    void flyInLanding_data();
    void flyInLanding();
    void flyOutRunsThePathBackwards();
};

void TestFlightMath::easeSize_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("start");
    QTest::addColumn<float>("t");
    QTest::addColumn<int>("expected");
    // The size does not begin exactly at the start: 1000 - 0.0358 * 900 = 967.8, which rounds to
    // 968.
    QTest::newRow("start: 3.58 % on the way") << 100 << 1000 << 0.0f << 968;
    QTest::newRow("half-way: mostly shrunk") << 100 << 1000 << 0.5f << 238;
    QTest::newRow("end: exactly the target") << 100 << 1000 << 1.0f << 100;
    // The curve is not clamped at t = 1. Here it runs 31 below the target, so a caller with a late
    // tick must not take this size as the final one.
    QTest::newRow("past the end: below the target") << 100 << 1000 << 2.0f << 69;
    QTest::newRow("start smaller than target") << 100 << 50 << 0.0f << 52;
    // Rounding reaches the target size before t = 1, so an equal size alone does not mean that the
    // flight is over.
    QTest::newRow("almost there still above") << 40 << 200 << 0.99f << 40;
    QTest::newRow("start equals target") << 30 << 30 << 0.3f << 30;
}

void TestFlightMath::easeSize() {
    QFETCH(int, target);
    QFETCH(int, start);
    QFETCH(float, t);
    QFETCH(int, expected);
    QCOMPARE(EaseSize(target, start, t), expected);
}

void TestFlightMath::flightPoint_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("signX");
    QTest::addColumn<int>("signY");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QPointF>("expected");
    // From (0, 0) to (100, 100) over 1000 ms, unless the start is moved below.
    QTest::newRow("linear quarter") << 0 << 1 << 1 << false << 250.0 << QPointF(25, 25);
    QTest::newRow("linear end") << 0 << 1 << 1 << false << 1000.0 << QPointF(100, 100);
    QTest::newRow("linear slow start: exactly the start") << 0 << 1 << 1 << true << 0.0 << QPointF(0, 0);
    QTest::newRow("linear slow early") << 0 << 1 << 1 << true << 100.0 << QPointF(1.14446, 1.14446);
    QTest::newRow("linear slow half") << 0 << 1 << 1 << true << 500.0 << QPointF(50, 50);
    QTest::newRow("linear slow end: exactly the target")
        << 0 << 1 << 1 << true << 1000.0 << QPointF(100, 100);
    QTest::newRow("wobble slow end") << 1 << 1 << -1 << true << 1000.0 << QPointF(100, 100);
    QTest::newRow("spiral slow end") << 2 << -1 << 1 << true << 1000.0 << QPointF(100, 100);
    // The signs pick the side of the swing separately for x and y. A quarter of the way the
    // straight line is at 25 and the swing is 6.25, which gives 31.25 for +1 and 18.75 for -1.
    QTest::newRow("wobble +x swings out") << 1 << 1 << 1 << false << 250.0 << QPointF(31.25, 31.25);
    QTest::newRow("wobble -x swings the other way")
        << 1 << -1 << 1 << false << 250.0 << QPointF(18.75, 31.25);
    QTest::newRow("wobble -y") << 1 << 1 << -1 << false << 250.0 << QPointF(31.25, 18.75);
    QTest::newRow("wobble end") << 1 << -1 << -1 << false << 1000.0 << QPointF(100, 100);
    QTest::newRow("spiral start") << 2 << 1 << 1 << false << 0.0 << QPointF(0, 0);
    // At a quarter y is on the straight line while x lags by 25 - 5.365 = 19.635; at the half x is
    // on it and y lags by 50 - 23.820 = 26.180.
    QTest::newRow("spiral quarter") << 2 << 1 << 1 << false << 250.0 << QPointF(5.365046, 25);
    QTest::newRow("spiral half") << 2 << 1 << 1 << false << 500.0 << QPointF(50, 23.820061);
    QTest::newRow("spiral end") << 2 << 1 << 1 << false << 1000.0 << QPointF(100, 100);
}

void TestFlightMath::flightPoint() {
    QFETCH(int, kind);
    QFETCH(int, signX);
    QFETCH(int, signY);
    QFETCH(bool, slow);
    QFETCH(double, elapsed);
    QFETCH(QPointF, expected);
    // The fields go in by position: start x and y, target x and y, kind, the two signs and the
    // slow flag. Most are plain numbers, so swapped values would still compile.
    const FlightPath path{0, 0, 100, 100, kind, signX, signY, slow};
    const auto p = FlightPoint(path, elapsed, 1000.0);
    // A failed QVERIFY leaves the function, so the lines below do not dereference an empty result.
    QVERIFY(p.has_value());
    // The absolute tolerance covers the rounded decimals in the rows and works the same for
    // coordinates at 0.
    QVERIFY2(qAbs(p->x() - expected.x()) < 1e-3 && qAbs(p->y() - expected.y()) < 1e-3,
             qPrintable(QStringLiteral("(%1, %2)").arg(p->x()).arg(p->y())));

    // The same path from elsewhere is the same shape shifted: the signs act on the distance.
    const FlightPath shifted{50, -20, 150, 80, kind, signX, signY, slow};
    const auto q = FlightPoint(shifted, elapsed, 1000.0);
    QVERIFY(qAbs(q->x() - (expected.x() + 50)) < 1e-3 && qAbs(q->y() - (expected.y() - 20)) < 1e-3);
}

void TestFlightMath::flightPointUnknownKind() {
    QVERIFY(!FlightPoint(FlightPath{0, 0, 10, 10, 3, 1, 1, false}, 5, 10).has_value());
    // An unknown kind gives neither a landing nor a place, even early in a flight with a large
    // tile. Code that uses the step has to test location before reading it.
    const FlyInStep step = FlyInTick(FlightPath{0, 0, 10, 10, 7, 1, 1, false}, {100, 100}, {10, 10}, 5, 1000);
    QVERIFY(!step.land);
    QVERIFY(!step.location.has_value());
}

void TestFlightMath::slowCurveStartsAndEndsSlowly() {
    // Only x changes, over a distance of 1000, so a difference in x reads directly as thousandths
    // of the way.
    const FlightPath slow{0, 0, 1000, 0, LinearPath, 1, 1, true};
    const FlightPath even{0, 0, 1000, 0, LinearPath, 1, 1, false};
    auto covered = [](const FlightPath& p, double from, double to) {
        return FlightPoint(p, to, 1000)->x() - FlightPoint(p, from, 1000)->x();
    };
    QVERIFY(covered(slow, 0, 100) < 15);
    QVERIFY(covered(slow, 900, 1000) < 15);
    // An even pace covers 100 in this tenth of the time, so the slow curve must be more than 2.4
    // times as fast in the middle to make up for its ends.
    QVERIFY(covered(slow, 450, 550) > 240);
    QCOMPARE(covered(even, 0, 100), covered(even, 450, 550));
}

// One short side is enough to land at once: the 30 x 30 start matches the cell's height and is
// only narrower than its 40. From an equal size upwards, the rows land when the elapsed time
// reaches the duration.
void TestFlightMath::flyInLanding_data() {
    QTest::addColumn<QSize>("start");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<bool>("land");
    // The cell is 40 x 30 and the flight lasts 5000 ms.
    QTest::newRow("start smaller than the cell lands at once") << QSize(30, 30) << qint64(0) << true;
    // The tile has the cell's size for the whole flight but still has a way to go, so one
    // millisecond before the end it must not land.
    QTest::newRow("start equal to the cell flies") << QSize(40, 30) << qint64(4999) << false;
    QTest::newRow("start equal to the cell lands at the end") << QSize(40, 30) << qint64(5000) << true;
    QTest::newRow("large tile near the end still flies") << QSize(200, 150) << qint64(4950) << false;
    QTest::newRow("large tile lands at the end") << QSize(200, 150) << qint64(5000) << true;
    QTest::newRow("late tick past the end lands") << QSize(200, 150) << qint64(9000) << true;
    QTest::newRow("spiral tile lands") << QSize(200, 150) << qint64(5000) << true;
}

void TestFlightMath::flyInLanding() {
    QFETCH(QSize, start);
    QFETCH(qint64, elapsed);
    QFETCH(bool, land);
    // The path kind comes from the row's name, so renaming the spiral row would quietly turn it
    // into a second linear one.
    const bool spiral = QByteArray(QTest::currentDataTag()).startsWith("spiral");
    const FlightPath path{80, 60, 401, 301, spiral ? SpiralPath : LinearPath, 1, 1, true};
    const FlyInStep step = FlyInTick(path, start, QSize(40, 30), elapsed, 5000);
    QCOMPARE(step.land, land);
    QVERIFY(step.location.has_value());
    if (land) {
        // The last frame is the cell itself, wherever the clock and the path stood.
        QCOMPARE(*step.location, QRectF(401, 301, 40, 30));
    } else {
        QVERIFY(step.location->width() >= 40 && step.location->height() >= 30);
        // In flight the corner must match FlightPoint for the same elapsed time and duration; only
        // the landing frame replaces it with the cell.
        QCOMPARE(step.location->topLeft(), *FlightPoint(path, double(elapsed), 5000));
    }
}

void TestFlightMath::flyOutRunsThePathBackwards() {
    // The path is written as for flying in, from the middle at (80, 60) to the cell at (400, 300);
    // FlyOutTick itself reverses it.
    const FlightPath path{80, 60, 400, 300, SpiralPath, -1, 1, true};
    const QSize start(200, 150), cell(40, 30);

    // It leaves exactly from the cell and ends exactly in the middle, on the slow curve too.
    const FlyOutStep first = FlyOutTick(path, start, cell, 0, 5000);
    QVERIFY(!first.finished);
    QCOMPARE(*first.location, QRectF(400, 300, 40, 30));

    const FlyOutStep middle = FlyOutTick(path, start, cell, 2500, 5000);
    QVERIFY(!middle.finished);
    QVERIFY(middle.location->width() > cell.width() && middle.location->width() < start.width());

    // The tick comes 1000 ms late, yet remaining stops at 0 instead of going negative, and the
    // rectangle is exactly the start tile, without the overshoot EaseSize has past t = 1.
    const FlyOutStep last = FlyOutTick(path, start, cell, 6000, 5000);
    QVERIFY(last.finished);
    QCOMPARE(last.remaining, 0);
    QCOMPARE(*last.location, QRectF(80, 60, 200, 150));

    // A start tile smaller than the cell has nowhere to grow: the flight ends at once.
    QVERIFY(FlyOutTick(path, QSize(20, 20), cell, 0, 5000).finished);
}

QTEST_GUILESS_MAIN(TestFlightMath)
#include "tst_flightmath.moc"
