/*
 * Checks the frames drawn around mosaic cells, both the built-in ones and those read from a photo
 * with a transparent inside. A frame picture is cut into nine parts: BuildCellFrame copies the
 * corners unscaled to the tile's corners, stretches the edges between them and leaves the centre
 * white. ReadPhotoFrame finds the border width of a photo frame or reports a problem, and its
 * result is passed on to BuildCellFrame. The block helpers compare raw RGB888 bytes, so pictures
 * have to be in that format before they are compared.
 */
#include "engine/Frames.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace velmora;

namespace {

// Expects RGB888. A coloured pixel gives -1, which equals no grey level, so comparisons with a
// grey fail on it too.
int GreyAt(const QImage& img, int x, int y) {
    const uchar* p = img.constScanLine(y) + 3 * x;
    return (p[0] == p[1] && p[1] == p[2]) ? p[0] : -1;
}

// Compares row by row because scan lines may end in padding bytes, which must not count. Both
// images have to be RGB888 and hold the whole block, as nothing here checks the bounds.
bool SameBlock(const QImage& a, QPoint atA, const QImage& b, QPoint atB, QSize size) {
    for (int y = 0; y < size.height(); ++y)
        if (memcmp(a.constScanLine(atA.y() + y) + 3 * atA.x(), b.constScanLine(atB.y() + y) + 3 * atB.x(),
                   size_t(3 * size.width())) != 0)
            return false;
    return true;
}

// bottom() and right() of a QRect are the last row and column inside it, hence the <= in both
// loops.
bool AllWhite(const QImage& img, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (GreyAt(img, x, y) != 255) return false;
    return true;
}

// A photo frame of size w x h: an opaque coloured border and a fully transparent rectangle
// from (inside, inside) to the mirrored point; the inside's colour is kept as a marker.
QImage PhotoFramePicture(int w, int h, int inside) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        // ARGB32 stores colour and alpha independently, so the green of the transparent pixels
        // survives; a premultiplied format would turn it to black.
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // For 400 pixels and inside 60 the hole covers columns 60 to 339. An inside equal to
            // the width gives no hole at all, which the tests of faulty frames use.
            const bool hole = x >= inside && x < w - inside && y >= inside && y < h - inside;
            // The border colour changes with each column and row, so a block copied from a shifted
            // place does not compare equal.
            row[x] = hole ? qRgba(0, 255, 0, 0) : qRgba((x * 7) % 256, (y * 5) % 256, 90, 255);
        }
    }
    return img;
}

} // namespace

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void builtInPictures_data();
    void builtInPictures();
    void thinFrameRings();
    void bevelIsLitFromAbove_data();
    void bevelIsLitFromAbove();
    void cellFrameBorders_data();
    void cellFrameBorders();
    void builtInStripsStretch();
    void photoFrameNineSlice();
    void photoFrameProblems_data();
    void photoFrameProblems();
    void unusablePhotoFrameGivesNoFrame();
    void nonSquarePhotoFrameCutsOnItsWidth();
    void canvasNarrowerThanTwoBorders();
    void writesFramesForLooking();
};

// The picture is three borders wide and high, and whiteFrom is smaller than the border, so the
// cuts at one and two borders fall within the white.
void TestFrames::builtInPictures_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("whiteFrom"); // 0: a flat 250 picture
    QTest::newRow("fragile") << 1 << 16 << 15;
    QTest::newRow("normal") << 2 << 20 << 18;
    QTest::newRow("robust") << 3 << 24 << 21;
    QTest::newRow("simple") << 4 << 8 << 5;
    QTest::newRow("simple white") << 5 << 4 << 0;
    QTest::newRow("normal white") << 6 << 9 << 0;
    QTest::newRow("firm white") << 7 << 12 << 0;
}

void TestFrames::builtInPictures() {
    QFETCH(int, item);
    QFETCH(int, border);
    QFETCH(int, whiteFrom);
    QCOMPARE(BuiltInFrameBorder(item), border);
    const QImage mask = BuiltInFramePicture(item);
    const int size = 3 * border;
    QCOMPARE(mask.size(), QSize(size, size));
    QCOMPARE(mask.format(), QImage::Format_RGB888);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            QVERIFY2(GreyAt(mask, x, y) >= 0, "every pixel is grey");
    // The white frames hold no white inside of their own; their 255 centre appears only once a
    // cell frame is built.
    if (whiteFrom == 0) {
        QCOMPARE(GreyAt(mask, 0, 0), 250);
        QCOMPARE(GreyAt(mask, size / 2, size / 2), 250);
        return;
    }
    // The white inside starts exactly whiteFrom pixels in, on all four sides.
    const int mid = size / 2;
    // Each pair holds the last frame pixel and the first white one on a side. For a size of 24 and
    // whiteFrom 5 the white covers 5 to 18, so the pairs are 4 and 5 on the near sides, 19 and 18
    // on the far ones.
    for (const auto& [outer, inner] :
         {std::pair{QPoint(mid, whiteFrom - 1), QPoint(mid, whiteFrom)},
          std::pair{QPoint(whiteFrom - 1, mid), QPoint(whiteFrom, mid)},
          std::pair{QPoint(size - whiteFrom, mid), QPoint(size - 1 - whiteFrom, mid)},
          std::pair{QPoint(mid, size - whiteFrom), QPoint(mid, size - 1 - whiteFrom)}}) {
        QVERIFY(GreyAt(mask, outer.x(), outer.y()) < 255);
        QCOMPARE(GreyAt(mask, inner.x(), inner.y()), 255);
    }
    // A QRect made from two points includes both of them.
    QVERIFY(AllWhite(
        mask, QRect(QPoint(whiteFrom, whiteFrom), QPoint(size - 1 - whiteFrom, size - 1 - whiteFrom))));
}

// The picture is 24 pixels wide, so index 12 runs through the middle of an edge, clear of the
// rounded corners. The five greys before the first 255 agree with the 5 given for this frame's
// white inside.
void TestFrames::thinFrameRings() {
    const QImage mask = BuiltInFramePicture(4);
    QList<int> fromTop, fromRight;
    for (int i = 0; i < 7; ++i) {
        fromTop << GreyAt(mask, 12, i);
        fromRight << GreyAt(mask, 23 - i, 12);
    }
    const QList<int> rings = {88, 82, 70, 126, 217, 255, 255};
    QCOMPARE(fromTop, rings);
    QCOMPARE(fromRight, rings);
    // Rounded: the very corner is lighter than the edge beside it, and the rings bend.
    QVERIFY(GreyAt(mask, 0, 0) > 200);
    QVERIFY(GreyAt(mask, 1, 1) > GreyAt(mask, 12, 0) + 40);
}

void TestFrames::bevelIsLitFromAbove_data() {
    QTest::addColumn<int>("item");
    QTest::newRow("fragile") << 1;
    QTest::newRow("normal") << 2;
    QTest::newRow("robust") << 3;
}

// Walks in from the middle of each edge: the bevel's greys, then a bright rim, then white.
void TestFrames::bevelIsLitFromAbove() {
    QFETCH(int, item);
    const QImage mask = BuiltInFramePicture(item);
    const int s = mask.width(), mid = s / 2;
    // The four arrays share one order: top, left, right, bottom.
    const QPoint starts[4] = {{mid, 0}, {0, mid}, {s - 1, mid}, {mid, s - 1}};
    const QPoint steps[4] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
    // The lit sides, top and left, keep one grey across the bevel. The shaded ones brighten
    // inwards, from 50 to 100 on the right and from 30 to 100 at the bottom.
    const int outer[4] = {200, 160, 50, 30}, inner[4] = {200, 160, 100, 100};
    for (int side = 0; side < 4; ++side) {
        QList<int> bevel, rim;
        // The loop has no bound of its own and ends at the first 255, which the white middle
        // supplies.
        for (QPoint p = starts[side];; p += steps[side]) {
            const int v = GreyAt(mask, p.x(), p.y());
            // Below that, 225 separates the two zones: darker greys belong to the bevel, lighter
            // ones to the rim.
            if (v == 255) break;
            (v < 225 ? bevel : rim) << v;
            QVERIFY2(rim.isEmpty() || v >= 225, "the rim lies between the bevel and the white");
        }
        QVERIFY(bevel.size() >= 10);
        QVERIFY2(qAbs(bevel.first() - outer[side]) <= 10, qPrintable(QString::number(bevel.first())));
        QVERIFY2(qAbs(bevel.last() - inner[side]) <= 10, qPrintable(QString::number(bevel.last())));
        // Equal neighbours pass, which the lit sides need as their grey hardly changes.
        QVERIFY(std::is_sorted(bevel.begin(), bevel.end())); // darker towards the outside
        QVERIFY(rim.size() >= 3);
        QVERIFY(rim.first() >= 228 && rim.last() <= 252);
    }
}

void TestFrames::cellFrameBorders_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<int>("border");
    QTest::newRow("no mask: white, no border") << 0 << QSize(300, 200) << 0;
    // An empty tile gives border 0 and a null picture, although this frame's own border is 12.
    QTest::newRow("no mosaic yet") << 7 << QSize(0, 0) << 0;
    QTest::newRow("firm white 300 x 200") << 7 << QSize(300, 200) << 12;
    QTest::newRow("simple white, odd size") << 5 << QSize(31, 17) << 4;
    QTest::newRow("normal white") << 6 << QSize(100, 150) << 9;
}

// The white frames are flat, so the whole picture is known: 250 in the border, 255 inside.
void TestFrames::cellFrameBorders() {
    QFETCH(int, item);
    QFETCH(QSize, tile);
    QFETCH(int, border);
    const CellFrame frame = BuildCellFrame(item, tile);
    QCOMPARE(frame.frameBorder, border);
    if (tile.isEmpty()) {
        QVERIFY(frame.frameBitmap.isNull());
        return;
    }
    QCOMPARE(frame.frameBitmap.size(), tile);
    QCOMPARE(frame.frameBitmap.format(), QImage::Format_RGB888);
    // With border 0 this is the whole tile, so the row without a mask expects pure white.
    const QRect centre(border, border, tile.width() - 2 * border, tile.height() - 2 * border);
    // Counts the wrong pixels and compares once, so a failure reports how many there are.
    int wrong = 0;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            wrong += GreyAt(frame.frameBitmap, x, y) != (centre.contains(x, y) ? 255 : 250);
    QCOMPARE(wrong, 0);
}

void TestFrames::builtInStripsStretch() {
    for (int item : {1, 2, 3, 4}) {
        const QImage mask = BuiltInFramePicture(item);
        // The mask is three borders wide, so its far corners start at s - c, which is 2 * c.
        const int c = BuiltInFrameBorder(item), s = 3 * c;
        // Neither side is a multiple of a border, so the strips are stretched by uneven factors.
        const QSize tile(333, 251);
        const QImage f = BuildCellFrame(item, tile).frameBitmap;
        const int W = tile.width(), H = tile.height();
        QVERIFY(SameBlock(f, {0, 0}, mask, {0, 0}, {c, c}));
        QVERIFY(SameBlock(f, {W - c, 0}, mask, {s - c, 0}, {c, c}));
        QVERIFY(SameBlock(f, {0, H - c}, mask, {0, s - c}, {c, c}));
        QVERIFY(SameBlock(f, {W - c, H - c}, mask, {s - c, s - c}, {c, c}));
        // The edges of the built-in pictures are uniform along their length, so every stretched
        // column (row) equals the source's first middle column (row).
        for (int x = c; x < W - c; x += 7) {
            QVERIFY(SameBlock(f, {x, 0}, mask, {c, 0}, {1, c}));
            QVERIFY(SameBlock(f, {x, H - c}, mask, {c, s - c}, {1, c}));
        }
        for (int y = c; y < H - c; y += 7) {
            QVERIFY(SameBlock(f, {0, y}, mask, {0, c}, {c, 1}));
            QVERIFY(SameBlock(f, {W - c, y}, mask, {s - c, c}, {c, 1}));
        }
        QVERIFY(AllWhite(f, QRect(c, c, W - 2 * c, H - 2 * c)));
    }
}

// Follows one photo frame from reading to the finished tile, on a tile whose shape differs from
// the photo's.
void TestFrames::photoFrameNineSlice() {
    // 400 x 400 with the transparent inside from x = 60: the cut is at 61.
    const QImage png = PhotoFramePicture(400, 400, 60);
    const PhotoFrame photo = ReadPhotoFrame(png);
    QVERIFY(photo.usable());
    QVERIFY(photo.square());
    QCOMPARE(photo.border, 61);
    const QSize tile(500, 300);
    const CellFrame frame = BuildCellFrame(PhotoFrameItem, tile, photo);
    QCOMPARE(frame.frameBorder, 61);
    QCOMPARE(frame.problem, PhotoFrameProblem::None);
    const QImage& f = frame.frameBitmap;
    const QImage colour = png.convertToFormat(QImage::Format_RGB888);
    // The colour part is taken as it is, the transparent pixel's colour included.
    QCOMPARE(QColor(photo.picture.pixel(60, 60)), QColor(0, 255, 0));
    // The corners keep their size: the far ones go to 500 - 61 = 439 and 300 - 61 = 239, and come
    // from 400 - 61 = 339 in the photo.
    QVERIFY(SameBlock(f, {0, 0}, photo.picture, {0, 0}, {61, 61}));
    QVERIFY(SameBlock(f, {439, 0}, photo.picture, {339, 0}, {61, 61}));
    QVERIFY(SameBlock(f, {0, 239}, photo.picture, {0, 339}, {61, 61}));
    QVERIFY(SameBlock(f, {439, 239}, photo.picture, {339, 339}, {61, 61}));
    QVERIFY(SameBlock(f, {0, 0}, colour, {0, 0}, {60, 60}));
    // The inside is painted white and not copied; otherwise the green kept in the transparent
    // pixels would show.
    QVERIFY(AllWhite(f, QRect(61, 61, 500 - 122, 300 - 122)));
    // Strips come from the source's middle: first and last stretched columns of the top strip.
    QVERIFY(SameBlock(f, {61, 0}, photo.picture, {61, 0}, {1, 61}));
    // The strip's source is columns 61 to 338, so the last stretched column, 438, has to show
    // column 338.
    QVERIFY(SameBlock(f, {438, 0}, photo.picture, {338, 0}, {1, 61}));
}

// The border is the column of the leftmost fully transparent pixel plus one, and stays 0 when
// there is a problem.
void TestFrames::photoFrameProblems_data() {
    QTest::addColumn<QImage>("png");
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("border");
    QImage opaque = PhotoFramePicture(90, 90, 30);
    opaque.fill(qRgba(20, 30, 40, 255));
    QImage onlyRight = PhotoFramePicture(90, 90, 90); // no hole
    // Column 60 is past the middle of 90, where a border would take more than half of the width.
    onlyRight.setPixel(60, 40, qRgba(0, 0, 0, 0));
    QImage almostTransparent = PhotoFramePicture(90, 90, 90);
    almostTransparent.setPixel(10, 40, qRgba(0, 0, 0, 1)); // alpha 1 is not fully transparent
    QImage leftEdge = PhotoFramePicture(90, 90, 90);
    // Column 0 in the very last row gives the smallest border, 1, and is found only if the search
    // covers all rows.
    leftEdge.setPixel(0, 89, qRgba(0, 0, 0, 0));
    QTest::newRow("unreadable") << QImage() << int(PhotoFrameProblem::Unreadable) << 0;
    QTest::newRow("no alpha channel") << PhotoFramePicture(90, 90, 30).convertToFormat(QImage::Format_RGB32)
                                      << int(PhotoFrameProblem::NoTransparentInside) << 0;
    QTest::newRow("alpha, no transparent pixel")
        << opaque << int(PhotoFrameProblem::NoTransparentInside) << 0;
    QTest::newRow("alpha 1 is not transparent")
        << almostTransparent << int(PhotoFrameProblem::NoTransparentInside) << 0;
    QTest::newRow("first transparent pixel past the middle")
        << onlyRight << int(PhotoFrameProblem::NoTransparentInside) << 0;
    QTest::newRow("leftmost in the last row counts") << leftEdge << int(PhotoFrameProblem::None) << 1;
    // Premultiplying turns the hole's green to black, but only the alpha decides, so the border is
    // still 20 + 1.
    QTest::newRow("premultiplied input")
        << PhotoFramePicture(90, 90, 20).convertToFormat(QImage::Format_ARGB32_Premultiplied)
        << int(PhotoFrameProblem::None) << 21;
}

void TestFrames::photoFrameProblems() {
    QFETCH(QImage, png);
    QFETCH(int, problem);
    QFETCH(int, border);
    const PhotoFrame photo = ReadPhotoFrame(png);
    // The problem travels through the data table as an int, so the enum needs no registration as a
    // meta type.
    QCOMPARE(int(photo.problem), problem);
    QCOMPARE(photo.border, border);
}

// A photo that cannot serve as a frame must still give a usable picture: white all over, border 0,
// with the reason passed along.
void TestFrames::unusablePhotoFrameGivesNoFrame() {
    QImage opaque(90, 90, QImage::Format_ARGB32);
    opaque.fill(qRgba(20, 30, 40, 255));
    const CellFrame frame = BuildCellFrame(PhotoFrameItem, {120, 80}, ReadPhotoFrame(opaque));
    QCOMPARE(frame.frameBorder, 0);
    QCOMPARE(frame.problem, PhotoFrameProblem::NoTransparentInside);
    QVERIFY(AllWhite(frame.frameBitmap, QRect(0, 0, 120, 80)));

    // A new temporary folder is empty, so the file is certain to be missing.
    QTemporaryDir dir;
    const CellFrame missing =
        BuildCellFrame(PhotoFrameItem, {120, 80}, LoadPhotoFrame(dir.filePath(QStringLiteral("none.png"))));
    QCOMPARE(missing.problem, PhotoFrameProblem::Unreadable);
    QCOMPARE(missing.frameBorder, 0);
}

// Not square: the cut points are c and width - c both ways. A wide frame has no rows there,
// which leave the canvas white; a tall one gives its rows at width - c, not its bottom.
void TestFrames::nonSquarePhotoFrameCutsOnItsWidth() {
    // The border is 21, so the far cut is at 200 - 21 = 179 in both directions, below the last of
    // the 150 rows.
    const PhotoFrame wide = ReadPhotoFrame(PhotoFramePicture(200, 150, 20));
    QVERIFY(wide.usable());
    QVERIFY(!wide.square());
    const QImage w = BuildCellFrame(PhotoFrameItem, {300, 300}, wide).frameBitmap;
    // The top corners are not affected, as rows 0 to 20 exist.
    QVERIFY(SameBlock(w, {0, 0}, wide.picture, {0, 0}, {21, 21}));
    QVERIFY(AllWhite(w, QRect(0, 279, 21, 21))); // source rows 179..199 do not exist

    const PhotoFrame tall = ReadPhotoFrame(PhotoFramePicture(150, 200, 20));
    QVERIFY(tall.usable());
    const QImage t = BuildCellFrame(PhotoFrameItem, {300, 300}, tall).frameBitmap;
    // The far cut is 150 - 21 = 129, so the tile's bottom corner shows photo rows 129 to 149 and
    // not the last rows of the 200.
    QVERIFY(SameBlock(t, {0, 279}, tall.picture, {0, 129}, {21, 21}));
}

// Tiles smaller than two borders: the corners overlap, the far ones drawn last; nothing is
// written or read out of bounds (the sanitizer build checks the latter).
void TestFrames::canvasNarrowerThanTwoBorders() {
    const QImage mask = BuiltInFramePicture(1);
    // The far corners start at 20 - 16 = 4 across and 10 - 16 = -6 down. Six of their rows are cut
    // off above the tile, and since the far corners start at row 32 of the mask, the first visible
    // row is 38.
    const CellFrame frame = BuildCellFrame(1, {20, 10}, {});
    QCOMPARE(frame.frameBorder, 16);
    // Every row is in the far (bottom) corner: canvas rows 0..9 are source rows 38..47.
    QVERIFY(SameBlock(frame.frameBitmap, {4, 0}, mask, {32, 38}, {16, 10}));
    // The four columns left of the far corner still show the bottom left corner, which was drawn
    // over the top left one.
    QVERIFY(SameBlock(frame.frameBitmap, {0, 0}, mask, {0, 38}, {4, 10}));
    // A single pixel against a border of 24 is the extreme case; only the size matters here.
    const CellFrame one = BuildCellFrame(3, {1, 1}, {});
    QCOMPARE(one.frameBitmap.size(), QSize(1, 1));
}

// Keeps a picture of every frame, framed around a photo-like fill, for a person to look at.
void TestFrames::writesFramesForLooking() {
    const QString out = qEnvironmentVariable("VELMORA_FRAME_PNGS");
    // QSKIP leaves the test here, so an ordinary run writes no files.
    if (out.isEmpty()) QSKIP("set VELMORA_FRAME_PNGS to a folder to write the frames");
    QImage photo = PhotoFramePicture(400, 400, 60);
    {
        // The block ends this painter before the photo is read.
        QPainter p(&photo); // a rounded gold-ish photo frame
        // Source mode replaces pixels instead of blending them. With the default mode the
        // transparent brush below would change nothing and the photo would have no hole.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(photo.rect(), QColor(120, 90, 40));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 170, 90));
        p.drawRoundedRect(QRectF(12, 12, 376, 376), 30, 30);
        p.setBrush(Qt::transparent);
        p.drawRect(60, 60, 280, 280);
    }
    for (int item = 1; item <= PhotoFrameItem; ++item) {
        const CellFrame f = BuildCellFrame(item, {360, 270}, ReadPhotoFrame(photo));
        QImage shot = f.frameBitmap;
        QPainter p(&shot);
        const int b = f.frameBorder;
        QLinearGradient g(0, 0, 360, 270);
        g.setColorAt(0, QColor(40, 110, 170));
        g.setColorAt(1, QColor(230, 150, 60));
        // Fills the space within the border, standing in for the cell's picture.
        p.fillRect(QRect(b, b, 360 - 2 * b - 1, 270 - 2 * b - 1), g);
        // The painter has to finish before the image it paints on is saved.
        p.end();
        QVERIFY(shot.save(QStringLiteral("%1/frame%2.png").arg(out).arg(item)));
        // An item without a built-in picture has no mask to write, so a null picture passes and
        // the save is not tried.
        QVERIFY(BuiltInFramePicture(item).isNull() ||
                BuiltInFramePicture(item).scaled(144, 144).save(
                    QStringLiteral("%1/mask%2.png").arg(out).arg(item)));
    }
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
