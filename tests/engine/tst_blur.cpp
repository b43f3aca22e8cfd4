#include "PictureFixtures.h"
#include "TestPictures.h"
#include "engine/Blur.h"
#include "engine/ColourOps.h"
#include "engine/Composition.h"
#include "engine/Resample.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

class TestBlur : public QObject {
    Q_OBJECT
private slots:
    void stepEdgeFollowsTheKernel();
    void bordersKeepAConstantPicture();
    void pumpedBlurEqualsSequential_data();
    void pumpedBlurEqualsSequential();
};

// A step from 0 to 255 at column 20 blurred across: 255 x (weights of the taps on the bright
// side) / (all weights), sigma 10/3 and taps -10..10; nothing reaches 11 pixels away.
void TestBlur::stepEdgeFollowsTheKernel() {
    QImage step(40, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 40; ++x)
            step.setPixel(x, y, x >= 20 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 0));
    const QImage out = GaussianBlur(step, 10);
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    const QList<int> expected{0, 0, 0, 1, 3, 6, 12, 22, 37, 57, 83, 112, 143, 172, 198, 218};
    for (int y : {0, 2, 4})
        for (int x = 8; x < 24; ++x) {
            const QRgb p = out.pixel(x, y);
            QCOMPARE(qRed(p), expected[x - 8]);
            QCOMPARE(qAlpha(p), expected[x - 8]); // alpha is blurred like the colours
        }
    // The same step down a tall picture, whose rows are split over the cores.
    QImage tall(3, 300, QImage::Format_ARGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 3; ++x)
            tall.setPixel(x, y, y >= 200 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage down = GaussianBlur(tall, 10);
    for (int y = 188; y < 204; ++y)
        QCOMPARE(qGreen(down.pixel(1, y)), expected[y - 188]);
    QCOMPARE(qGreen(down.pixel(1, 150)), 0);
    QCOMPARE(qGreen(down.pixel(1, 250)), 255);
}

// Outside pixels take no part, so the border does not darken or fade.
void TestBlur::bordersKeepAConstantPicture() {
    const QImage out = GaussianBlur(Filled(13, 7, qRgba(10, 200, 77, 128), QImage::Format_ARGB32), 10);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            QCOMPARE(out.pixel(x, y), qRgba(10, 200, 77, 128));
}

void TestBlur::pumpedBlurEqualsSequential_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("forceGray");
    QTest::newRow("RGB888") << int(QImage::Format_RGB888) << false;
    QTest::newRow("RGB32, grey") << int(QImage::Format_RGB32) << true;
    QTest::newRow("ARGB32 with alpha") << int(QImage::Format_ARGB32) << false;
    QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << true;
    QTest::newRow("grey 8-bit") << int(QImage::Format_Grayscale8) << false;
}

// The blur of a new mosaic runs in bands on workers while the window is kept alive; its colours
// must equal the sequential blur's, across band edges (every 128 rows) and for every format.
void TestBlur::pumpedBlurEqualsSequential() {
    QFETCH(int, format);
    QFETCH(bool, forceGray);
    QImage picture = velmora::testing::noise(QSize(37, 300), 3);
    for (int y = 0; y < picture.height(); ++y) // every alpha from 0 to 255
        for (int x = 0; x < picture.width(); ++x)
            reinterpret_cast<QRgb*>(picture.scanLine(y))[x] &= 0x00ffffffu | quint32((x * 7 + y) & 0xff)
                                                                                 << 24;
    picture.reinterpretAsFormat(QImage::Format_ARGB32);
    picture = picture.convertToFormat(QImage::Format(format));

    int pumps = 0;
    EngineHooks hooks;
    hooks.processEvents = [&] { ++pumps; };
    const QImage pumped = GaussianBlurRgb(picture, 10, hooks, 3);
    const QImage sequential = GaussianBlur(picture, 10).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(pumped.format(), QImage::Format_RGB888);
    QCOMPARE(pumped, sequential);
    QVERIFY(pumps > 0);

    MosaicGrid grid;
    grid.columns = 3;
    grid.rows = 5;
    grid.cellWidth = 8;
    grid.cellHeight = 12;
    QImage before = GaussianBlur(picture, SourceBlurRadius);
    if (forceGray) before = ToIntensity(before);
    before = ResizePicture(before, 24, 60, BoxFilter);
    QCOMPARE(PrepareBlurredSource(picture, grid, forceGray, hooks, 2), before);
}

QTEST_GUILESS_MAIN(TestBlur)
#include "tst_blur.moc"
