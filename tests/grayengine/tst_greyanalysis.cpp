/*
 * Tests the grey analysis that predicts how well a picture library can reproduce a source.
 * AnalyseGreyLevels reduces the source to one grey per cell, scales the library's histogram to the
 * number of cells, and gives each cell a library grey; block refinement then reorders neighbouring
 * greys to suit the cells. The result carries the pictures of these stages, the histograms and a
 * quality in percent, which the drawing and bitmap functions take as input. Most sources here are
 * built with one pixel per cell, so expected greys can be read straight from the formulas that
 * paint them.
 */
#include "engine/RandomGenerator.h"
#include "grayengine/GreyAnalysis.h"
#include "grayengine/GreyBitmaps.h"
#include "grayengine/GreyDrawing.h"
#include "grayengine/GreyHistograms.h"
#include "grayengine/GreyMatching.h"
#include "grayengine/GreyRefinement.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// A picture of greys, one pixel per cell; the analysis at its own size keeps every cell's grey.
QImage Greys(int columns, int rows, const std::function<int(int x, int y)>& grey) {
    QImage img(columns, rows, QImage::Format_RGB888);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int g = grey(x, y);
            img.setPixel(x, y, qRgb(g, g, g));
        }
    return img;
}

// The library brightness of the same distribution, `copies` pictures per cell.
std::vector<int> SameDistribution(const QImage& cells, int copies) {
    std::vector<int> brightness;
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x)
            for (int c = 0; c < copies; ++c)
                brightness.push_back(qGreen(cells.pixel(x, y)) * 100);
    // Library brightness is in hundredths of a grey level, so grey 128 is stored as 12800. Green
    // stands for all three channels because they are equal.
    return brightness;
}

// Compares size and green only, so pictures that differ in format or alpha can still count as
// equal.
bool SameGreys(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qGreen(a.pixel(x, y)) != qGreen(b.pixel(x, y))) return false;
    return true;
}

// Uses the source's own size as the grid, so no resampling mixes the greys. Each call starts a new
// generator from the seed, so two calls differ only through their arguments.
GreyAnalysis Analyse(const QImage& source, const std::vector<int>& library, int distance, uint32_t seed = 1,
                     int quality = 90) {
    RandomGenerator random(seed);
    return AnalyseGreyLevels(source, source.width(), source.height(), library, {quality, distance}, random);
}

// The greys are listed column by column: in a 2 x 2 grid the second value belongs to (0,1), not
// (1,0).
GreyGrid Grid(int columns, int rows, std::vector<int> greys) {
    return GreyGrid{columns, rows, std::move(greys)};
}

} // namespace

class TestGreyAnalysis : public QObject {
    Q_OBJECT
private slots:
    void cellGreysAreBicubic_data();
    void cellGreysAreBicubic();
    void sameDistributionIsPerfect_data();
    void sameDistributionIsPerfect();
    void flatLibraryGivesSeventyFive_data();
    void flatLibraryGivesSeventyFive();
    void shortLibraryKeepsOwnGrey();
    void libraryLevelsRoundHalfToEven();
    void shuffleRule_data();
    void shuffleRule();
    void refinementKeepsCheapestBlocks_data();
    void refinementKeepsCheapestBlocks();
    void refinementReachesTallGrids();
    void nothingToCompareIsRefused();
    void previewKeepsMosaicProportions_data();
    void previewKeepsMosaicProportions();
    void histogramBars_data();
    void histogramBars();
    void bitmapsReplaceEarlierOnes();
    void bitmapThatCannotBeWrittenIsReported();
};

// Cubic convolution (a = -0.5) widened by the reduction: halving [0, 0, 255, 255] weighs the
// pixels 0.8672, 0.8672, 0.2266, -0.0703 (sum 1.8906), 255 x 0.15625 / 1.8906 = 21.07.
void TestGreyAnalysis::cellGreysAreBicubic_data() {
    QTest::addColumn<QList<int>>("row");
    QTest::addColumn<QList<int>>("cells");
    QTest::newRow("same size") << QList<int>{0, 90, 3, 255} << QList<int>{0, 90, 3, 255};
    // The right cell mirrors the left: 255 - 21.07 = 233.93, which rounds to 234.
    QTest::newRow("halved") << QList<int>{0, 0, 255, 255} << QList<int>{21, 234};
    QTest::newRow("flat stays flat") << QList<int>{77, 77, 77, 77, 77, 77} << QList<int>{77, 77, 77};
}

void TestGreyAnalysis::cellGreysAreBicubic() {
    QFETCH(QList<int>, row);
    QFETCH(QList<int>, cells);
    // The height stays at 3, so only the columns are resized, and the check below reads the middle
    // row.
    const QImage source = Greys(int(row.size()), 3, [&row](int x, int) { return row[x]; });
    const QImage picture = CellGreyPicture(source, int(cells.size()), 3);
    QCOMPARE(picture.format(), QImage::Format_ARGB32);
    for (int x = 0; x < cells.size(); ++x)
        QCOMPARE(picture.pixel(x, 1), qRgb(cells[x], cells[x], cells[x]));
}

// Source cells and library alike: every cell keeps its grey, at 100 %, whatever the seed.
void TestGreyAnalysis::sameDistributionIsPerfect_data() {
    QTest::addColumn<QImage>("cells");
    QTest::addColumn<int>("copies");
    // The formula x * 16 + y gives each level from 0 to 255 to exactly one cell.
    QTest::newRow("ramp 16 x 16") << Greys(16, 16, [](int x, int y) { return x * 16 + y; }) << 1;
    QTest::newRow("two levels, twice the pictures")
        << Greys(12, 9, [](int x, int y) { return (x + y) % 2 ? 30 : 220; }) << 2;
    // The constant seed keeps the noise the same on each run.
    QRandomGenerator r(7);
    QTest::newRow("noise 40 x 30, three times the pictures")
        << Greys(40, 30, [&r](int, int) { return int(r.bounded(256)); }) << 3;
}

void TestGreyAnalysis::sameDistributionIsPerfect() {
    QFETCH(QImage, cells);
    QFETCH(int, copies);
    // Distance 2 rules out the shuffle, so both seeds must lead to the same greys. Several copies
    // per cell cancel out once the library's bars are scaled to the number of cells.
    for (uint32_t seed : {1u, 99u}) {
        const GreyAnalysis a = Analyse(cells, SameDistribution(cells, copies), 2, seed);
        QCOMPARE(a.quality, 100);
        QVERIFY(!a.shuffled);
        QVERIFY(SameGreys(a.cellPicture, cells));
        QVERIFY(SameGreys(a.matched, cells));
        QVERIFY(SameGreys(a.refined, cells));
    }
}

// Each grey once against a library all at level 128: the mean distance is 64, 100 - round(25) = 75,
// and every cell becomes 128. The library's single bin (100 %) rules the shuffle out at any distance.
void TestGreyAnalysis::flatLibraryGivesSeventyFive_data() {
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("pictures");
    QTest::newRow("distance 2, 10 pictures") << 2 << 10;
    QTest::newRow("distance 15, 300 pictures") << 15 << 300;
}

void TestGreyAnalysis::flatLibraryGivesSeventyFive() {
    QFETCH(int, distance);
    QFETCH(int, pictures);
    const QImage cells = Greys(16, 16, [](int x, int y) { return x * 16 + y; });
    // The number of pictures must not matter: 10 or 300 at level 128 both scale to a single bar
    // that covers all 256 cells.
    const GreyAnalysis a = Analyse(cells, std::vector<int>(std::size_t(pictures), 12800), distance);
    QCOMPARE(a.quality, 75);
    QVERIFY(!a.shuffled);
    QVERIFY(SameGreys(a.refined, Greys(16, 16, [](int, int) { return 128; })));
}

// Five cells against two pictures: the bars round to 2 + 2, so the last cell finds no library grey
// and keeps its own (alpha 0 in the match picture). Distances 90, 80, 170, 160, 0: mean 100, 61 %.
void TestGreyAnalysis::shortLibraryKeepsOwnGrey() {
    const QImage cells = Greys(5, 1, [](int x, int) { return 10 * (x + 1); });
    const GreyAnalysis a = Analyse(cells, {10000, 20000}, 2);
    // Each library level has 1 picture of 2, scaled to 5 cells: 1 x 5 / 2 = 2.5, which rounds half
    // to even to 2. That leaves 4 greys for 5 cells.
    QCOMPARE(a.histograms.scaledLibrary[100], 2);
    QCOMPARE(a.histograms.scaledLibrary[200], 2);
    // In the match picture the row is a cell's own grey and the column counts the cells sharing
    // it. Row 30 has one cell, matched to 200, so its column 1 is unused and stays red.
    QCOMPARE(a.match.pixel(0, 50), qRgba(50, 50, 50, 0));
    QCOMPARE(a.match.pixel(0, 30), qRgba(200, 200, 200, 255));
    QCOMPARE(a.match.pixel(1, 30), qRgba(255, 0, 0, 255));
    // The distances add up to 500 over 5 cells, and a mean of 100 costs 39 points: 100 - 39 = 61.
    QCOMPARE(a.quality, 61);
    QVERIFY(SameGreys(a.matched, Greys(5, 1, [](int x, int) {
                          return std::array{100, 100, 200, 200, 50}[x];
                      })));
}

void TestGreyAnalysis::libraryLevelsRoundHalfToEven() {
    GreyHistograms h;
    // 255 is the top level, reached by 25500 exactly; 49 is 0.49 and falls to level 0 beside the
    // plain 0.
    CountLibraryLevels({12850, 12950, 12849, 25500, 0, 49}, h);
    QCOMPARE(h.library[128], 2); // 128.5 and 128.49
    QCOMPARE(h.library[130], 1); // 129.5
    QCOMPARE(h.library[255], 1);
    QCOMPARE(h.library[0], 2);
}

// The shuffle needs both peaks below 10 % and a distance above 2; without it two runs with
// different seeds give the same match picture.
void TestGreyAnalysis::shuffleRule_data() {
    QTest::addColumn<QImage>("cells");
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("shuffled");
    // Each level occurs 4 times, so a bin of 4 levels holds 16 of 1024 cells, far below the 10 %
    // limit.
    const QImage broad = Greys(32, 32, [](int x, int y) { return (x * 32 + y) / 4; }); // 1.6 % a bin
    // 103 of 1024 cells (10.06 %) in the bin of levels 0..3, the rest spread.
    const QImage peaked = Greys(32, 32, [](int x, int y) {
        // 10 % of 1024 is 102.4, so 103 is the smallest count that passes the limit. The other
        // cells use levels 4 to 255 and stay out of that bin.
        const int n = x * 32 + y;
        return n < 103 ? 2 : 4 + n % 252;
    });
    QTest::newRow("broad, distance 6") << broad << 6 << true;
    QTest::newRow("broad, distance 3") << broad << 3 << true;
    QTest::newRow("broad, distance 2") << broad << 2 << false;
    QTest::newRow("broad, distance 0") << broad << 0 << false;
    QTest::newRow("one bin at 10 %, distance 6") << peaked << 6 << false;
}

void TestGreyAnalysis::shuffleRule() {
    QFETCH(QImage, cells);
    QFETCH(int, distance);
    QFETCH(bool, shuffled);
    // The library copies the cells, so both histograms have the same peak, and the rows differ
    // only in that peak and the distance.
    const std::vector<int> library = SameDistribution(cells, 1);
    const GreyAnalysis first = Analyse(cells, library, distance, 1);
    const GreyAnalysis second = Analyse(cells, library, distance, 2);
    QCOMPARE(first.shuffled, shuffled);
    // Different seeds must show in the match picture when the shuffle runs, and must leave no
    // trace when it does not.
    QCOMPARE(first.match == second.match, !shuffled);
    if (!shuffled) {
        QCOMPARE(first.quality, second.quality);
        QCOMPARE(first.refined, second.refined);
    } else {
        // Without the shuffle this library would score 100, so a lower value shows that the
        // shuffle changed the assignment.
        QVERIFY(first.quality < 100); // greys moved to other levels
    }
}

// Positions 1..4 of a 2 x 2 grid are (0,0), (1,0), (0,1), (1,1); the table lists them column by column.
void TestGreyAnalysis::refinementKeepsCheapestBlocks_data() {
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<QList<int>>("reconstruction");
    // Each expected list holds the same greys as its reconstruction: refinement reorders a block
    // and creates no new values.
    QTest::addColumn<QList<int>>("refined");
    QTest::newRow("already equal") << QList<int>{10, 20, 30, 40} << QList<int>{10, 20, 30, 40}
                                   << QList<int>{10, 20, 30, 40};
    // On a tie the existing order must stay. Against four equal cells no order is better than
    // another, so 5, 1, 3, 2 comes back untouched.
    QTest::newRow("every order costs the same")
        << QList<int>{0, 0, 0, 0} << QList<int>{5, 1, 3, 2} << QList<int>{5, 1, 3, 2};
    QTest::newRow("identity ties with a swap")
        << QList<int>{10, 10, 50, 50} << QList<int>{10, 10, 50, 50} << QList<int>{10, 10, 50, 50};
    QTest::newRow("identity cheapest, far from the cells")
        << QList<int>{0, 100, 200, 255} << QList<int>{60, 70, 80, 90} << QList<int>{60, 70, 80, 90};
    // All four greys have to move to reach a cost of 0, so this row covers orders beyond a single
    // exchange of two places.
    QTest::newRow("reversed greys put back")
        << QList<int>{0, 100, 200, 255} << QList<int>{255, 200, 100, 0} << QList<int>{0, 100, 200, 255};
    QTest::newRow("two swapped") << QList<int>{10, 200, 30, 40} << QList<int>{200, 10, 30, 40}
                                 << QList<int>{10, 200, 30, 40};
}

void TestGreyAnalysis::refinementKeepsCheapestBlocks() {
    QFETCH(QList<int>, cells);
    QFETCH(QList<int>, reconstruction);
    QFETCH(QList<int>, refined);
    GreyGrid r = Grid(2, 2, {reconstruction.begin(), reconstruction.end()});
    RefineBlocks(Grid(2, 2, {cells.begin(), cells.end()}), r, 91);
    QCOMPARE(QList<int>(r.grey.begin(), r.grey.end()), refined);
}

// 250 rows: blocks far below row 97 are refined, on their own offset (odd passes start at 1).
void TestGreyAnalysis::refinementReachesTallGrids() {
    const int columns = 6, rows = 250;
    GreyGrid cells = Grid(columns, rows, std::vector<int>(std::size_t(columns) * rows, 0));
    // Neighbouring cells get different greys, so a misplaced value always has a cost that the
    // refinement can remove.
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y)
            cells.at(x, y) = (x + 3 * y) % 256;
    GreyGrid recon = cells;
    // Cells (2,240) and (3,241) share a block in passes that start at 0. The second pair, (3,247)
    // and (4,248), is split between blocks there and shares one only in passes that start at 1.
    std::swap(recon.at(2, 240), recon.at(3, 241)); // a block at even offset
    std::swap(recon.at(3, 247), recon.at(4, 248)); // a block at odd offset
    RefineBlocks(cells, recon, 2);
    QCOMPARE(recon.grey, cells.grey);

    const QImage tall = Greys(4, 250, [](int x, int y) { return (x * 250 + y) % 256; });
    const GreyAnalysis a = Analyse(tall, SameDistribution(tall, 1), 2);
    QCOMPARE(a.refined.size(), QSize(4, 250));
    QVERIFY(SameGreys(a.refined, tall));
}

void TestGreyAnalysis::nothingToCompareIsRefused() {
    RandomGenerator random;
    // One call lacks a source, the other has a valid source but no library pictures. Both must
    // throw rather than return a quality.
    QVERIFY_THROWS_EXCEPTION(std::exception, AnalyseGreyLevels(QImage(), 10, 10, {100}, {}, random));
    QVERIFY_THROWS_EXCEPTION(
        std::exception, AnalyseGreyLevels(Greys(4, 4, [](int, int) { return 9; }), 4, 4, {}, {}, random));
}

void TestGreyAnalysis::previewKeepsMosaicProportions_data() {
    QTest::addColumn<QSize>("grid");
    QTest::addColumn<double>("cellAspect");
    QTest::addColumn<QSize>("preview");
    // The mosaic's proportion is columns x cell aspect / rows. 60 x 1 / 40 = 1.5 is wider than the
    // 129 x 97 area, so the width is filled and the height is 129 / 1.5 = 86.
    QTest::newRow("wide, square cells") << QSize(60, 40) << 1.0 << QSize(129, 86);
    QTest::newRow("wide, narrow cells") << QSize(80, 40) << 0.75 << QSize(129, 86);
    // Taller than the area, so the height is filled: 97 x 40 / 60 = 64.67, rounded to 65. The
    // square grid below gives 97 x 0.5 = 48.5, which goes to the even 48.
    QTest::newRow("tall") << QSize(40, 60) << 1.0 << QSize(65, 97);
    QTest::newRow("square grid, halves to even") << QSize(50, 50) << 0.5 << QSize(48, 97);
}

void TestGreyAnalysis::previewKeepsMosaicProportions() {
    QFETCH(QSize, grid);
    QFETCH(double, cellAspect);
    QFETCH(QSize, preview);
    const QImage reconstruction = Greys(grid.width(), grid.height(), [](int x, int) { return x; });
    QCOMPARE(GreyPreview(reconstruction, float(cellAspect), QSize(129, 97)).size(), preview);
}

// Source bars rise above the middle line, library bars hang below it; the taller peak stays inside
// the picture. With the true ratio the smaller set's bars shrink by the ratio of cells to pictures.
void TestGreyAnalysis::histogramBars_data() {
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("trueRatio");
    QTest::addColumn<double>("sourceOverLibrary"); // bar length ratio of the two equal distributions
    QTest::newRow("plain") << 256 << false << 1.0;
    // 256 cells against 64 pictures: the library bar shrinks to a quarter, so the source bar is 4
    // times as long. With 1024 pictures the source bar shrinks instead, giving 0.25.
    QTest::newRow("true ratio, four times the cells") << 64 << true << 4.0;
    QTest::newRow("true ratio, four times the pictures") << 1024 << true << 0.25;
    QTest::newRow("true ratio, as many") << 256 << true << 1.0;
}

void TestGreyAnalysis::histogramBars() {
    QFETCH(int, pictures);
    QFETCH(bool, trueRatio);
    QFETCH(double, sourceOverLibrary);
    // 256 cells and the library alike, everything in levels 128..131 (one bin, x 127..133).
    const QImage cells = Greys(16, 16, [](int x, int) { return 128 + x % 4; });
    const GreyAnalysis a = Analyse(cells, std::vector<int>(std::size_t(pictures), 12900), 2);
    const QColor face(200, 200, 200);
    const QImage hist = DrawGreyHistograms(a.histograms, QSize(402, 97), face, trueRatio);
    // h is the middle of the 97 rows, and column 203 runs through the single filled bar.
    const int h = 48, x = 203;
    // Counts the pixels from a start row until the background colour returns. Rows 0 and 96 are
    // left out because they belong to the frame.
    auto length = [&](int from, int step) {
        int n = 0;
        for (int y = from; y > 0 && y < 96 && hist.pixel(x, y) != face.rgb(); y += step)
            ++n;
        return n;
    };
    // The upward count starts at h - 3 to keep clear of the middle line at h - 1, which would
    // otherwise be counted as part of the bar.
    const int source = length(h - 3, -1), library = length(h + 1, 1);
    QVERIFY2(source > 0 && library > 0, qPrintable(QStringLiteral("%1 %2").arg(source).arg(library)));
    // A bar that ran up to row 1 would count 45 pixels, and 48 - 2 - 45 = 1 fails this check.
    QVERIFY(h - 2 - source > 1); // below the frame: the peak is not cut off
    // Bars have whole-pixel lengths, so the ratio needs some room: 0.45 around 4.0, but only 0.075
    // around 0.25.
    QVERIFY(qAbs(double(source) / library - sourceOverLibrary) < 0.1 * sourceOverLibrary + 0.05);
    QCOMPARE(hist.pixel(0, 0), qRgb(127, 127, 127));
    QCOMPARE(hist.pixel(100, h - 1), qRgb(127, 127, 127));
    QCOMPARE(hist.pixel(10, h - 3), face.rgb()); // an empty bin
}

void TestGreyAnalysis::bitmapsReplaceEarlierOnes() {
    QTemporaryDir dir;
    // The folder does not exist yet, so the first write has to create it. An empty list returned
    // means that nothing failed.
    const QString folder = dir.filePath("GreyAnalysis");
    const QImage cells = Greys(5, 1, [](int x, int) { return 10 * (x + 1); });
    QVERIFY(WriteGreyBitmaps(Analyse(cells, {10000, 20000}, 2), folder).isEmpty());
    // A different size from the first analysis, so any file left over from the first write would
    // show in the checks below.
    const GreyAnalysis second = Analyse(Greys(7, 3, [](int x, int y) { return x * 30 + y; }), {5000}, 2);
    QVERIFY(WriteGreyBitmaps(second, folder).isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 6);
    const QImage colz(folder + "/colz32.bmp");
    QCOMPARE(colz.size(), QSize(7, 3));
    // Cell (4, 2) has grey 4 x 30 + 2 = 122. The mask drops the alpha, so only the colour is
    // compared.
    QCOMPARE(colz.pixel(4, 2) & 0xFFFFFF, qRgb(122, 122, 122) & 0xFFFFFF);
    // The only picture has brightness 5000, level 50, so its scaled bar covers all 21 cells and
    // each of them becomes 50.
    QCOMPARE(QImage(folder + "/reco32_2.bmp").pixel(6, 0) & 0xFFFFFF, qRgb(50, 50, 50) & 0xFFFFFF);
    QCOMPARE(QImage(folder + "/grey32_1.bmp").size(), second.match.size());
    // The unmatched places keep their alpha 0 in the file.
    QFile grey1(folder + "/grey32_1.bmp");
    QVERIFY(grey1.open(QIODevice::ReadOnly));
    const QByteArray bytes = grey1.readAll();
    // A BMP starts with 14 + 40 = 54 header bytes. At 4 bytes per pixel the rows need no padding,
    // and the match picture has one row for each of the 256 levels.
    QCOMPARE(bytes.size(), 54 + second.match.width() * 256 * 4);
    // Bytes 28 and 29 hold the bits per pixel, low byte first: 32. The explicit length is needed
    // because the second byte is 0.
    QCOMPARE(bytes.mid(28, 2), QByteArray("\x20\x00", 2));
    QCOMPARE(EncodeBmp32(second.match), bytes);
}

// One file that cannot be replaced (a folder stands in its place) is reported; the five others are
// still written.
void TestGreyAnalysis::bitmapThatCannotBeWrittenIsReported() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("reco32_1.bmp")));
    const QImage cells = Greys(5, 1, [](int x, int) { return 10 * (x + 1); });
    const QStringList failures = WriteGreyBitmaps(Analyse(cells, {10000, 20000}, 2), dir.path());
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains("reco32_1.bmp"), qPrintable(failures.first()));
    // QDir::Files does not list folders, so the one standing in the way is not counted among the
    // 5.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 5);

    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file cannot hold a subfolder, so the target folder cannot be created. That must give
    // one message, not one for each bitmap.
    QCOMPARE(WriteGreyBitmaps(Analyse(cells, {10000}, 2), dir.filePath("file/sub")).size(), 1);
}

// This main creates a QCoreApplication, so the tests run without a display; pictures here have to
// stay QImage, since QPixmap needs a GUI application. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestGreyAnalysis)
#include "tst_greyanalysis.moc"
