#include "QrReader.h"
#include "guests/GuestSign.h"
#include "guests/QrCode.h"
#include "platform/SafeWrite.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace velmora;
using namespace velmora::testing;

namespace {

const QString Address = QStringLiteral("http://192.168.178.24:8090/e/K7PX3QMR");

// Whether the picture holds only pure black and pure white: no scaled, blurred module edges.
bool onlyBlackAndWhite(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] != 0 && row[x] != 255) return false;
    }
    return true;
}

// Whether the band of `width` pixels along every edge is white.
bool whiteBorder(const QImage& picture, int width) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        const bool edgeRow = y < width || y >= grey.height() - width;
        for (int x = 0; x < grey.width(); ++x)
            if ((edgeRow || x < width || x >= grey.width() - width) && row[x] != 255) return false;
    }
    return true;
}

GuestSign sign(const QString& address) {
    return {address, QStringLiteral("K7PX3QMR"),
            QStringLiteral("Send us your photos! Scan the code with your phone's camera."),
            QStringLiteral("Event code")};
}

} // namespace

class TestQrCode : public QObject {
    Q_OBJECT

private slots:
    // What a phone reads back is exactly the text, from the smallest code to a large one, at one
    // pixel a module and at several.
    void readsBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modulePixels");
        QTest::newRow("address") << Address << 4;
        QTest::newRow("address, two pixels a module") << Address << 2;
        QTest::newRow("one character") << QStringLiteral("A") << 3;
        QTest::newRow("mixed case and symbols")
            << QStringLiteral("http://10.0.0.2:65535/e/abcXYZ?q=1&r=%20#frag") << 5;
        QTest::newRow("long") << QStringLiteral("http://h/e/") + QString(600, u'x') << 2;
    }
    void readsBack() {
        QFETCH(QString, text);
        QFETCH(int, modulePixels);
        if (!HaveQrReader()) QSKIP("zbarimg (Debian zbar-tools) is not installed");
        const QrCode qr(text.toUtf8());
        QVERIFY(!qr.isNull());
        const QImage image = qr.image(modulePixels);
        QCOMPARE(image.size(), QSize(qr.sideModules(), qr.sideModules()) * modulePixels);
        QVERIFY(onlyBlackAndWhite(image));
        QVERIFY(whiteBorder(image, QrCode::QuietZone * modulePixels));
        QCOMPARE(ReadQrCodes(image), QStringList{text});
    }

    // Larger codes for longer texts, and none where no QR code can hold the text.
    void sizeFollowsTheText() {
        QCOMPARE(QrCode("A").width(), 21);
        QVERIFY(QrCode(Address.toUtf8()).width() > 21);
        QVERIFY(QrCode(QByteArray()).isNull());
        QVERIFY(QrCode(QByteArray(4000, 'x')).isNull());
        QVERIFY(QrCode(QByteArray("a\0b", 3)).isNull());
        QVERIFY(QrCode(Address.toUtf8()).image(0).isNull());
    }

    // The largest whole module size within the space, never beyond it.
    void imageWithinKeepsWholeModules_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("exact") << 37 * 5;
        QTest::newRow("one short of the next size") << 37 * 6 - 1;
        QTest::newRow("just one pixel a module") << 37;
        QTest::newRow("too small") << 36;
    }
    void imageWithinKeepsWholeModules() {
        QFETCH(int, side);
        const QrCode qr(Address.toUtf8());
        QCOMPARE(qr.sideModules(), 37); // the rows above are counted for this size
        const QImage image = qr.imageWithin(side);
        QCOMPARE(image.isNull(), side < 37);
        if (image.isNull()) return;
        QCOMPARE(image.width(), side / 37 * 37);
    }

    // The sign a printer takes as A4 at 300 dpi, whose code a phone reads from the saved file.
    void signIsA4AndReads() {
        QTemporaryDir dir;
        const QImage page = sign(Address).draw();
        QCOMPARE(page.size(), QSize(2480, 3508));
        const QString file = dir.filePath(QStringLiteral("sign.png"));
        QVERIFY(WritePictureSafely(file, page, "PNG"));
        QImageReader reader(file);
        const QImage read = reader.read();
        QCOMPARE(read.size(), GuestSign::PageSize);
        QCOMPARE(int(std::lround(read.dotsPerMeterX() * 0.0254)), 300);
        QCOMPARE(int(std::lround(read.dotsPerMeterY() * 0.0254)), 300);
        QVERIFY(whiteBorder(read, 150)); // nothing in the strip a printer leaves blank
        if (!HaveQrReader()) QSKIP("zbarimg (Debian zbar-tools) is not installed");
        QCOMPARE(ReadQrCodesInFile(file), QStringList{Address});
    }

    // Long words shrink to fit rather than run off the printed page.
    void longTextsStayOnThePage() {
        GuestSign s = sign(QStringLiteral("http://192.168.178.240:65535/e/") + QString(60, u'W'));
        s.invitation = QString(12, u'W') + u' ' + QString(300, u'M');
        s.codeLabel = QString(80, u'W');
        const QImage page = s.draw();
        QVERIFY(!page.isNull());
        QVERIFY(whiteBorder(page, 150));
        if (!HaveQrReader()) QSKIP("zbarimg (Debian zbar-tools) is not installed");
        QCOMPARE(ReadQrCodes(page), QStringList{s.address}); // no text over the code
    }

    void noSignWithoutACode() { QVERIFY(sign(QString()).draw().isNull()); }
};

QTEST_MAIN(TestQrCode)
#include "tst_qrcode.moc"
