#include "PictureFixtures.h"
#include "engine/Blur.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

class TestBlur : public QObject {
    Q_OBJECT
private slots:
    void stepEdgeFollowsTheKernel();
    void bordersKeepAConstantPicture();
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

QTEST_GUILESS_MAIN(TestBlur)
#include "tst_blur.moc"
