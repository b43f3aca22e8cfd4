/*
 * Writes small JPEGs into temporary folders, runs PreparePicture on them and checks the sizes,
 * colours, flags and errors that come back, along with what happened to the file on disk. The
 * pictures have flat or banded colours, so a wrong cut, turn or correction shows up as a wrong
 * colour. JPEG loses detail, so colours taken from a picture are compared within a tolerance. The
 * last test runs the same work through PicturePreparer in the background, where a result counts
 * only for the path and parameters it was prepared with.
 */
#include "IntakeFixture.h"
#include "engine/JpegFixtures.h"
#include "live/PicturePreparer.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Green at the sides, red in the middle third: a square cut of the middle is all red.
QImage banded(int width, int height) {
    // Three bytes per pixel in the order red, green, blue. Rows are reached through scanLine
    // because QImage pads each one to a multiple of four bytes. At width 300 the red band covers
    // columns 100 to 199.
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool middle = x >= width / 3 && x < 2 * width / 3;
            row[3 * x] = middle ? 220 : 20;
            row[3 * x + 1] = middle ? 20 : 200;
            row[3 * x + 2] = 20;
        }
    }
    return picture;
}

// The tolerance applies to each channel separately, and one pixel outside it fails the whole
// image. A null image has no pixels to fail and passes, so the size or the ok flag has to be
// checked separately.
bool allNear(const QImage& img, QRgb colour, int tolerance) {
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            if (qAbs(row[3 * x] - qRed(colour)) > tolerance ||
                qAbs(row[3 * x + 1] - qGreen(colour)) > tolerance ||
                qAbs(row[3 * x + 2] - qBlue(colour)) > tolerance)
                return false;
    }
    return true;
}

QImage Filled(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor::fromRgb(colour));
    return picture;
}

// A small valid JPEG whose frame header claims 60000 x 60000 pixels.
QByteArray claimsHugeSize() {
    QByteArray bytes = JpegOf(16, 16, qRgb(1, 1, 1));
    // The baseline frame header starts with this marker, followed by two length bytes and one
    // precision byte. The height therefore sits at offset 5 and the width at offset 7, each two
    // bytes with the high one first: 0xEA60 is 60000.
    const int sof = int(bytes.indexOf("\xFF\xC0"));
    for (int i : {5, 7})
        bytes[sof + i] = char(0xEA), bytes[sof + i + 1] = char(0x60);
    return bytes;
}

// Fields not set here keep their defaults, so each test shows just the settings it depends on.
PrepareParams params(QSize start, float aspect = 1.0f) {
    PrepareParams p;
    p.cellAspect = aspect;
    p.startSize = start;
    return p;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestPicturePreparer : public QObject {
    Q_OBJECT
private slots:
    void cutsAndSizesThePicture();
    void turnsPhonePhotosUpright();
    void reducesWidePictures_data();
    void reducesWidePictures();
    void unreadablePicturesFailCleanly_data();
    void unreadablePicturesFailCleanly();
    void correctionsGreyAndFrame();
    void backgroundResultMatchesAndIsTakenOnce();
};

void TestPicturePreparer::cutsAndSizesThePicture() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    QVERIFY(banded(300, 100).save(path, "JPG", 95));
    // Aspect 1 cuts a 100 x 100 square from columns 100 to 199, which is then scaled to 60 x 60.
    const PreparedPicture p = PreparePicture(path, params({60, 60}));
    QVERIFY2(p.ok, qPrintable(p.error));
    QCOMPARE(p.originalSize, QSize(300, 100));
    QCOMPARE(p.landing.size(), QSize(60, 60));
    QCOMPARE(p.tile.size(), QSize(60, 60));
    // The centred square of a 3:1 picture is its red middle third; edges may blur a little.
    QVERIFY(allNear(p.landing.copy(4, 0, 52, 60), qRgb(220, 20, 20), 24));
    QVERIFY(p.signature.meanRed > 180 && p.signature.meanGreen < 60);
    QVERIFY(!p.reducedSaved);
}

void TestPicturePreparer::turnsPhonePhotosUpright() {
    // Stored on its side, with orientation 6 ("turn a quarter clockwise") in its EXIF segment.
    const QImage stored = banded(300, 100).transformed(QTransform().rotate(-90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(stored.save(&buffer, "JPG", 95));
    QTemporaryDir dir;
    const QString path = dir.filePath("phone.jpg");
    QVERIFY(WriteFile(path, WithOrientation(bytes, 6)));
    const PreparedPicture p = PreparePicture(path, params({60, 60}));
    QVERIFY2(p.ok, qPrintable(p.error));
    QCOMPARE(p.originalSize, QSize(300, 100));
    QVERIFY(allNear(p.landing.copy(4, 0, 52, 60), qRgb(220, 20, 20), 24));
}

void TestPicturePreparer::reducesWidePictures_data() {
    QTest::addColumn<QSize>("original");
    QTest::addColumn<bool>("saveReduced");
    QTest::addColumn<QString>("copy"); // of the original in the copy folder: "", "same", "cut", "missing"
    QTest::addColumn<QSize>("fileAfter");
    QTest::newRow("wide, kept") << QSize(2400, 1600) << false << "same" << QSize(2400, 1600);
    QTest::newRow("wide, saved reduced") << QSize(2400, 1600) << true << "same" << QSize(1200, 800);
    QTest::newRow("portrait not wider than 1200") << QSize(1000, 3000) << true << "same" << QSize(1000, 3000);
    QTest::newRow("exactly 1200 wide") << QSize(1200, 900) << true << "same" << QSize(1200, 900);
    // Without a verified copy the original is the only one: it stays as it is.
    QTest::newRow("no copy") << QSize(2400, 1600) << true << "" << QSize(2400, 1600);
    QTest::newRow("copy cut short") << QSize(2400, 1600) << true << "cut" << QSize(2400, 1600);
    QTest::newRow("copy gone") << QSize(2400, 1600) << true << "missing" << QSize(2400, 1600);
}

void TestPicturePreparer::reducesWidePictures() {
    QFETCH(QSize, original);
    QFETCH(bool, saveReduced);
    QFETCH(QString, copy);
    QFETCH(QSize, fileAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.jpg");
    QVERIFY(banded(original.width(), original.height()).save(path, "JPG", 80));
    // Taken before the call, since PreparePicture may rewrite the file at this path.
    const QByteArray bytes = ReadFile(path);
    PrepareParams p = params({90, 120}, 0.75f);
    p.saveReduced = saveReduced;
    if (!copy.isEmpty()) {
        // For "missing" the path is set but nothing is written there, unlike the row with no copy,
        // where the path stays empty.
        p.originalCopy = dir.filePath("copy of big.jpg");
        if (copy != "missing")
            QVERIFY(WriteFile(p.originalCopy, copy == "cut" ? bytes.left(bytes.size() - 1) : bytes));
    }
    const PreparedPicture out = PreparePicture(path, p);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.reducedSaved, fileAfter != original);
    QCOMPARE(QImage(path).size(), fileAfter);
    // Equal size is not enough: a file encoded again at the same size would differ in its bytes.
    if (fileAfter == original) QCOMPARE(ReadFile(path), bytes);
    QCOMPARE(out.landing.size(), QSize(90, 120));
}

void TestPicturePreparer::unreadablePicturesFailCleanly_data() {
    const QByteArray full = JpegOf(200, 150, qRgb(10, 20, 30));
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("not a picture at all");
    QTest::newRow("cut short") << full.left(full.size() / 2);
    QTest::newRow("huge header") << claimsHugeSize();
}

void TestPicturePreparer::unreadablePicturesFailCleanly() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.jpg");
    QVERIFY(WriteFile(path, bytes));
    const PreparedPicture p = PreparePicture(path, params({40, 40}));
    QVERIFY(!p.ok);
    QVERIFY(!p.error.isEmpty());
    QVERIFY(p.landing.isNull() && p.tile.isNull());
    // A path with no file must fail too, not just one with bad contents.
    QVERIFY(!PreparePicture(dir.filePath("missing.jpg"), params({40, 40})).ok);
}

void TestPicturePreparer::correctionsGreyAndFrame() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    QVERIFY(Filled(120, 120, qRgb(200, 40, 40)).save(path, "JPG", 95));

    PrepareParams p = params({40, 40});
    Corrections c;
    c.red = -100;
    c.blue = 100;
    p.correct = c;
    // Red drops from 200 to 100, blue rises from 40 to 140 and green stays at 40.
    QVERIFY(allNear(PreparePicture(path, p).landing, qRgb(100, 40, 140), 8));
    p.forceGray = true; // after the corrections
    // The usual brightness weights give 0.299 * 100 + 0.587 * 40 + 0.114 * 140, about 69. Greying
    // first would give about 88, and the corrections would then pull the channels apart.
    const QRgb grey = PreparePicture(path, p).landing.pixel(20, 20);
    QVERIFY(qAbs(qRed(grey) - 69) <= 6 && qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));

    // Frame: the border stays the frame's, the picture fills the inside; the landing has no frame.
    PrepareParams framed = params({40, 40});
    framed.frame = QImage(40, 40, QImage::Format_ARGB32);
    // Opaque all over, so red inside the border means the picture was drawn over the frame, not
    // seen through it.
    framed.frame.fill(QColor(255, 255, 255));
    framed.frameBorder = 4;
    const PreparedPicture f = PreparePicture(path, framed);
    QVERIFY(f.ok);
    QCOMPARE(f.tile.size(), QSize(40, 40));
    QVERIFY(allNear(f.tile.copy(0, 0, 40, 4), qRgb(255, 255, 255), 0));
    QVERIFY(allNear(f.tile.copy(36, 0, 4, 40), qRgb(255, 255, 255), 0));
    // The inside spans pixels 4 to 35; this check stops at 34 and leaves out the last row and
    // column.
    QVERIFY(allNear(f.tile.copy(4, 4, 31, 31), qRgb(200, 40, 40), 12));
    QVERIFY(allNear(f.landing, qRgb(200, 40, 40), 12));
}

void TestPicturePreparer::backgroundResultMatchesAndIsTakenOnce() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg");
    QVERIFY(banded(640, 480).save(a, "JPG", 90));
    QVERIFY(Filled(64, 48, qRgb(0, 90, 0)).save(b, "JPG", 90));
    const PrepareParams p = params({80, 60}, 4.0f / 3.0f);

    PicturePreparer preparer;
    preparer.prepare(a, p);
    // The path is pending as soon as prepare returns, whether or not the work has finished.
    QCOMPARE(preparer.pendingPath(), a);
    // Without this wait the readiness checks below would race the background work.
    preparer.future().waitForFinished();
    QVERIFY(preparer.isReadyFor(a, p));
    QVERIFY(!preparer.isReadyFor(b, p));
    QVERIFY(!preparer.isReadyFor(a, params({40, 30}, 4.0f / 3.0f)));
    PrepareParams corrected = p; // the operator moved a slider during the pause
    corrected.correct = Corrections{.brightness = 10};
    QVERIFY(!preparer.isReadyFor(a, corrected));
    const PreparedPicture ready = preparer.take(a, p);
    // The background result must equal a direct call pixel for pixel, so no tolerance is used.
    const PreparedPicture direct = PreparePicture(a, p);
    QVERIFY(ready.ok);
    QCOMPARE(ready.landing, direct.landing);
    QCOMPARE(ready.tile, direct.tile);
    QVERIFY(preparer.pendingPath().isEmpty());

    // Prepared for another picture or another size: the asked-for picture is made on the spot.
    preparer.prepare(a, p);
    // No wait here: take must return the right picture even if the work on the other one is still
    // running.
    const PreparedPicture other = preparer.take(b, p);
    QCOMPARE(other.path, b);
    QVERIFY(allNear(other.landing, qRgb(0, 90, 0), 8));
    preparer.prepare(b, p);
    // Same path this time, but another size, so the pending result must not be handed out.
    QCOMPARE(preparer.take(b, params({40, 30}, 4.0f / 3.0f)).landing.size(), QSize(40, 30));
}

// Runs without a GUI application, which is enough because QImage needs no window system.
QTEST_GUILESS_MAIN(TestPicturePreparer)
#include "tst_picturepreparer.moc"
