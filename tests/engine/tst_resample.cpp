/*
 * Tests ResizePicture against values worked out by hand and against properties that hold for all
 * four filters: a flat picture stays flat, and an unchanged size changes nothing. Filters are
 * numbered 1 to 4 for draft, box, triangle and Lanczos. Results come back as 24-bit pictures,
 * rounded half to even once both axes are done. The table rows use one-pixel-high pictures, so a
 * failure there points at the horizontal weights, while later tests bring in the second axis and
 * larger pictures.
 */
#include "PictureFixtures.h"
#include "engine/Resample.h"

#include <QTest>
#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

class TestResample : public QObject {
    Q_OBJECT
private slots:
    void handComputed_data();
    void handComputed();
    void constantStaysConstant_data();
    void constantStaysConstant();
    void sameSizeIsIdentity();
    void lanczosOvershootIsClamped();
    void separableOverBothAxes();
    void boxHalvingAveragesEveryBlock();
    void invalidInput();
};

// One row, so each case checks one axis of the kernel by hand.
void TestResample::handComputed_data() {
    QTest::addColumn<QList<int>>("row");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QList<int>>("expected");

    const QList<int> r4{10, 13, 20, 25};
    // Output centres fall at 0.5 x 2 = 1.0 and 1.5 x 2 = 3.0 in source units, which are inside
    // pixels 1 and 3: 13 and 25.
    QTest::newRow("draft 4->2 takes the pixel under each centre") << r4 << 2 << 1 << QList<int>{13, 25};
    QTest::newRow("box 4->2 halves to even: 11.5->12, 22.5->22") << r4 << 2 << 2 << QList<int>{12, 22};
    // Weights .75 .75 .25 / 1.75: 22.25/1.75 = 12.71, and 37/1.75 = 21.14.
    QTest::newRow("triangle 4->2 widens the kernel") << r4 << 2 << 3 << QList<int>{13, 21};
    // Output centres lie at 0.25, 0.75, 1.25 and 1.75, source centres at 0.5 and 1.5. The second
    // output weighs them 0.75 and 0.25, giving 25; the first reaches only pixel 0 and stays 0.
    QTest::newRow("triangle 2->4 interpolates, edges held")
        << QList<int>{0, 100} << 4 << 3 << QList<int>{0, 25, 75, 100};
    const QList<int> r3{0, 0, 90};
    QTest::newRow("draft 3->1") << r3 << 1 << 1 << QList<int>{0};
    QTest::newRow("box 3->1") << r3 << 1 << 2 << QList<int>{30};
    // Weights 2/3, 1, 2/3: 60 / (7/3) = 25.71.
    QTest::newRow("triangle 3->1") << r3 << 1 << 3 << QList<int>{26};
    // w = sinc(1/3) sinc(1/9) = 0.8103: 90w / (1 + 2w) = 27.83.
    QTest::newRow("lanczos 3->1") << r3 << 1 << 4 << QList<int>{28};
}

void TestResample::handComputed() {
    QFETCH(QList<int>, row);
    QFETCH(int, width);
    QFETCH(int, filter);
    QFETCH(QList<int>, expected);
    const QImage out = ResizePicture(GreyPicture(row.size(), 1, row), width, 1, filter);
    QCOMPARE(out.format(), QImage::Format_RGB888);
    QCOMPARE(out.size(), QSize(width, 1));
    QCOMPARE(RedValues(out), expected);
}

void TestResample::constantStaysConstant_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("to");
    for (int f = 1; f <= 4; ++f) {
        QTest::addRow("filter %d down", f) << f << QSize(7, 3);
        QTest::addRow("filter %d up", f) << f << QSize(41, 29);
    }
}

// Normalised weights: no darkening at the borders, whatever the ratio.
void TestResample::constantStaysConstant() {
    QFETCH(int, filter);
    QFETCH(QSize, to);
    // Three different channel values also reveal swapped channels, and neither target size is a
    // whole-number ratio of 17 x 11.
    const QImage out = ResizePicture(Filled(17, 11, qRgb(200, 100, 7)), to.width(), to.height(), filter);
    QCOMPARE(out.size(), to);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(out.pixel(x, y), qRgb(200, 100, 7));
}

void TestResample::sameSizeIsIdentity() {
    QImage in(9, 5, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            in.setPixel(x, y, qRgb(x * 28, y * 60, (x * y * 37) % 256));
    // At scale 1 each output centre sits on a source centre, and the triangle and Lanczos weights
    // are 0 at whole-pixel distances, so neighbours add nothing.
    for (int f = 1; f <= 4; ++f)
        QCOMPARE(ResizePicture(in, 9, 5, f), in);
}

void TestResample::lanczosOvershootIsClamped() {
    // Lanczos has negative weights, so values near the step fall below 0 and rise above 255 before
    // clamping.
    const QImage out = ResizePicture(GreyPicture(4, 1, {0, 0, 255, 255}), 16, 1, LanczosFilter);
    const QList<int> v = RedValues(out);
    // A wrapped byte would put a bright pixel on the dark side or a dark one on the bright side.
    for (int i = 0; i < 6; ++i)
        QVERIFY2(v[i] < 20, qPrintable(QString::number(v[i])));
    // The step lies between outputs 7 and 8; outputs 6 to 9 form the transition and are not
    // checked.
    for (int i = 10; i < 16; ++i)
        QVERIFY2(v[i] > 235, qPrintable(QString::number(v[i])));
}

void TestResample::separableOverBothAxes() {
    // Rounding between the passes would show here: 15 and 35.5 rounded to 36 average 25.5, which
    // becomes 26 instead of 25.
    const QImage in = GreyPicture(2, 2, {10, 20, 30, 41});
    QCOMPARE(RedValues(ResizePicture(in, 1, 1, BoxFilter)), QList<int>{25}); // 101/4 = 25.25
    // Columns first: 2x2 -> 1x2 gives 15 and 35.5, rounded once at the end.
    QCOMPARE(RedValues(ResizePicture(in, 1, 2, BoxFilter)), (QList<int>{15, 36}));
    // Other formats come in converted; the result is always 24-bit.
    const QImage argb = in.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(ResizePicture(argb, 1, 1, BoxFilter).format(), QImage::Format_RGB888);
}

// Tall enough to be split over the cores: each output pixel is its 2 x 2 block's mean.
void TestResample::boxHalvingAveragesEveryBlock() {
    QImage in(64, 400, QImage::Format_RGB888);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 64; ++x)
            in.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (y * 5) % 256));
    const QImage out = ResizePicture(in, 32, 200, BoxFilter);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 32; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                // Integer form of the rounding: a sum of 10 is 2.5 and stays 2 because 2 is even,
                // a sum of 14 is 3.5 and becomes 4, and a remainder of 3 goes up.
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += in.constScanLine(2 * y + dy)[3 * (2 * x + dx) + ch];
                // sum / 4 with halves to even
                const int expected = sum / 4 + ((sum % 4 == 3 || (sum % 4 == 2 && (sum / 4) % 2)) ? 1 : 0);
                QCOMPARE(int(out.constScanLine(y)[3 * x + ch]), expected);
            }
}

void TestResample::invalidInput() {
    // An empty picture or a zero width yields a null image, whereas a filter number just outside
    // 1..4 throws. The throwing calls use a valid size, so the filter is their only fault.
    QVERIFY(ResizePicture(QImage(), 4, 4, 3).isNull());
    QVERIFY(ResizePicture(Filled(4, 4, qRgb(1, 2, 3)), 0, 4, 3).isNull());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ResizePicture(Filled(4, 4, qRgb(1, 2, 3)), 2, 2, 0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ResizePicture(Filled(4, 4, qRgb(1, 2, 3)), 2, 2, 5));
}

QTEST_GUILESS_MAIN(TestResample)
#include "tst_resample.moc"
