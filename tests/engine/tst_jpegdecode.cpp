#include "engine/JpegDecode.h"
#include "engine/JpegFixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

class TestJpegDecode : public QObject {
    Q_OBJECT
private slots:
    void scalesToSmallestSizeStillLargeEnough_data();
    void scalesToSmallestSizeStillLargeEnough();
    void keepsColours();
    void refusesBadFiles_data();
    void refusesBadFiles();
};

void TestJpegDecode::scalesToSmallestSizeStillLargeEnough_data() {
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<QSize>("expected");
    // Picture 800 x 400; scales 1/8 (100 x 50) .. 2/1 exist, only down-scales can win.
    QTest::newRow("tiny request") << 10 << 10 << QSize(100, 50);
    QTest::newRow("exactly 1/8") << 100 << 50 << QSize(100, 50);
    QTest::newRow("height rules") << 10 << 51 << QSize(200, 100);
    QTest::newRow("needs 3/4") << 560 << 10 << QSize(600, 300);
    QTest::newRow("full size") << 800 << 400 << QSize(800, 400);
    QTest::newRow("larger than the file") << 2000 << 2000 << QSize(800, 400);
}

void TestJpegDecode::scalesToSmallestSizeStillLargeEnough() {
    QFETCH(int, minWidth);
    QFETCH(int, minHeight);
    QFETCH(QSize, expected);
    QImage img(800, 400, QImage::Format_RGB888);
    img.fill(QColor(10, 200, 90));
    QString error;
    const QImage out = DecodeJpegDataAtLeast(JpegBytes(img), minWidth, minHeight, &error);
    QVERIFY2(!out.isNull(), qPrintable(error));
    QCOMPARE(out.size(), expected);
    QCOMPARE(out.format(), QImage::Format_RGB888);
}

void TestJpegDecode::keepsColours() {
    QTemporaryDir dir;
    QImage img(64, 32, QImage::Format_RGB888);
    img.fill(QColor(10, 200, 90));
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            img.setPixelColor(x, y, QColor(240, 20, 30));
    const QString path = dir.filePath("a.jpg");
    QVERIFY(WriteJpeg(path, img, 100));
    const QImage out = DecodeJpegAtLeast(path, 64, 32);
    QCOMPARE(out.size(), QSize(64, 32));
    const QColor left = out.pixelColor(8, 16), right = out.pixelColor(56, 16);
    QVERIFY(qAbs(left.red() - 10) <= 3 && qAbs(left.green() - 200) <= 3 && qAbs(left.blue() - 90) <= 3);
    QVERIFY(qAbs(right.red() - 240) <= 3 && qAbs(right.green() - 20) <= 3 && qAbs(right.blue() - 30) <= 3);
    JpegInfo info;
    QVERIFY(ReadJpegInfo(path, &info, nullptr));
    QCOMPARE(info.width, 64);
    QCOMPARE(info.height, 32);
}

void TestJpegDecode::refusesBadFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QImage img(256, 256, QImage::Format_RGB888);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixelColor(x, y, QColor(x, y, (x * y) & 255));
    const QByteArray good = JpegBytes(img);
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("not a jpeg") << QByteArray("GIF89a this is no picture") << "not a readable JPEG";
    QTest::newRow("truncated") << good.left(good.size() / 2) << "damaged";
    QTest::newRow("40000 x 40000 bomb") << BombBytes(40000, 40000) << "megapixels";
}

void TestJpegDecode::refusesBadFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.jpg");
    QVERIFY(WriteBytes(path, bytes));
    QString error;
    QVERIFY(DecodeJpegAtLeast(path, 8, 8, &error).isNull());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(DecodeJpegAtLeast(dir.filePath("missing.jpg"), 8, 8, &error).isNull());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestJpegDecode)
#include "tst_jpegdecode.moc"
