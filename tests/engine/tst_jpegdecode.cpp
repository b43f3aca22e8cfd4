/*
 * Checks the JPEG decoder on the size it chooses, the files it refuses and the pictures it
 * returns. Most test pictures are built in memory, encoded, and in some rows cut or extended as
 * bytes; a few ready-made files cover CMYK and arithmetic coding. The reference picture comes from
 * Qt's own reader or from decoding the undamaged bytes with the same decoder. Refusal rows and
 * viewer rows together mark a border: a picture cut in the middle of its data is an error, while
 * one that lacks its end marker or its last few bytes is still returned.
 */
#include "engine/JpegDecode.h"
#include "engine/JpegFixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <climits>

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
    void decodesWhatViewersShow_data();
    void decodesWhatViewersShow();
    void turnsPicturesUpright_data();
    void turnsPicturesUpright();
};

namespace {

// Large enough for several rows of blocks, busy enough that the scan data fills most of the file.
QImage busyPicture(int w = 256, int h = 256) {
    QImage img(w, h, QImage::Format_RGB888);
    // The masks keep the channels within 0 to 255, the range QColor accepts, for larger sizes too:
    // at (20, 30) blue is 600 & 255 = 88.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor(x & 255, y & 255, (x * y) & 255));
    return img;
}

// A progressive file stores the picture in several scans, so cutting its end loses detail across
// the picture and not just the lower rows.
QByteArray progressiveBytes(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(img);
    return bytes;
}

QImage decodeWhole(const QByteArray& bytes, QString* error = nullptr) {
    // No scale can reach INT_MAX, so the decoder gives the full stored size, as the row "larger
    // than the file" shows.
    return DecodeJpegDataAtLeast(bytes, INT_MAX, INT_MAX, error);
}

int largestDifference(const QImage& a, const QImage& b) {
    // With three bytes a pixel in both pictures, the inner loop can compare a row byte by byte.
    // Rows are fetched one at a time because QImage pads each to a multiple of four bytes. The
    // bounds come from the first picture alone, so callers compare the sizes before they call
    // this.
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < 3 * x.width(); ++i)
            worst = std::max(worst, std::abs(x.constScanLine(row)[i] - y.constScanLine(row)[i]));
    return worst;
}

} // namespace

void TestJpegDecode::scalesToSmallestSizeStillLargeEnough_data() {
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<QSize>("expected");
    // Picture 800 x 400; scales 1/8 (100 x 50) .. 2/1 exist, only down-scales can win.
    QTest::newRow("tiny request") << 10 << 10 << QSize(100, 50);
    QTest::newRow("exactly 1/8") << 100 << 50 << QSize(100, 50);
    // Width 10 is content with 1/8, but height 51 is just above the 50 that 1/8 gives, so the next
    // step, 2/8, wins.
    QTest::newRow("height rules") << 10 << 51 << QSize(200, 100);
    // 560 / 800 is 5.6 eighths, which goes up to 6/8 and so to 600 x 300.
    QTest::newRow("needs 3/4") << 560 << 10 << QSize(600, 300);
    QTest::newRow("full size") << 800 << 400 << QSize(800, 400);
    // A request beyond the file is answered with the stored size, neither enlarged nor refused.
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
    // The colours change at x = 32, a multiple of 16, so no coding block mixes them even if colour
    // is stored at half resolution. The pixels sampled below lie about 24 away from that edge.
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
    // 1600 megapixels would take 4.8 GB at three bytes a pixel. The small request of 8 x 8 does
    // not help: at 1/8, the smallest scale, the picture would still be 5000 x 5000.
    QTest::newRow("40000 x 40000 bomb") << BombBytes(40000, 40000) << "megapixels";
    // Cut short with an end marker appended: arithmetic coding reads on with zeros, silently.
    QTest::newRow("arithmetic, cut short")
        << FileBytes(TestDataPath("pictures/arithmetic-cut-short-10000.jpg")) << "cut short";
    QTest::newRow("5500 x 5500 in 350 bytes")
        << FileBytes(TestDataPath("pictures/huffman-cut-short-5500.jpg")) << "cut short";
    const QByteArray progressive = progressiveBytes(img);
    QTest::newRow("progressive, cut short") << progressive.left(progressive.size() * 2 / 3) << "cut short";
}

void TestJpegDecode::refusesBadFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.jpg");
    QVERIFY(WriteBytes(path, bytes));
    QString error;
    // A refusal has two parts, a null picture and a reason in the error text. The reason is
    // compared by a fragment, so the rest of the message may change.
    QVERIFY(DecodeJpegAtLeast(path, 8, 8, &error).isNull());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(DecodeJpegAtLeast(dir.filePath("missing.jpg"), 8, 8, &error).isNull());
    QVERIFY(!error.isEmpty());
}

void TestJpegDecode::decodesWhatViewersShow_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("tolerance"); // -1: only the size is compared
    // Qt's reader supplies the reference for the ready-made files. The CMYK row allows 3 levels of
    // difference per channel, the arithmetic rows none.
    const QByteArray cmyk = FileBytes(TestDataPath("pictures/cmyk-small.jpg"));
    QTest::newRow("Adobe CMYK") << cmyk << QImage::fromData(cmyk) << 3;
    for (const char* name : {"arithmetic-whole.jpg", "arithmetic-progressive-whole.jpg"}) {
        const QByteArray arithmetic = FileBytes(TestDataPath(QStringLiteral("pictures/") + name));
        QTest::newRow(name) << arithmetic << QImage::fromData(arithmetic) << 0;
    }
    const QImage img = busyPicture();
    const QByteArray good = JpegBytes(img);
    const QImage decoded = decodeWhole(good);
    // The rows below drop the last two bytes as the end marker, so this makes sure that the
    // encoder put it there.
    QVERIFY(good.endsWith("\xFF\xD9"));
    QTest::newRow("stray bytes before the end marker")
        << good.left(good.size() - 2) + QByteArray("\x12\x34\x56", 3) + good.right(2) << decoded << 0;
    QTest::newRow("no end marker") << good.left(good.size() - 2) << decoded << 0;
    // These 12 bytes are the end marker and 10 bytes of picture data. The last blocks may then
    // differ from the full picture, so just the size is compared.
    QTest::newRow("data stops in the last row of blocks") << good.left(good.size() - 12) << decoded << -1;
    const QByteArray progressive = progressiveBytes(img);
    QTest::newRow("progressive without its end marker")
        << progressive.left(progressive.size() - 2) << decodeWhole(progressive) << 0;
}

void TestJpegDecode::decodesWhatViewersShow() {
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    QFETCH(int, tolerance);
    // A null reference means that Qt could not read the bytes; it is reported here and not as a
    // wrong size further down.
    QVERIFY(!expected.isNull());
    QString error;
    const QImage out = decodeWhole(bytes, &error);
    QVERIFY2(!out.isNull(), qPrintable(error));
    QCOMPARE(out.size(), expected.size());
    if (tolerance >= 0) QCOMPARE_LE(largestDifference(out, expected), tolerance);
}

void TestJpegDecode::turnsPicturesUpright_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("intelOrder");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o << false;
    QTest::newRow("orientation 6, Intel byte order") << 6 << true;
}

void TestJpegDecode::turnsPicturesUpright() {
    QFETCH(int, orientation);
    QFETCH(bool, intelOrder);
    // Four quarters of distinct colours, stored 64 x 32.
    QImage stored(64, 32, QImage::Format_RGB888);
    // Four different corners give each of the eight orientations its own look; with fewer colours
    // a wrong turn or mirroring could pass unnoticed.
    const QColor colours[4] = {QColor(230, 20, 20), QColor(20, 230, 20), QColor(20, 20, 230),
                               QColor(240, 240, 240)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            stored.setPixelColor(x, y, colours[(y >= 16) * 2 + (x >= 32)]);
    const QByteArray bytes = WithOrientation(JpegBytes(stored, 100), orientation, intelOrder);
    // QBuffer takes a non-const array, but the reader opens it for reading and leaves the bytes as
    // they are.
    QBuffer buffer(const_cast<QByteArray*>(&bytes));
    QImageReader reader(&buffer); // Qt turns pictures by their EXIF tag as well
    reader.setAutoTransform(true);
    const QImage reference = reader.read();
    QString error;
    const QImage out = decodeWhole(bytes, &error);
    QVERIFY2(!out.isNull(), qPrintable(error));
    // Orientations 5 to 8 swap the sides, so the stored 64 x 32 becomes 32 x 64. The sizes must
    // agree before the pixels are compared.
    QCOMPARE(out.size(), reference.size());
    QCOMPARE_LE(largestDifference(out, reference), 8); // a wrong turn differs by 200 or more

    // The scale is chosen for the upright size: at least half of it in both directions.
    const QSize half = out.size() / 2;
    // Orientation 6 makes this request 16 x 32. Against the stored 64 x 32 that height would need
    // the full size; against the upright 32 x 64 half is enough.
    QCOMPARE(DecodeJpegDataAtLeast(bytes, half.width(), half.height()).size(), half);

    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("o.jpg"), bytes));
    JpegInfo info;
    QVERIFY(ReadJpegInfo(dir.filePath("o.jpg"), &info, &error));
    // Width and height are reported for the upright picture, while orientation keeps the value
    // written in the file.
    QCOMPARE(QSize(info.width, info.height), out.size());
    QCOMPARE(info.orientation, orientation);
}

QTEST_GUILESS_MAIN(TestJpegDecode)
#include "tst_jpegdecode.moc"
