/*
 * Drives the transition renderer from outside and judges it by pixels alone: start() gets an
 * effect number, two pictures and a seed, frame(t) gives the picture at progress t, and
 * RenderTransitionFrame does both in one call for a single frame. Noise pictures are used where
 * every pixel must match exactly; two flat colours are used where it only matters which picture
 * shows at a point. Table-driven tests fetch their rows by column name, so the names in QFETCH
 * must match those in addColumn. One renderer may be started again with other pictures, and the
 * tests copy a frame they keep for later comparison.
 */
#include "TestPictures.h"
#include "media/transitions/TransitionRenderer.h"

#include <QTest>
#include <QThread>
#include <future>

using namespace velmora;

namespace {

QImage solid(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Alpha is ff because QImage::pixel() reports RGB32 pixels as opaque; with any other alpha the
// exact comparisons would fail. The channels differ between the two colours except green, which is
// 100 in both.
constexpr QRgb Start = 0xffc86432; // (200, 100, 50)
constexpr QRgb End = 0xff3264c8;   // (50, 100, 200)

// Probes by fraction, so a test point does not depend on the frame size: u = 0.4 on a width of 320
// reads column 128. The clamp matters for u or v of 1.0, which would otherwise land one past the
// last pixel.
QRgb at(const QImage& image, double u, double v) {
    return image.pixel(std::min(int(u * image.width()), image.width() - 1),
                       std::min(int(v * image.height()), image.height() - 1));
}

} // namespace

// Qt Test runs the private slots and pairs a test with its table by name: the slot called like the
// test plus "_data" runs first, then the test runs once per row. Renaming one of a pair means
// renaming the other.
class TransitionsTest : public QObject {
    Q_OBJECT
private slots:
    void everyEffectStartsAndEndsExactly_data();
    void everyEffectStartsAndEndsExactly();
    void tinyFramesStayExact();
    void edgesRunTheNamedWay_data();
    void edgesRunTheNamedWay();
    void fadesGoThroughBlackAtTheirOwnTime_data();
    void fadesGoThroughBlackAtTheirOwnTime();
    void lookAlikeNamesLookDifferent_data();
    void lookAlikeNamesLookDifferent();
    void randomPatternsFollowTheSeed();
    void numbersOutsideTheListCrossFade_data();
    void numbersOutsideTheListCrossFade();
    void missingPicturesStandForBlack();
    void progressOutsideTheRangeIsClamped();
    void madeAheadOnAnotherThreadDrawsTheSame_data();
    void madeAheadOnAnotherThreadDrawsTheSame();
};

void TransitionsTest::everyEffectStartsAndEndsExactly_data() {
    QTest::addColumn<int>("effect");
    QTest::addColumn<QSize>("size");
    // The odd size leaves partial strips and cells at the right and bottom edges for many cell
    // sizes, which the rounder size may not.
    for (const QSize size : {QSize(161, 97), QSize(640, 360)})
        for (int effect = 1; effect <= TransitionEffectCount; ++effect)
            QTest::addRow("%d %s %dx%d", effect, qPrintable(TransitionEffectName(effect)), size.width(),
                          size.height())
                << effect << size;
}

void TransitionsTest::everyEffectStartsAndEndsExactly() {
    QFETCH(int, effect);
    QFETCH(QSize, size);
    const QImage from = testing::noise(size, 1);
    const QImage to = testing::noise(size, 2);

    TransitionRenderer first;
    first.start(effect, from, to, 7);
    QCOMPARE(first.frame(0.0), from);
    QCOMPARE(first.frame(1.0), to);
    // The deep copy keeps the middle frame independent of the renderer's own picture, which later
    // frame() calls may draw over.
    const QImage middle = first.frame(0.5).copy();
    QVERIFY2(middle != from && middle != to, "the middle frame shows one picture only");

    // The same seed gives the same frame, whatever the reused frame held before: every pixel is drawn.
    TransitionRenderer second;
    second.start(effect, from, to, 7);
    // Gives the second renderer a different past: the first had drawn 0.0 and 1.0 before its
    // middle frame, this one only 0.0. A pixel skipped at 0.5 would keep different old content in
    // each, and the comparison would fail.
    second.frame(0.0);
    QCOMPARE(second.frame(0.5), middle);
}

void TransitionsTest::tinyFramesStayExact() {
    // Strips, cells and maps must not run past a frame narrower than one of them.
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(5, 1)}) {
        const QImage from = testing::noise(size, 3);
        const QImage to = testing::noise(size, 4);
        for (int effect = 1; effect <= TransitionEffectCount; ++effect) {
            TransitionRenderer renderer;
            renderer.start(effect, from, to, 9);
            // These loops have no table rows to name a failure, so the effect's number and name go
            // into the message.
            const QByteArray what = QByteArray::number(effect) + ' ' + TransitionEffectName(effect).toUtf8();
            QVERIFY2(renderer.frame(0.0) == from, what);
            // The result is not compared, since a single pixel may rightly show just one of the
            // pictures halfway. The call is there to run the drawing code at this size, and to put
            // a partly changed frame before the final one.
            renderer.frame(0.5);
            QVERIFY2(renderer.frame(1.0) == to, what);
        }
    }
}

void TransitionsTest::edgesRunTheNamedWay_data() {
    QTest::addColumn<int>("effect");
    QTest::addColumn<double>("t");
    QTest::addColumn<QPointF>("shown");  // shows the end frame
    QTest::addColumn<QPointF>("hidden"); // still shows the start frame
    QTest::newRow("wipe left to right") << 5 << 0.5 << QPointF(0.4, 0.5) << QPointF(0.6, 0.5);
    QTest::newRow("wipe right to left") << 7 << 0.5 << QPointF(0.6, 0.5) << QPointF(0.4, 0.5);
    QTest::newRow("wipe top to bottom") << 9 << 0.5 << QPointF(0.5, 0.4) << QPointF(0.5, 0.6);
    QTest::newRow("wipe bottom to top 2") << 12 << 0.5 << QPointF(0.5, 0.9) << QPointF(0.5, 0.1);
    QTest::newRow("out from center") << 27 << 0.3 << QPointF(0.5, 0.5) << QPointF(0.05, 0.05);
    QTest::newRow("in to center") << 28 << 0.3 << QPointF(0.05, 0.05) << QPointF(0.5, 0.5);
    QTest::newRow("from bottom right") << 52 << 0.3 << QPointF(0.9, 0.9) << QPointF(0.1, 0.1);
    QTest::newRow("in from sides") << 55 << 0.3 << QPointF(0.05, 0.5) << QPointF(0.5, 0.5);
    QTest::newRow("quarters in to center") << 74 << 0.3 << QPointF(0.05, 0.95) << QPointF(0.5, 0.5);
    QTest::newRow("circle to center") << 118 << 0.3 << QPointF(0.02, 0.02) << QPointF(0.5, 0.5);
    QTest::newRow("diagonal from top right") << 134 << 0.3 << QPointF(0.95, 0.05) << QPointF(0.05, 0.95);
    // Sweeps: clockwise on screen, with y pointing down.
    QTest::newRow("diagonal sweep clockwise") << 137 << 0.3 << QPointF(0.9, 0.05) << QPointF(0.05, 0.9);
    QTest::newRow("diagonal sweep counter") << 138 << 0.3 << QPointF(0.1, 0.05) << QPointF(0.95, 0.9);
    // Clockwise from the right-hand side means downwards. On the 320 x 180 frame the probes are
    // (288, 99) and (288, 81), nine rows below and above the middle row 90, so swapping the
    // direction swaps them.
    QTest::newRow("half sweep clockwise") << 139 << 0.25 << QPointF(0.9, 0.55) << QPointF(0.9, 0.45);
    QTest::newRow("half sweep counter") << 140 << 0.25 << QPointF(0.9, 0.45) << QPointF(0.9, 0.55);
    QTest::newRow("full sweep clockwise") << 235 << 0.25 << QPointF(0.6, 0.1) << QPointF(0.4, 0.1);
    QTest::newRow("soft wipe from bottom") << 222 << 0.5 << QPointF(0.5, 0.9) << QPointF(0.5, 0.1);
}

void TransitionsTest::edgesRunTheNamedWay() {
    QFETCH(int, effect);
    QFETCH(double, t);
    QFETCH(QPointF, shown);
    QFETCH(QPointF, hidden);
    const QSize size(320, 180);
    const QImage frame = RenderTransitionFrame(effect, solid(size, Start), solid(size, End), t);
    // Both comparisons are exact, so probes must stay clear of any blended band along a soft edge;
    // the soft wipe is therefore probed at 0.9 and 0.1, far from its middle.
    QCOMPARE(at(frame, shown.x(), shown.y()), End);
    QCOMPARE(at(frame, hidden.x(), hidden.y()), Start);
}

void TransitionsTest::fadesGoThroughBlackAtTheirOwnTime_data() {
    QTest::addColumn<int>("effect");
    QTest::addColumn<double>("t");
    QTest::addColumn<QColor>("expected");
    // Halfway, each channel is the mean: (200 + 50) / 2 = 125, (100 + 100) / 2 = 100, (50 + 200) /
    // 2 = 125.
    QTest::newRow("cross fade halfway mixes") << 1 << 0.5 << QColor(125, 100, 125);
    // Half of Start's brightness: 200, 100, 50 become 100, 50, 25. The brightening row below is
    // likewise half of End.
    QTest::newRow("fade out still darkening") << 2 << 0.4 << QColor(100, 50, 25);
    QTest::newRow("fade out black before the end") << 2 << 0.8 << QColor(0, 0, 0);
    QTest::newRow("fade in black early") << 3 << 0.2 << QColor(0, 0, 0);
    QTest::newRow("fade in brightening") << 3 << 0.6 << QColor(25, 50, 100);
    QTest::newRow("out then in black halfway") << 4 << 0.5 << QColor(0, 0, 0);
    QTest::newRow("out then in, out first") << 4 << 0.25 << QColor(100, 50, 25);
}

void TransitionsTest::fadesGoThroughBlackAtTheirOwnTime() {
    QFETCH(int, effect);
    QFETCH(double, t);
    QFETCH(QColor, expected);
    const QSize size(33, 17);
    const QColor got =
        RenderTransitionFrame(effect, solid(size, Start), solid(size, End), t).pixelColor(16, 8);
    // Two levels of slack per channel allow for rounding in the blend.
    QVERIFY2(std::abs(got.red() - expected.red()) <= 2 && std::abs(got.green() - expected.green()) <= 2 &&
                 std::abs(got.blue() - expected.blue()) <= 2,
             qPrintable(got.name()));
}

void TransitionsTest::lookAlikeNamesLookDifferent_data() {
    QTest::addColumn<int>("one");
    QTest::addColumn<int>("other");
    for (const auto& [one, other] : std::initializer_list<std::pair<int, int>>{
             {5, 6}, {7, 8}, {9, 10}, {11, 12}, {26, 185}, {141, 142}, {130, 132}, {119, 123}})
        QTest::addRow("%d and %d", one, other) << one << other;
}

void TransitionsTest::lookAlikeNamesLookDifferent() {
    QFETCH(int, one);
    QFETCH(int, other);
    const QSize size(320, 180);
    const QImage from = solid(size, Start);
    const QImage to = solid(size, End);
    // Both calls leave the seed at its default, and flat pictures carry no detail, so a difference
    // can only come from the effects themselves. It must show at all three times, not just at one.
    for (const double t : {0.25, 0.5, 0.75})
        QVERIFY(RenderTransitionFrame(one, from, to, t) != RenderTransitionFrame(other, from, to, t));
}

void TransitionsTest::randomPatternsFollowTheSeed() {
    const QSize size(200, 120);
    const QImage from = solid(size, Start);
    const QImage to = solid(size, End);
    // Only the seed changes between the two calls. The opposite rule, same seed and same frame, is
    // held by everyEffectStartsAndEndsExactly.
    for (const int effect : {25, 26, 95, 147, 161, 165, 185})
        QVERIFY2(RenderTransitionFrame(effect, from, to, 0.5, 1) !=
                     RenderTransitionFrame(effect, from, to, 0.5, 2),
                 qPrintable(TransitionEffectName(effect)));
}

void TransitionsTest::numbersOutsideTheListCrossFade_data() {
    QTest::addColumn<int>("effect");
    QTest::newRow("none") << 0;
    QTest::newRow("negative") << -5;
    QTest::newRow("past the list") << 241;
    QTest::newRow("far past") << 1000;
}

void TransitionsTest::numbersOutsideTheListCrossFade() {
    QFETCH(int, effect);
    const QSize size(40, 30);
    TransitionRenderer renderer;
    renderer.start(effect, solid(size, Start), solid(size, End));
    // An unknown number is reported as 0, not as the number passed in, and its halfway colour must
    // equal the plain mean without any slack.
    QCOMPARE(renderer.effect(), 0);
    QCOMPARE(renderer.frame(0.0).pixel(5, 5), Start);
    QCOMPARE(renderer.frame(0.5).pixelColor(5, 5), QColor(125, 100, 125));
    QCOMPARE(renderer.frame(1.0).pixel(5, 5), End);
}

void TransitionsTest::missingPicturesStandForBlack() {
    const QSize size(40, 30);
    TransitionRenderer renderer;
    renderer.start(5, solid(size, Start), QImage());
    // The last pixel is read because a left-to-right wipe reaches it last, so black here means the
    // absent end picture has covered the whole frame.
    QCOMPARE(renderer.frame(1.0).pixel(39, 29), qRgb(0, 0, 0));
    renderer.start(117, QImage(), solid(size, End));
    // With no start picture the frame takes its size from the end picture; with neither there is
    // no size to take, and the frame is null.
    QCOMPARE(renderer.frame(0.0).size(), size);
    QCOMPARE(renderer.frame(0.0).pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(renderer.frame(1.0).pixel(0, 0), End);
    renderer.start(117, QImage(), QImage());
    QVERIFY(renderer.frame(0.5).isNull());
    // An end picture of another size is fitted to the start's.
    renderer.start(5, solid(size, Start), solid(QSize(7, 5), End));
    QCOMPARE(renderer.frame(1.0).size(), size);
    // Column 39, row 29 lies outside a 7 x 5 picture, so End here shows that the picture was
    // scaled up and not just placed in a corner.
    QCOMPARE(renderer.frame(1.0).pixel(39, 29), End);
}

void TransitionsTest::progressOutsideTheRangeIsClamped() {
    const QSize size(40, 30);
    TransitionRenderer renderer;
    renderer.start(117, solid(size, Start), solid(size, End));
    QCOMPARE(renderer.frame(-0.5).pixel(20, 15), Start);
    // Every ordered comparison with NaN is false, so a clamp made only of "less than" and "greater
    // than" tests would let it through; it has to count as the start.
    QCOMPARE(renderer.frame(std::nan("")).pixel(20, 15), Start);
    QCOMPARE(renderer.frame(7.0).pixel(0, 0), End);
}

void TransitionsTest::madeAheadOnAnotherThreadDrawsTheSame_data() {
    QTest::addColumn<int>("effect");
    QTest::newRow("starburst 141") << 141;
    QTest::newRow("starburst 142") << 142;
    QTest::newRow("random big boxes") << 185;
    QTest::newRow("page flip") << 186;
    QTest::newRow("past the list") << 241;
}

void TransitionsTest::madeAheadOnAnotherThreadDrawsTheSame() {
    QFETCH(int, effect);
    const QImage from = testing::Patches(240, 150, 1).convertToFormat(QImage::Format_RGB32);
    const QImage to = testing::Patches(240, 150, 2).convertToFormat(QImage::Format_RGB32);
    // The async policy forces a separate thread; a deferred task would run inside get(), on this
    // one. Waiting on get() also keeps the captured references valid for as long as the task runs.
    const TransitionSetup ahead =
        std::async(std::launch::async, [&] { return PrepareTransition(effect, from.size(), 7); }).get();
    // Only the pointer is compared, never followed, as the worker may already have ended.
    QVERIFY(ahead.madeOn != QThread::currentThread());
    // One made for another size (the window was resized meanwhile) is made again for this one.
    const TransitionSetup stale = PrepareTransition(effect, from.size() / 2, 7);
    TransitionRenderer inline_, fromAhead, fromStale;
    inline_.start(effect, from, to, 7);
    fromAhead.start(ahead, from, to);
    fromStale.start(stale, from, to);
    QCOMPARE(fromAhead.effect(), inline_.effect());
    for (const double t : {0.0, 0.3, 0.6, 1.0}) {
        const QImage expected = inline_.frame(t).copy();
        QCOMPARE(fromAhead.frame(t), expected);
        QCOMPARE(fromStale.frame(t), expected);
    }
}

QTEST_MAIN(TransitionsTest)
#include "tst_transitions.moc"
