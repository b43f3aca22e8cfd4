/*
 * Checks how tiles are mixed with the blurred source and how whole mosaics are put together from
 * library files. The mixing tests compare MixWithSource with worked numbers and ComposeTile with
 * MixWithSource, so that a tile composed alone looks like its place in the mosaic. The composition
 * tests write files into a temporary folder, enter them in a LibraryTables, assign a picture
 * number to each cell and run ComposeMosaic, which also fills the placement list and the mask.
 * Cells, pictures and placements count from 1, so index 0 of the cell and visibility arrays is a
 * filler.
 */
#include "PictureFixtures.h"
#include "engine/CellPicture.h"
#include "engine/Composition.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

class TestComposition : public QObject {
    Q_OBJECT
private slots:
    void mixPixel_data();
    void mixPixel();
    void tileAloneEqualsTileInMosaic();
    void blurredSourceAtMosaicSize();
    void startTileSize_data();
    void startTileSize();
    void viewerScale();
    void composeDrawsCellsAndSurvivesBadPictures();
    void composeWithoutMixLeavesTransparentPartsAlone();
    void cacheServesSecondComposition();
    void correctionAndGrey_data();
    void correctionAndGrey();
};

void TestComposition::mixPixel_data() {
    QTest::addColumn<QRgb>("tile");
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<QRgb>("mask");
    QTest::addColumn<int>("original");
    QTest::addColumn<int>("colorize");
    QTest::addColumn<int>("transparency");
    QTest::addColumn<QRgb>("expected");
    const QRgb white = qRgb(255, 255, 255);
    // Weight round(255 - 51) = 204: (204 x 200 + 51 x 0) / 255 = 160, (51 x 250) / 255 = 50.
    QTest::newRow("original 20") << qRgb(200, 100, 0) << qRgb(0, 100, 250) << white << 20 << 0 << 0
                                 << qRgb(160, 100, 50);
    // round(229.5) = 230: 230 x 200 / 255 = 180.4.
    QTest::newRow("original 10 weight halves to even")
        << qRgb(200, 200, 200) << qRgb(0, 0, 0) << white << 10 << 0 << 0 << qRgb(180, 180, 180);
    // Mixed (224, 20, 20) gives hue and saturation; the grey tile keeps its lightness 200/510.
    QTest::newRow("colorize 80 on grey")
        << qRgb(100, 100, 100) << qRgb(255, 0, 0) << white << 0 << 80 << 0 << qRgb(184, 16, 16);
    // The 70 to 30 mix is about (37, 144, 123), with saturation 107/181. The tile keeps its
    // lightness 220/510, so the channels spread over 107/181 x 220 = 130, from 45 to 175, and blue
    // lands at 149.5, rounded to 150.
    QTest::newRow("colorize 30") << qRgb(40, 180, 90) << qRgb(30, 60, 200) << white << 0 << 30 << 0
                                 << qRgb(45, 175, 150);
    // A mask value of 0 leaves no weight for the tile, so the background set in mixPixel() comes
    // through whole.
    QTest::newRow("black mask cuts to background")
        << qRgb(200, 100, 0) << qRgb(0, 0, 0) << qRgb(0, 0, 0) << 20 << 0 << 1 << qRgb(10, 20, 30);
    // Weight = the mask's blue 128: (128 x 200 + 127 x 10) / 255 = 105.4; no blend off white.
    QTest::newRow("grey mask mixes with background")
        << qRgb(200, 100, 0) << qRgb(0, 0, 0) << qRgb(128, 128, 128) << 20 << 0 << 2 << qRgb(105, 60, 15);
    // The black mask still keeps the source out: a 20 percent mix with black would have given
    // (160, 80, 0).
    QTest::newRow("no cut without a transparency choice")
        << qRgb(200, 100, 0) << qRgb(0, 0, 0) << qRgb(0, 0, 0) << 20 << 0 << 0 << qRgb(200, 100, 0);
}

void TestComposition::mixPixel() {
    QFETCH(QRgb, tile);
    QFETCH(QRgb, source);
    QFETCH(QRgb, mask);
    QFETCH(int, original);
    QFETCH(int, colorize);
    QFETCH(int, transparency);
    QFETCH(QRgb, expected);
    MixSettings s{original, colorize, transparency, qRgb(10, 20, 30)};
    QImage picture = Filled(2, 2, tile);
    // The mask is a variable of its own because MixWithSource may change it: it leaves the mask
    // scaled to the mosaic's size.
    QImage m = Filled(2, 2, mask);
    MixWithSource(picture, Filled(2, 2, source), m, s);
    QCOMPARE(picture.pixel(1, 1), expected);
}

void TestComposition::tileAloneEqualsTileInMosaic() {
    // A fixed seed gives the same noise on each run, so a failing pixel can be found again.
    QRandomGenerator rng(7);
    QImage mosaic(40, 30, QImage::Format_RGB888), blurred(40, 30, QImage::Format_RGB888);
    for (QImage* img : {&mosaic, &blurred})
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                img->setPixel(x, y, rng.generate() | 0xff000000);
    // Transparency at the source's size (20 x 15): opaque left, a ramp on the right.
    QImage mask(20, 15, QImage::Format_Grayscale8);
    // The ramp runs from 120 to 228 and never reaches 255, so the right half takes the background
    // mix while the left half takes the source blend.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            mask.scanLine(y)[x] = x < 10 ? 255 : uchar(x * 12);
    const MixSettings s{20, 30, 1, qRgb(5, 6, 7)};

    // Mixing works in place, so it runs on a copy; the tiles below are cut from the unmixed
    // mosaic.
    QImage mixed = mosaic;
    MixWithSource(mixed, blurred, mask, s);
    QCOMPARE(mask.size(), mosaic.size()); // left at the mosaic's size for the tiles

    // The tile at (16, 12) spans columns 16 to 23 and so crosses column 20, where the enlarged
    // mask turns from opaque to ramp. The one at (32, 24) ends exactly at the mosaic's last pixel.
    for (const QPoint& at : {QPoint(0, 0), QPoint(8, 6), QPoint(16, 12), QPoint(32, 24)}) {
        QImage tile = mosaic.copy(QRect(at, QSize(8, 6)));
        ComposeTile(tile, at.x(), at.y(), blurred, mask, s);
        QCOMPARE(tile, mixed.copy(QRect(at, QSize(8, 6))));
    }
    // Past the edge: the inner part as in the mosaic, the rest against the last column and row.
    QImage tile = Filled(8, 6, qRgb(90, 140, 40));
    // Covers columns 36 to 43 and rows 27 to 32 of a 40 x 30 mosaic. Pixel (3, 2) falls on the
    // last pixel (39, 29), and (7, 5) would be (43, 32), which must be held to that same pixel.
    ComposeTile(tile, 36, 27, blurred, mask, s);
    QImage corner = Filled(1, 1, qRgb(90, 140, 40));
    ComposeTile(corner, 39, 29, blurred, mask, s);
    QCOMPARE(tile.pixel(7, 5), corner.pixel(0, 0));
    QCOMPARE(tile.pixel(3, 2), corner.pixel(0, 0));
}

void TestComposition::blurredSourceAtMosaicSize() {
    MosaicGrid grid;
    grid.columns = 5;
    grid.rows = 4;
    grid.cellWidth = 6;
    grid.cellHeight = 8;
    const QImage blurred = PrepareBlurredSource(Filled(50, 40, qRgb(100, 50, 200)), grid, false);
    // 5 columns x 6 and 4 rows x 8: the size follows from the cells, not from the 50 x 40 source.
    QCOMPARE(blurred.size(), QSize(30, 32));
    QCOMPARE(blurred.format(), QImage::Format_RGB888);
    QCOMPARE(blurred.pixel(29, 31), qRgb(100, 50, 200));
    QCOMPARE(PrepareBlurredSource(Filled(50, 40, qRgb(100, 50, 200)), grid, true).pixel(0, 0),
             qRgb(74, 74, 74));
    // Both bad inputs must throw. The second call passes a valid picture, so its exception can
    // come only from the default grid.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrepareBlurredSource(QImage(), grid, false));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrepareBlurredSource(Filled(5, 5, 0), MosaicGrid{}, false));
}

void TestComposition::startTileSize_data() {
    QTest::addColumn<QSize>("mosaic");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<int>("startSize");
    QTest::addColumn<QSize>("expected");
    // 1338 x 48 / 64 = 1003.5 -> 1004, then halved: 502 x 669.
    QTest::newRow("wide mosaic at 50") << QSize(1920, 1408) << QSize(48, 64) << 50 << QSize(502, 669);
    // The height leads here: 1408 x 0.95 = 1337.6, rounded to 1338, and the width follows from the
    // cell's shape.
    QTest::newRow("wide mosaic at 100") << QSize(1920, 1408) << QSize(48, 64) << 100 << QSize(1004, 1338);
    // Now the width leads: 600 x 0.95 = 570, and 570 x 64 / 48 = 760.
    QTest::newRow("tall mosaic follows the width")
        << QSize(600, 1000) << QSize(48, 64) << 100 << QSize(570, 760);
    // 0.95 x 10 is 9.5 exactly, to even 10 (floating point would give 9.4999...).
    QTest::newRow("exact half") << QSize(10, 100) << QSize(10, 10) << 100 << QSize(10, 10);
}

void TestComposition::startTileSize() {
    QFETCH(QSize, mosaic);
    QFETCH(QSize, cell);
    QFETCH(int, startSize);
    QFETCH(QSize, expected);
    const TileStartSize s =
        StartTileSize(mosaic.width(), mosaic.height(), cell.width(), cell.height(), startSize);
    QCOMPARE(QSize(s.width, s.height), expected);
}

// The scale is 0.98 times the smaller of the two side ratios: 1000 / 2000 beats 800 / 1000 and
// gives 0.49. Small pictures are enlarged, 1000 / 500 giving 1.96.
void TestComposition::viewerScale() {
    QCOMPARE(ViewerScale(1000, 800, 2000, 1000), 0.49f); // wider than the viewer
    QCOMPARE(ViewerScale(1000, 800, 500, 200), 1.96f);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ViewerScale(1000, 800, 0, 0));
}

namespace {

// Keeps the files and the tables that name them together. The folder is deleted with the struct,
// so the paths lead to files only while it lives.
struct Library {
    QTemporaryDir dir;
    LibraryTables tables;
    // Enters the path under the next number, from 1 up, without creating a file; used alone it
    // makes a missing picture.
    QString add(const QString& name) {
        const QString path = dir.filePath(name);
        tables.pictures[++tables.libraryCount].fileName = path;
        return path;
    }
    // Returns void because QVERIFY needs it; a failure leaves this helper and not the calling
    // test. Quality 100 keeps the decoded colour close enough for Near().
    void addJpeg(const QString& name, QRgb colour) {
        QVERIFY(Filled(32, 24, colour).save(add(name), "JPG", 100));
    }
    void addBytes(const QString& name, const QByteArray& bytes) {
        QFile f(add(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// A valid header that announces 40000 x 40000 pixels over a tiny body.
QByteArray BombJpeg() {
    QByteArray data;
    {
        QImage small = Filled(8, 8, qRgb(1, 2, 3));
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "JPG");
    }
    // After the two marker bytes come two length bytes and one precision byte, so the height
    // starts at offset 5 and the width at 7, high byte first. 40000 is 0x9C40, stored as 9C 40.
    const int sof = data.indexOf(QByteArray("\xff\xc0", 2));
    Q_ASSERT(sof > 0);
    for (int at : {sof + 5, sof + 7}) {
        data[at] = char(40000 >> 8);
        data[at + 1] = char(40000 & 0xff);
    }
    return data;
}

// JPEG is lossy, so colours read back from files may differ by 3 per channel. Alpha is not
// compared.
bool Near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) <= 3 && qAbs(qGreen(a) - qGreen(b)) <= 3 && qAbs(qBlue(a) - qBlue(b)) <= 3;
}

// The mosaic size must agree with the cells: 3 x 8 = 24 and 3 x 6 = 18. The cells have the 4:3
// shape of the 32 x 24 test pictures.
MosaicGrid Grid3x3() {
    MosaicGrid grid;
    grid.columns = 3;
    grid.rows = 3;
    grid.cellWidth = 8;
    grid.cellHeight = 6;
    grid.cellAspect = 8.0f / 6.0f;
    grid.mosaicWidth = 24;
    grid.mosaicHeight = 18;
    return grid;
}

} // namespace

void TestComposition::composeDrawsCellsAndSurvivesBadPictures() {
    Library lib;
    QVERIFY(lib.dir.isValid());
    const QRgb red = qRgb(220, 20, 20), green = qRgb(20, 200, 40), blue = qRgb(30, 40, 210);
    lib.addJpeg("1.jpg", red);
    lib.addJpeg("2.jpg", green);
    lib.addBytes("3-empty.jpg", {});
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        Filled(32, 24, blue).save(&buffer, "JPG");
    }
    lib.addBytes("4-truncated.jpg", jpeg.left(jpeg.size() / 3));
    lib.addBytes("5-text.jpg", "not a picture at all");
    lib.addBytes("6-bomb.jpg", BombJpeg());
    // This entry has a number and a path but no file behind it.
    lib.add("7-missing.jpg");
    lib.addJpeg("8.jpg", blue);

    const MosaicGrid grid = Grid3x3();
    //                                  cell: 1  2  3  4  5  6  7  8  9
    const std::vector<int> cellPicture{0, 2, 3, 1, 7, 8, 2, 4, 5, 6};
    std::array<uint8_t, MaxCells + 1> visible{};
    visible.fill(1);
    visible[6] = 0;
    QStringList logged;
    EngineHooks hooks;
    hooks.log = [&](const QString& s) { logged << s; };
    CompositionSettings settings;
    settings.mix = MixSettings{0, 0, 0, qRgb(10, 20, 30)};
    PlacementList placements = makePlacementList();
    // Starts out null; ComposeMosaic must bring it to the mosaic's size, as the last check shows.
    QImage mask;

    const ComposedMosaic out =
        ComposeMosaic(grid, lib.tables, cellPicture, visible, QImage(), mask, placements, settings, hooks);
    QCOMPARE(out.mosaic.size(), QSize(24, 18));
    // Pictures 3 to 6 count as unreadable and are logged. The missing picture 7 is neither counted
    // nor logged.
    QCOMPARE(out.unreadablePictures, 4);
    QCOMPARE(logged.size(), 4);
    for (const char* name : {"3-empty", "4-truncated", "5-text", "6-bomb"})
        QVERIFY2(logged.join('\n').contains(name), name);

    // Cells of unreadable or missing pictures show the picture drawn before them: green.
    const QList<QRgb> expected{green, green, red, green, blue, qRgb(10, 20, 30), green, green, green};
    for (int cell = 1; cell <= 9; ++cell) {
        // Samples the middle of the cell, away from its neighbours.
        const QPoint centre(grid.cellColumn(cell) * 8 + 4, grid.cellRow(cell) * 6 + 3);
        QVERIFY2(Near(out.mosaic.pixel(centre), expected[cell - 1]), qPrintable(QString::number(cell)));
    }
    // Entries in drawing order: by picture number, each cell once, hidden flag from visibility.
    QList<int> cells;
    int lastPicture = 0;
    for (int k = 1; k <= 9; ++k) {
        const TPlaced& p = placements[k];
        cells << p.cell;
        const int picture = cellPicture[p.cell];
        // Equal numbers are allowed because picture 2 fills both cell 1 and cell 6.
        QVERIFY(picture >= lastPicture);
        lastPicture = picture;
        // The entry names the picture assigned to the cell, even where an earlier picture's pixels
        // are shown.
        QCOMPARE(p.fileName, lib.tables.pictures[picture].fileName);
        QCOMPARE(p.column, grid.cellColumn(p.cell));
        QCOMPARE(p.row, grid.cellRow(p.cell));
        QCOMPARE(p.hidden, p.cell == 6);
    }
    // Placement order follows the pictures, so the cells are sorted first; the comparison then
    // finds any cell that is missing or entered twice.
    std::sort(cells.begin(), cells.end());
    QCOMPARE(cells, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Cell 3 holds picture 1, the lowest number, and is therefore drawn first.
    QCOMPARE(placements[1].cell, 3);
    QCOMPARE(mask.size(), QSize(24, 18));
}

// Both at 0: no mix and no cut, only hidden cells show the background.
void TestComposition::composeWithoutMixLeavesTransparentPartsAlone() {
    Library lib;
    lib.addJpeg("1.jpg", qRgb(200, 200, 200));
    const MosaicGrid grid = Grid3x3();
    std::vector<int> cellPicture(10, 1);
    cellPicture[0] = 0;
    std::array<uint8_t, MaxCells + 1> visible{};
    visible.fill(1);
    visible[9] = 0;
    CompositionSettings settings;
    settings.mix = MixSettings{0, 0, 1, qRgb(0, 0, 255)};
    // With transparency 1 this black mask would turn the mosaic blue if the cut ran, as in the
    // mixPixel row for a black mask. Cell 1 must keep its grey instead.
    QImage mask = Filled(24, 18, qRgb(0, 0, 0));
    PlacementList placements = makePlacementList();
    const ComposedMosaic out = ComposeMosaic(grid, lib.tables, cellPicture, visible, Filled(24, 18, 0), mask,
                                             placements, settings, EngineHooks{});
    QVERIFY(Near(out.mosaic.pixel(4, 3), qRgb(200, 200, 200)));
    // An exact comparison works here, because the background colour never passes through a JPEG.
    QCOMPARE(out.mosaic.pixel(20, 15), qRgb(0, 0, 255));
}

void TestComposition::cacheServesSecondComposition() {
    Library lib;
    lib.addJpeg("1.jpg", qRgb(200, 100, 50));
    const MosaicGrid grid = Grid3x3();
    CellPictureCache cache;
    QString error;
    const QImage first = LoadCellPicture(lib.tables.pictures[1].fileName, grid, &cache, &error);
    QCOMPARE(first.size(), QSize(8, 6));
    QCOMPARE(cache.count(), 1);
    // Served from memory: the file's bytes are no longer needed while it is unchanged.
    const QImage second = LoadCellPicture(lib.tables.pictures[1].fileName, grid, &cache, &error);
    // The same buffer address means that the cached image itself was shared and not decoded again.
    QCOMPARE(second.constBits(), first.constBits());
    // Another cell shape must not be served the 8 x 6 picture: it gets an entry of its own, and
    // the count rises to 2.
    MosaicGrid other = grid;
    other.cellWidth = 6;
    other.cellAspect = 1.0f;
    QCOMPARE(LoadCellPicture(lib.tables.pictures[1].fileName, other, &cache, &error).size(), QSize(6, 6));
    QCOMPARE(cache.count(), 2);
}

// Taken together, the rows say that correction happens when library is set, or when booth and
// boothPicture are both set.
void TestComposition::correctionAndGrey_data() {
    QTest::addColumn<bool>("booth");
    QTest::addColumn<bool>("library");
    QTest::addColumn<bool>("boothPicture");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("corrected");
    QTest::newRow("no correction") << false << false << true << false << false;
    QTest::newRow("booth box, library picture last") << true << false << false << false << false;
    QTest::newRow("booth box, booth picture last") << true << false << true << false << true;
    QTest::newRow("library box corrects always") << false << true << false << false << true;
    QTest::newRow("force grey") << false << false << false << true << false;
}

// Two dull pictures: the automatic correction spreads their levels apart.
void TestComposition::correctionAndGrey() {
    QFETCH(bool, booth);
    QFETCH(bool, library);
    QFETCH(bool, boothPicture);
    QFETCH(bool, grey);
    QFETCH(bool, corrected);
    Library lib;
    lib.addJpeg("1.jpg", qRgb(120, 100, 90));
    lib.addJpeg("2.jpg", qRgb(140, 120, 100));
    const MosaicGrid grid = Grid3x3();
    // Odd cells show picture 1 and even cells picture 2, so cell 4 is the lighter one.
    const std::vector<int> cellPicture{0, 1, 2, 1, 2, 1, 2, 1, 2, 1};
    std::array<uint8_t, MaxCells + 1> visible{};
    visible.fill(1);
    CompositionSettings settings;
    settings.mix = MixSettings{0, 0, 0, qRgb(0, 0, 0)};
    settings.correctBooth = booth;
    settings.correctLibrary = library;
    settings.isBoothPicture = boothPicture;
    settings.forceGray = grey;
    PlacementList placements = makePlacementList();
    QImage mask;
    const QImage out = ComposeMosaic(grid, lib.tables, cellPicture, visible, QImage(), mask, placements,
                                     settings, EngineHooks{})
                           .mosaic;
    const QRgb dark = out.pixel(4, 3), light = out.pixel(12, 3); // cells 1 and 4
    // An uncorrected mosaic must still show the file's colour and a corrected one must not. The
    // grey row is let off, since losing the colour moves the pixel away as well.
    QVERIFY(Near(dark, qRgb(120, 100, 90)) != corrected || grey);
    // The reds in the files are only 20 apart, 140 against 120, so a gap above 40 can come only
    // from the correction.
    QCOMPARE(qRed(light) - qRed(dark) > 40, corrected);
    QCOMPARE(qRed(dark) == qGreen(dark) && qGreen(dark) == qBlue(dark), grey);
}

QTEST_GUILESS_MAIN(TestComposition)
#include "tst_composition.moc"
