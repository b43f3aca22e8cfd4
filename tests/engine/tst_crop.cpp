/*
 * Checks how a picture is cut to a given width-to-height ratio around its centre. AspectCutFor
 * works out the result's size and the source rectangle, and the two crop functions carry out such
 * a cut, one always giving RGB888 and the other keeping the input's format. Size and rectangle can
 * differ by a pixel through rounding, in which case the source is stretched.
 */
#include "PictureFixtures.h"
#include "engine/Crop.h"

#include <QTest>
#include <limits>
#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

class TestCrop : public QObject {
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void takesTheCentreAndStretchesRounding();
    void viewVariantKeepsFormat();
    void badAspectThrows();
};

void TestCrop::geometry_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<float>("aspect");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("source");

    QTest::newRow("equal ratio unchanged") << QSize(30, 20) << 1.5f << QSize(30, 20) << QRect(0, 0, 30, 20);
    QTest::newRow("too wide, exact") << QSize(100, 50) << 1.0f << QSize(50, 50) << QRect(25, 0, 50, 50);
    // The width stays and the height becomes 40 / 0.5 = 80, leaving (100 - 80) / 2 = 10 rows off
    // each end.
    QTest::newRow("too tall") << QSize(40, 100) << 0.5f << QSize(40, 80) << QRect(0, 10, 40, 80);
    // 12.5 -> 12 and 87.5 -> 88: a 76-pixel rectangle stretched onto 75.
    QTest::newRow("rounding widens the source")
        << QSize(100, 100) << 0.75f << QSize(75, 100) << QRect(12, 0, 76, 100);
    // 96 * 0.67 = 64.32 rounds to 64, and half of the remaining 32 columns goes from each side.
    QTest::newRow("cell aspect 0.67 held as float")
        << QSize(96, 96) << 0.67f << QSize(64, 96) << QRect(16, 0, 64, 96);
    // round(1000 / 2000) would be 0 pixels; the cut keeps one.
    QTest::newRow("extreme ratio keeps a pixel")
        << QSize(1, 1000) << 2.0f << QSize(1, 1) << QRect(0, 500, 1, 1);
}

void TestCrop::geometry() {
    QFETCH(QSize, picture);
    QFETCH(float, aspect);
    QFETCH(QSize, size);
    QFETCH(QRect, source);
    const AspectCut cut = AspectCutFor(picture.width(), picture.height(), aspect);
    QCOMPARE(cut.size, size);
    QCOMPARE(cut.source, source);
    const QImage out = CropToAspect(Filled(picture.width(), picture.height(), qRgb(9, 8, 7)), aspect);
    // The picture has the size of the cut even where the source rectangle is wider.
    QCOMPARE(out.size(), size);
    QCOMPARE(out.format(), QImage::Format_RGB888);
}

void TestCrop::takesTheCentreAndStretchesRounding() {
    // 6x1 at 0.75 of a 6x4: w = 3, source columns 2..3 (1.5 -> 2, 4.5 -> 4), stretched 2 -> 3.
    QList<int> v;
    for (int y = 0; y < 4; ++y)
        v << 0 << 10 << 20 << 30 << 40 << 50;
    const QImage out = CropToAspect(GreyPicture(6, 4, v), 0.75f);
    QCOMPARE(out.size(), QSize(3, 4));
    // Two columns fill three pixels without blending, so no 25 appears; the middle pixel takes the
    // right-hand column.
    QCOMPARE(RedValues(out.copy(0, 0, 3, 1)), (QList<int>{20, 30, 30}));
}

void TestCrop::viewVariantKeepsFormat() {
    const QImage in = Filled(8, 4, qRgba(10, 20, 30, 40), QImage::Format_ARGB32);
    const QImage out = CropViewToAspect(in, 1.0f);
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    QCOMPARE(out.size(), QSize(4, 4));
    // The alpha of 40 must come through unchanged, as a view can be partly transparent.
    QCOMPARE(out.pixel(0, 0), qRgba(10, 20, 30, 40));
    QCOMPARE(CropToAspect(in, 1.0f).format(), QImage::Format_RGB888);
}

void TestCrop::badAspectThrows() {
    const QImage in = Filled(8, 4, qRgb(1, 1, 1));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, CropToAspect(in, 0.0f));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, CropToAspect(in, -1.0f));
    // NaN compares false with everything, so a plain test for aspect <= 0 would let it pass.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, CropToAspect(in, std::numeric_limits<float>::quiet_NaN()));
    // A null picture is no error: it comes back null.
    QVERIFY(CropToAspect(QImage(), 1.0f).isNull());
}

QTEST_GUILESS_MAIN(TestCrop)
#include "tst_crop.moc"
