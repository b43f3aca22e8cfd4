/*
 * Holds the colour operations to exact numbers, on tiny pictures whose results can be worked out
 * by hand. Table-driven tests cover the grey conversion, the way to HSL and back, and the manual
 * corrections one setting at a time. The automatic correction is checked for its level spread, for
 * zero strength and for keeping hue. No test shares state with another, since each builds its own
 * picture.
 */
#include "PictureFixtures.h"
#include "engine/ColourOps.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

// QTest calls the private slots in turn; a slot ending in _data fills the table for its namesake,
// which then runs once per row.
class TestColourOps : public QObject {
    Q_OBJECT
private slots:
    void grey_data();
    void grey();
    void intensity();
    void hslRoundTrip_data();
    void hslRoundTrip();
    void corrections_data();
    void corrections();
    void neutralCorrectionsMakeNoPass();
    void autoCorrectSpreadsValues();
    void autoCorrectKeepsHue();
};

// The first three row names give the sum before rounding, 0.299 x red + 0.587 x green + 0.114 x
// blue.
void TestColourOps::grey_data() {
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<int>("grey");
    QTest::newRow("red 76.245") << qRgb(255, 0, 0) << 76;
    QTest::newRow("green 149.685") << qRgb(0, 255, 0) << 150;
    QTest::newRow("blue 29.07") << qRgb(0, 0, 255) << 29;
    // 28.5 must give 28, which rules out rounding halves up; the next two rows, 5.5 to 6 and 27.5
    // to 28, rule out cutting the fraction off.
    QTest::newRow("28.5 halves to even") << qRgb(0, 0, 250) << 28;
    QTest::newRow("5.5 halves to even") << qRgb(2, 0, 43) << 6;
    QTest::newRow("27.5 halves to even") << qRgb(10, 0, 215) << 28;
    QTest::newRow("white") << qRgb(255, 255, 255) << 255;
}

void TestColourOps::grey() {
    QFETCH(QRgb, in);
    QFETCH(int, grey);
    const QImage out = ToGrayscale(Filled(2, 1, in));
    QCOMPARE(out.format(), QImage::Format_RGB888);
    QCOMPARE(out.pixel(1, 0), qRgb(grey, grey, grey));
}

// The weights 61, 174 and 21 add up to 256, so white stays 255 after the division.
void TestColourOps::intensity() {
    // (61 x 100 + 174 x 50 + 21 x 200) div 256 = 19000 div 256 = 74; alpha becomes opaque.
    const QImage out = ToIntensity(Filled(1, 1, qRgba(100, 50, 200, 30), QImage::Format_ARGB32));
    QCOMPARE(out.pixel(0, 0), qRgba(74, 74, 74, 255));
}

void TestColourOps::hslRoundTrip_data() {
    QTest::addColumn<QRgb>("rgb");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("l");
    QTest::newRow("red") << qRgb(255, 0, 0) << 0.0 << 1.0 << 0.5;
    QTest::newRow("cyan") << qRgb(0, 255, 255) << 0.5 << 1.0 << 0.5;
    QTest::newRow("grey") << qRgb(128, 128, 128) << 0.0 << 0.0 << 256.0 / 510;
    QTest::newRow("dark blue") << qRgb(0, 0, 102) << 2.0 / 3 << 1.0 << 102.0 / 510;
    // Blue exceeds green while red is largest, so the hue comes out at -30 degrees and has to wrap
    // to 330. Saturation is 102 / (510 - 408) = 1, the divisor for light colours.
    QTest::newRow("light pink") << qRgb(255, 153, 204) << 330.0 / 360 << 1.0 << 0.8;
    QTest::newRow("olive, low saturation") << qRgb(120, 130, 90) << 75.0 / 360 << 40.0 / 220 << 220.0 / 510;
}

// Hue is a fraction of a full turn. The way back must hit the very same bytes, so rounding in
// HslToRgb may not drift by even one level.
void TestColourOps::hslRoundTrip() {
    QFETCH(QRgb, rgb);
    QFETCH(double, h);
    QFETCH(double, s);
    QFETCH(double, l);
    const Hsl hsl = RgbToHsl(qRed(rgb), qGreen(rgb), qBlue(rgb));
    QVERIFY(qAbs(hsl.h - h) < 1e-9);
    QVERIFY(qAbs(hsl.s - s) < 1e-9);
    QVERIFY(qAbs(hsl.l - l) < 1e-9);
    uchar r, g, b;
    HslToRgb(hsl, &r, &g, &b);
    QCOMPARE(qRgb(r, g, b), rgb);
}

void TestColourOps::corrections_data() {
    QTest::addColumn<Corrections>("c");
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");
    // Starts from default Corrections, which are neutral, so a row tests just the field it sets.
    auto with = [](auto set) {
        Corrections c;
        set(c);
        return c;
    };
    QTest::newRow("saturation -100 gives the channel mean 20.33")
        << with([](Corrections& c) { c.saturation = -100; }) << qRgb(10, 20, 31) << qRgb(20, 20, 20);
    QTest::newRow("saturation 100 doubles the distance from the mean")
        << with([](Corrections& c) { c.saturation = 100; }) << qRgb(10, 20, 30) << qRgb(0, 20, 40);
    QTest::newRow("red 100 on 200 clamps at 255")
        << with([](Corrections& c) { c.red = 100; }) << qRgb(200, 5, 5) << qRgb(255, 5, 5);
    QTest::newRow("negative offset clamps at 0")
        << with([](Corrections& c) { c.blue = -100; }) << qRgb(1, 2, 50) << qRgb(1, 2, 0);
    QTest::newRow("brightness 50 lightens: 100 + 127.5")
        << with([](Corrections& c) { c.brightness = 50; }) << qRgb(100, 100, 100) << qRgb(228, 228, 228);
    QTest::newRow("brightness -50 darkens")
        << with([](Corrections& c) { c.brightness = -50; }) << qRgb(100, 100, 100) << qRgb(0, 0, 0);
    QTest::newRow("contrast 50 spreads: (200 - 127.5) x 1.5 + 127.5")
        << with([](Corrections& c) { c.contrast = 50; }) << qRgb(200, 200, 200) << qRgb(236, 236, 236);
    // (0 - 127.5) x 0.5 + 127.5 = 63.75 gives 64, and 255 gives 191.25, so 191.
    QTest::newRow("contrast -50 draws together")
        << with([](Corrections& c) { c.contrast = -50; }) << qRgb(0, 255, 0) << qRgb(64, 191, 64);
}

void TestColourOps::corrections() {
    QFETCH(Corrections, c);
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    QImage img = Filled(2, 2, in);
    ApplyCorrections(img, c);
    QCOMPARE(img.pixel(1, 1), out);
}

void TestColourOps::neutralCorrectionsMakeNoPass() {
    QImage img = Filled(3, 3, qRgb(1, 2, 3));
    const QImage shared = img; // a pass over the pixels would detach from it
    ApplyCorrections(img, Corrections{});
    // Compares buffer addresses, not pixels; constBits() does not detach, so the check itself
    // leaves the sharing intact.
    QCOMPARE(img.constBits(), shared.constBits());
}

// Four greys, one each: equalised levels 0, 85, 170, 255, moved 30 percent of the way.
void TestColourOps::autoCorrectSpreadsValues() {
    QImage img = GreyPicture(4, 1, {100, 110, 120, 130});
    AutoCorrect(img, 0.3, 0.1);
    // 110 moves to 110 + 0.3 x (85 - 110) = 102.5 and 130 to 167.5; halves go to even, hence 102
    // and 168.
    QCOMPARE(RedValues(img), (QList<int>{70, 102, 135, 168}));
    QCOMPARE(ToGrayscale(img), img); // greys stay grey

    QImage untouched = GreyPicture(4, 1, {100, 110, 120, 130});
    AutoCorrect(untouched, 0.0, 0.0);
    QCOMPARE(RedValues(untouched), (QList<int>{100, 110, 120, 130}));
}

void TestColourOps::autoCorrectKeepsHue() {
    QImage img(4, 4, QImage::Format_RGB888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y, qRgb(60 + 20 * x, 40 + 10 * y, 30));
    const QImage before = img;
    AutoCorrect(img);
    // Without this flag a correction that did nothing would pass the hue check.
    bool changed = false;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const QColor a = before.pixelColor(x, y), b = img.pixelColor(x, y);
            changed |= a != b;
            // Blue is the lowest channel in the whole input, so each pixel has a hue to compare.
            // 0.02 is about 7 degrees, room for rounding to 8 bits.
            QVERIFY2(qAbs(a.hsvHueF() - b.hsvHueF()) < 0.02,
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    QVERIFY(changed);
}

QTEST_GUILESS_MAIN(TestColourOps)
#include "tst_colourops.moc"
