/*
 * Composes a small screen mosaic from generated pictures, derives prints from it and checks them
 * against direct compositions, then covers size limits, the CSV cell list and a full disk.
 * initTestCase runs first and makes the library, source and mask that the composing tests read.
 * ComposeScreen supplies the placements, PlanPrint scales them to a print, and ComposePrint draws
 * that plan into a sink and returns the cells with their files. Tests that need other pictures
 * change a copy of the library, so the shared one stays as set up.
 */
#include "FileSizeLimit.h"
#include "engine/CellPicture.h"
#include "engine/JpegFixtures.h"
#include "engine/PrintComposition.h"
#include "engine/Resample.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

using namespace velmora;
using namespace velmora::test;

class TestPrintMosaic : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printMatchesDirectComposition_data();
    void printMatchesDirectComposition();
    void cellsComeFromFullPictures();
    void refusesSizesOutOfRange_data();
    void refusesSizesOutOfRange();
    void csvRoundTrips_data();
    void csvRoundTrips();
    void csvRefusesDamage_data();
    void csvRefusesDamage();
    void fullDiskLeavesNoHalfFile_data();
    void fullDiskLeavesNoHalfFile();

private:
    // Keeps the JPEG files named in library_ on disk for the whole run; they are deleted with it.
    QTemporaryDir dir_;
    std::unique_ptr<LibraryTables> library_;
    QImage source_, mask_;
};

namespace {

// Fewer pictures than the 20 cells of the grid, so pictures repeat. They are numbered from 1.
constexpr int Pictures = 7;
constexpr int ScreenCellW = 24, ScreenCellH = 18;

MosaicGrid ScreenGrid() {
    MosaicGrid g;
    g.columns = 5;
    g.rows = 4;
    g.cellWidth = ScreenCellW;
    g.cellHeight = ScreenCellH;
    // The cast comes before the division, as 24 / 18 in whole numbers would be 1 instead of 1.33.
    g.cellAspect = float(ScreenCellW) / ScreenCellH;
    g.mosaicWidth = g.columns * g.cellWidth;
    g.mosaicHeight = g.rows * g.cellHeight;
    return g;
}

// Ramps and coarse blocks: a wrong picture, crop or offset shows in its cell at any size.
QImage PatternPicture(int i, int w = 320, int h = 200) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        // Rows are fetched one at a time because QImage may pad them to a multiple of four bytes.
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // Red may pass 255 and wraps around: picture 7 has 250 at x = 0 and 260 at x = 32,
            // stored as 4. The result is the same in each run, which is all the comparisons need.
            p[0] = uchar(40 + i * 30 + x * 100 / w);
            // The parity of i swaps the two block values, so pictures with neighbouring numbers
            // have opposite green blocks: 200 in the top left corner for picture 1, 60 for picture
            // 2.
            p[1] = uchar(((x / 80 + y / 50 + i) % 2) ? 200 : 60);
            p[2] = uchar(255 - i * 25 - y * 80 / h);
        }
    }
    return img;
}

// One composed screen with the tables it was made from. Cells count from 1, so entry 0 of
// cellPicture and visible stays unused.
struct Screen {
    MosaicGrid grid = ScreenGrid();
    std::vector<int> cellPicture;
    std::array<uint8_t, MaxCells + 1> visible{};
    PlacementList placements = makePlacementList();
    QImage mosaic;
};

// Pictures by cell, some repeated; `hiddenCell` (0: none) shows the background.
std::unique_ptr<Screen> ComposeScreen(const LibraryTables& library, const QImage& source, const QImage& mask,
                                      const CompositionSettings& settings, int hiddenCell = 0) {
    auto s = std::make_unique<Screen>();
    const int cells = s->grid.cellCount();
    s->cellPicture.assign(std::size_t(cells) + 1, 0);
    for (int c = 1; c <= cells; ++c) {
        // As 3 and 7 share no factor, seven cells in a row use all seven pictures: cells 1 to 7
        // get 4, 7, 3, 6, 2, 5, 1, and cell 8 starts again with 4.
        s->cellPicture[std::size_t(c)] = 1 + (c * 3) % Pictures;
        s->visible[std::size_t(c)] = c == hiddenCell ? 0 : 1;
    }
    // ComposeMosaic works on this copy, so the caller's mask keeps its pixels.
    QImage m = mask;
    const QImage blurred = PrepareBlurredSource(source, s->grid, settings.forceGray);
    // The placements are filled along with the picture; PlanPrint reads them later.
    s->mosaic =
        ComposeMosaic(s->grid, library, s->cellPicture, s->visible, blurred, m, s->placements, settings, {})
            .mosaic;
    return s;
}

// Averages the absolute difference over all colour values, on a scale of 0 to 255. The loops
// follow the size of a, so b must be at least as large, and a must not be empty.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int i = 0; i < 3 * x.width(); ++i)
            sum += std::abs(int(x.constScanLine(r)[i]) - int(y.constScanLine(r)[i]));
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

void TestPrintMosaic::initTestCase() {
    library_ = std::make_unique<LibraryTables>();
    library_->libraryCount = Pictures;
    // Entry 0 of the picture table is left alone, in line with the numbers from 1 in cellPicture.
    for (int i = 1; i <= Pictures; ++i) {
        const QString path = dir_.filePath(QStringLiteral("p%1.jpg").arg(i));
        QVERIFY(WriteJpeg(path, PatternPicture(i)));
        library_->pictures[std::size_t(i)].fileName = path;
    }
    source_ = QImage(150, 100, QImage::Format_RGB888);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x)
            source_.setPixelColor(x, y, QColor::fromHsv((x * 2) % 360, 160, 80 + y));
    // Left third cut out, a soft edge, the rest opaque.
    mask_ = QImage(150, 100, QImage::Format_RGB888);
    for (int x = 0; x < 150; ++x) {
        // Black up to x = 40, then a ramp from 25 at x = 41 to 250 at x = 50, and white from x =
        // 51, where 275 is clamped to 255.
        const int v = std::clamp((x - 40) * 25, 0, 255);
        for (int y = 0; y < 100; ++y)
            mask_.setPixelColor(x, y, QColor(v, v, v));
    }
}

// The print equals the screen's own composition run at the print's grid: same pictures in the
// same cells, the same finishing, over the whole picture and across band seams.
void TestPrintMosaic::printMatchesDirectComposition_data() {
    QTest::addColumn<int>("original");
    QTest::addColumn<int>("colorize");
    QTest::addColumn<int>("transparency");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<bool>("correct");
    QTest::addColumn<int>("hiddenCell");
    QTest::addColumn<bool>("missingFile");
    QTest::newRow("plain") << 0 << 0 << 0 << false << false << 0 << false;
    QTest::newRow("blend and colourise") << 20 << 40 << 0 << false << false << 0 << false;
    QTest::newRow("cut out, hidden cell") << 15 << 15 << 1 << false << false << 6 << false;
    QTest::newRow("grey, corrected") << 10 << 0 << 0 << true << true << 0 << false;
    QTest::newRow("corrected, cut out, hidden") << 20 << 0 << 2 << false << true << 11 << false;
    QTest::newRow("missing file shows previous") << 0 << 0 << 0 << false << false << 0 << true;
}

void TestPrintMosaic::printMatchesDirectComposition() {
    QFETCH(int, original);
    QFETCH(int, colorize);
    QFETCH(int, transparency);
    QFETCH(bool, gray);
    QFETCH(bool, correct);
    QFETCH(int, hiddenCell);
    QFETCH(bool, missingFile);
    CompositionSettings settings;
    settings.mix = {original, colorize, transparency, qRgb(10, 120, 200)};
    settings.forceGray = gray;
    settings.correctLibrary = correct;

    LibraryTables library = *library_;
    // This has to come before ComposeScreen, since the placements take their file names from the
    // library and the print knows its files through them.
    if (missingFile) library.pictures[3].fileName = dir_.filePath(QStringLiteral("gone.jpg"));
    const auto screen = ComposeScreen(library, source_, mask_, settings, hiddenCell);

    const PrintPlan plan = PlanPrint(screen->grid, screen->placements, 5 * 61 + 3);
    QCOMPARE(plan.grid.cellWidth, 61);  // whole pixels: the print comes out 3 pixels narrower
    QCOMPARE(plan.grid.cellHeight, 46); // 61 x 18 / 24 = 45.75
    ImageBandSink sink;
    qint64 lastDone = 0, total = 0;
    // One cell row per band, so every seam between cell rows is a seam between bands.
    const PrintResult printed = ComposePrint(
        plan, {BlurSourcePicture(source_, gray), mask_}, settings, sink,
        [&](qint64 done, qint64 all) {
            lastDone = done;
            total = all;
            return true;
        },
        1);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    // Five columns of 61 and four rows of 46.
    QCOMPARE(sink.picture.size(), QSize(305, 184));
    QCOMPARE(lastDone, total);

    // A second list keeps the screen's placements intact, which the cell checks below still need.
    PlacementList direct = makePlacementList();
    QImage mask = mask_;
    const QImage expected =
        ComposeMosaic(plan.grid, library, screen->cellPicture, screen->visible,
                      PrepareBlurredSource(source_, plan.grid, gray), mask, direct, settings, {})
            .mosaic;
    // The match has to be exact to the pixel. Both pictures are saved before QFAIL, which leaves
    // the function.
    if (sink.picture != expected) {
        sink.picture.save(QDir::temp().filePath("print-actual.png"));
        expected.save(QDir::temp().filePath("print-expected.png"));
        QFAIL("the print differs from the direct composition (pictures in the temporary folder)");
    }

    // Each cell lists the picture it shows: the placement's, or for a missing file the one
    // drawn before it, as the screen shows it.
    QCOMPARE(printed.cells.size(), std::size_t(screen->grid.cellCount()));
    // The printed cells count from 0 and the placements from 1, hence k + 1.
    for (std::size_t k = 0; k < printed.cells.size(); ++k) {
        const PrintCell& c = printed.cells[k];
        const TPlaced& p = screen->placements[k + 1];
        QCOMPARE(c.column, p.column);
        QCOMPARE(c.row, p.row);
        QCOMPARE(c.hidden, p.hidden);
        QCOMPARE(c.rect, QRect(p.column * 61, p.row * 46, 61, 46));
        const int picture = screen->cellPicture[std::size_t(p.cell)];
        // Picture 3 gives way to picture 2, the next lower number, not to the picture of the cell
        // before: cell 3 asks for picture 3 while cell 2 holds picture 7.
        const int shownPicture = missingFile && picture == 3 ? 2 : picture;
        if (!c.hidden) QCOMPARE(c.fileName, library_->pictures[std::size_t(shownPicture)].fileName);
        // The same picture at the screen's size: its cell shrunk back looks like the screen cell
        // (two scalings apart: under 10 levels; another picture is 40 or more away).
        if (!correct && !c.hidden) {
            const QImage printCell = sink.picture.copy(c.rect);
            const QImage screenCell =
                screen->mosaic.copy(p.column * ScreenCellW, p.row * ScreenCellH, ScreenCellW, ScreenCellH);
            // The print cell is brought from 61 x 46 down to the screen's 24 x 18, because
            // MeanDifference needs equal sizes.
            const double d =
                MeanDifference(ResizePicture(printCell, ScreenCellW, ScreenCellH, BoxFilter), screenCell);
            QVERIFY2(d < 10,
                     qPrintable(
                         QStringLiteral("cell %1, %2: mean difference %3").arg(c.column).arg(c.row).arg(d)));
        }
    }
}

// A few cells made straight from the full-size file (no scaled decoding, no bands, no cache)
// match the print within 2 levels on average: what differs is only the decoder's scaling.
void TestPrintMosaic::cellsComeFromFullPictures() {
    CompositionSettings settings;
    settings.mix = {20, 30, 1, qRgb(0, 0, 0)};
    const auto screen = ComposeScreen(*library_, source_, mask_, settings);
    const PrintPlan plan = PlanPrint(screen->grid, screen->placements, 5 * 70);
    ImageBandSink sink;
    const PrintResult printed =
        ComposePrint(plan, {BlurSourcePicture(source_, false), mask_}, settings, sink);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QImage blurred = PrepareBlurredSource(source_, plan.grid, false);
    // The mask is brought to the print's size first, so that a cell's offsets mean the same place
    // in the mask, the blurred source and the print.
    const QImage mask = FitMaskToMosaic(mask_, plan.width(), plan.height());
    // Positions in printed.cells, counted from 0; 0 and 19 are the first and last of the 20 cells.
    for (std::size_t k : {0, 7, 13, 19}) {
        const PrintCell& c = printed.cells[k];
        QImage direct =
            CellPictureFromDecoded(QImage(c.fileName).convertToFormat(QImage::Format_RGB888),
                                   plan.grid.cellWidth, plan.grid.cellHeight, plan.grid.cellAspect);
        // Blends into direct in place. The cell's left and top corner select the part of the
        // source and mask that lies under it.
        ComposeTile(direct, c.rect.x(), c.rect.y(), blurred, mask, settings.mix);
        const double d = MeanDifference(direct, sink.picture.copy(c.rect));
        QVERIFY2(d <= 2.0, qPrintable(QStringLiteral("cell %1: mean difference %2").arg(k).arg(d)));
    }
}

void TestPrintMosaic::refusesSizesOutOfRange_data() {
    QTest::addColumn<int>("printWidth");
    QTest::addColumn<bool>("accepted");
    // Four pixels for five columns leave less than one pixel each.
    QTest::newRow("narrower than a pixel per column") << 4 << false;
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("one pixel per column") << 5 << true;
    // The grid is wider than high, 120 x 72 on the screen, so the width is the side that meets the
    // limit. The row after it adds 5, a whole pixel per column, so rounding down to whole cells
    // cannot bring it back within the limit.
    QTest::newRow("long side exactly the limit") << MaxPrintSide << true;
    QTest::newRow("past the limit") << MaxPrintSide + 5 << false;
}

void TestPrintMosaic::refusesSizesOutOfRange() {
    QFETCH(int, printWidth);
    QFETCH(bool, accepted);
    // An unfilled list is enough, as only the size is under test.
    PlacementList placements = makePlacementList();
    bool threw = false;
    // Only std::runtime_error counts as a refusal; another type would escape and fail the test.
    try {
        PlanPrint(ScreenGrid(), placements, printWidth);
    } catch (const std::runtime_error&) {
        threw = true;
    }
    QCOMPARE(!threw, accepted);
}

void TestPrintMosaic::csvRoundTrips_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("plain") << "/photos/guest 1.jpg" << false;
    QTest::newRow("comma and quote") << "/photos/Smith, \"Jo\".jpg" << false;
    QTest::newRow("line break") << "/photos/two\nlines.jpg" << false;
    QTest::newRow("not ASCII") << QStringLiteral("/photos/Grüße 写真.jpg") << false;
    QTest::newRow("hidden cell") << "" << true;
}

void TestPrintMosaic::csvRoundTrips() {
    QFETCH(QString, file);
    QFETCH(bool, hidden);
    // The second cell shows that reading goes on at the right place after a difficult name, such
    // as one whose line break must not end the record.
    const std::vector<PrintCell> cells{{3, 7, QRect(180, 322, 60, 46), file, hidden},
                                       {0, 0, QRect(0, 0, 60, 46), "/a.jpg", false}};
    const QString path = dir_.filePath("cells.csv");
    QString error;
    QVERIFY2(WriteCellsCsv(path, cells, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    std::vector<PrintCell> read;
    QVERIFY2(ParseCellsCsv(f.readAll(), &read, &error), qPrintable(error));
    QCOMPARE(read.size(), cells.size());
    // Compares whole cells. The heading has no column for hidden, so the flag has to be recovered
    // from the other fields.
    QCOMPARE(read[0], cells[0]);
    QCOMPARE(read[1], cells[1]);
}

void TestPrintMosaic::csvRefusesDamage_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other heading") << QByteArray("a,b,c\r\n");
    // Three fields where the heading announces seven.
    QTest::newRow("short line") << QByteArray("column,row,left,top,width,height,file\r\n1,2,3\r\n");
    QTest::newRow("not a number") << QByteArray(
        "column,row,left,top,width,height,file\r\n1,x,0,0,1,1,\"a\"\r\n");
    // Without the closing quote, the field runs on to the end of the data.
    QTest::newRow("open quote") << QByteArray("column,row,left,top,width,height,file\r\n1,1,0,0,1,1,\"a\r\n");
}

void TestPrintMosaic::csvRefusesDamage() {
    QFETCH(QByteArray, csv);
    std::vector<PrintCell> cells;
    QString error;
    QVERIFY(!ParseCellsCsv(csv, &cells, &error));
    // A refusal has to come with an explanation, not just a false result.
    QVERIFY(!error.isEmpty());
}

void TestPrintMosaic::fullDiskLeavesNoHalfFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << "poster.jpg";
    QTest::newRow("PNG") << "poster.png";
    QTest::newRow("cell list") << "cells.csv";
}

// A 1 MB disk: a tmpfs where the test may mount one, else a file-size limit of 1 MB.
void TestPrintMosaic::fullDiskLeavesNoHalfFile() {
    QFETCH(QString, name);
    QTemporaryDir base;
    const QString folder = base.filePath("full");
    QVERIFY(QDir().mkpath(folder));
    // Mounting needs privileges the test may not have; any result but 0, including a missing mount
    // program, leads to the size limit instead.
    const bool mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", folder}) == 0;
    // Declared after base and before the files opened below, so those are closed first, then the
    // disk is unmounted, and only then is the folder removed.
    auto unmount = qScopeGuard([&] {
        if (mounted) QProcess::execute("umount", {folder});
    });
    std::unique_ptr<FileSizeLimit> limit;
    if (!mounted) limit = std::make_unique<FileSizeLimit>(1 << 20);
    QVERIFY(mounted || limit->active());

    // An earlier file of that name keeps its bytes.
    const QString path = QDir(folder).filePath(name);
    // Written while there is still room, so the failing write has something to preserve.
    QVERIFY(WriteBytes(path, "earlier"));

    // Noise does not compress: about 6 MB of pixels in either format.
    const auto screen = ComposeScreen(*library_, source_, mask_, {});
    // The noise pictures lie outside the small disk, so they do not use up its space.
    QTemporaryDir noiseDir;
    LibraryTables noisy = *library_;
    for (int i = 1; i <= Pictures; ++i) {
        QImage n(800, 500, QImage::Format_RGB888);
        // The largest sum is about 71 million, well within an int, and the remainder of at most
        // 250 fits a byte.
        for (int y = 0; y < n.height(); ++y)
            for (int x = 0; x < 3 * n.width(); ++x)
                n.scanLine(y)[x] = uchar((x * 7919 + y * 104729 + i * 31) % 251);
        noisy.pictures[std::size_t(i)].fileName = noiseDir.filePath(QStringLiteral("n%1.jpg").arg(i));
        QVERIFY(WriteJpeg(noisy.pictures[std::size_t(i)].fileName, n, 100));
    }
    PlacementList placements = screen->placements;
    // The screen was composed with the pattern pictures; each placement is now pointed at the
    // noise picture of the same number. That number is looked up through the placement's cell,
    // since k need not be the cell number.
    for (int k = 1; k <= screen->grid.cellCount(); ++k)
        placements[std::size_t(k)].fileName =
            noisy.pictures[std::size_t(screen->cellPicture[std::size_t(placements[std::size_t(k)].cell)])]
                .fileName;
    // Cells become 320 x 240, which makes the print 1600 x 960.
    const PrintPlan plan = PlanPrint(screen->grid, placements, 1600);

    QString error;
    if (name.endsWith(".csv")) {
        // A line of 27 bytes is enough for 40000 of them to pass 1 MB, and six numbers with a
        // quoted path take more.
        std::vector<PrintCell> many(40000, plan.cells.front());
        QVERIFY(!WriteCellsCsv(path, many, &error));
    } else {
        auto sink = OpenPictureBandFile(path, 100);
        QVERIFY(sink);
        // ComposePrint gets no source picture here, so the shares that would draw on one are set
        // to zero.
        CompositionSettings unmixed;
        unmixed.mix.original = unmixed.mix.colorize = 0;
        const PrintResult r = ComposePrint(plan, {}, unmixed, *sink, {}, 1);
        // The sink is destroyed at the end of this block, so the checks below see the folder as it
        // is left for good.
        QVERIFY(!r.ok);
        error = r.error;
    }
    QVERIFY2(error.contains("disk full"), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier"));
    // Hidden files are included so that a partial file under a dot name would be noticed as well.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

QTEST_GUILESS_MAIN(TestPrintMosaic)
#include "tst_printmosaic.moc"
