/*
 * Puts PNG files assembled chunk by chunk, stored samples and a generated JPEG through the picture
 * loaders, and checks which are accepted and why the others are refused. The small PNG writer lets
 * a 100 MP file be made without holding a QImage of that size. Each row's bytes go to a temporary
 * file first, because the loaders take a path.
 */
#include "engine/Frames.h"
#include "engine/JpegFixtures.h"
#include "engine/PictureRead.h"
#include "engine/SourcePicture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace velmora;
using namespace velmora::test;

class TestPictureRead : public QObject {
    Q_OBJECT
private slots:
    void sourcePictures_data();
    void sourcePictures();
    void photoFrameWithAHugeChunkIsRefused();
};

namespace {

// Computes the checksum PNG asks for, bit by bit from the lowest: it starts with all ones and is
// inverted at the end. For the four bytes "IEND" it gives AE426082.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data but not the length. An
// empty chunk is therefore 12 bytes long. The type must have exactly four characters.
QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + body + crc;
}

// A black RGB PNG written without a picture in memory: rows of zeros compress to almost nothing.
// withPixels false leaves the image data out (enough for a size check).
QByteArray blackPng(int width, int height, bool withPixels) {
    // The three bytes left at zero select deflate, the standard row filters and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    // Without pixels an empty IDAT still lets a reader see the size.
    const QByteArray zlib =
        withPixels ? qCompress(QByteArray(qsizetype(height) * (1 + 3 * qsizetype(width)), '\0'), 1).mid(4)
                   : QByteArray();
    // Each row is a filter byte and three bytes per pixel: 30001 bytes at width 10000, about 300
    // MB for 10000 rows. The prefix has to go because a PNG reader expects the zlib stream to
    // start at once.
    png += chunk("IDAT", zlib); // qCompress puts the length first
    return png + chunk("IEND", {});
}

} // namespace

void TestPictureRead::sourcePictures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // invalid: refused
    QTest::addColumn<QString>("reason");
    // Qt alone refuses anything above 128 MB of pixels (33.5 MP); the program's limit is 100 MP.
    QTest::newRow("100 MP PNG") << blackPng(10000, 10000, true) << QSize(10000, 10000) << QString();
    QTest::newRow("above 100 MP") << blackPng(10001, 10000, false) << QSize() << "too large";
    QTest::newRow("PNG with a 2 GB text chunk")
        << FileBytes(TestDataPath("pictures/png-text-chunk-2gb.png")) << QSize() << "tEXt chunk declares";
    QTest::newRow("JPEG cut short") << FileBytes(TestDataPath("pictures/huffman-cut-short-5500.jpg"))
                                    << QSize() << "cut short";
    // Orientation 8 is a quarter turn, so 60 x 40 has to come out as 40 x 60.
    QImage portrait(60, 40, QImage::Format_RGB888);
    portrait.fill(Qt::darkCyan);
    QTest::newRow("JPEG turned by EXIF")
        << WithOrientation(JpegBytes(portrait), 8) << QSize(40, 60) << QString();
    QTest::newRow("CMYK JPEG") << FileBytes(TestDataPath("pictures/cmyk-small.jpg")) << QSize(20, 20)
                               << QString();
}

void TestPictureRead::sourcePictures() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The name ends in .png for JPEG bytes too, so the accepted JPEG rows pass only if the content
    // decides the format, not the extension.
    const QString path = dir.filePath("source.png");
    QVERIFY(WriteBytes(path, bytes));
    bytes.clear();
    const LoadedSource source = LoadSourcePicture(path);
    if (!size.isValid()) {
        QVERIFY(!source.ok());
        QVERIFY2(source.error.contains(reason), qPrintable(source.error));
        return;
    }
    QVERIFY2(source.ok(), qPrintable(source.error));
    QCOMPARE(source.picture.size(), size);
    // The format is the same for every accepted input, CMYK included, and the mask follows the
    // size after turning.
    QCOMPARE(source.picture.format(), QImage::Format_RGB888);
    QCOMPARE(source.mask.size(), size);
}

// The same damaged file goes through two more loaders: one returns a null image with an
// explanation, the other a problem code.
void TestPictureRead::photoFrameWithAHugeChunkIsRefused() {
    const QString path = TestDataPath("pictures/png-text-chunk-2gb.png");
    QString error;
    QVERIFY(ReadPictureFile(path, &error).isNull());
    QVERIFY2(error.contains("more than the file holds"), qPrintable(error));
    QCOMPARE(LoadPhotoFrame(path).problem, PhotoFrameProblem::Unreadable);
}

QTEST_GUILESS_MAIN(TestPictureRead)
#include "tst_pictureread.moc"
