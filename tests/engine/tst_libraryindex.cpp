/*
 * Checks how a folder of pictures becomes the library tables, and how these are kept in an index
 * file. The first tests take the steps singly: sorting by brightness, sampling a picture into nine
 * blocks, and the table that leads from a brightness level to a position in the sorted order. The
 * next ones format, load and damage the index text. The remaining tests run AnalyseLibrary on
 * temporary folders, with a Recorder collecting its messages, because the log shows whether the
 * pictures were analysed or the index was read. Pictures, positions and table entries count from
 * 1, so slot 0 stays unused.
 */
#include "engine/BrightnessIndex.h"
#include "engine/CellPicture.h"
#include "engine/JpegFixtures.h"
#include "engine/LibraryAnalysis.h"
#include "engine/LibraryIndex.h"
#include "engine/Signature.h"
#include "engine/SortPairs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace velmora;
using namespace velmora::test;

class TestLibraryIndex : public QObject {
    Q_OBJECT
private slots:
    void sortPairsKeepsItsTieOrder_data();
    void sortPairsKeepsItsTieOrder();
    void signatureSamplesBlocksColumnByColumn();
    void brightnessIndexFillsGaps_data();
    void brightnessIndexFillsGaps();
    void indexFileLayoutAndRoundTrip();
    void malformedIndexIsRefusedWithoutTouchingTables_data();
    void malformedIndexIsRefusedWithoutTouchingTables();
    void analysisReadsIndexTheSecondTime();
    void damagedIndexIsDeletedAndRebuilt();
    void badPicturesKeepZeroSignature();
    void emptyFolderWarns();
    void everyJpegNameUprightNoSpecialFiles();
    void signatureCoversMiddleBandOfWideCells();
};

namespace {

// Collects what the engine logs and warns about. The text hook turns number 164 into "T164", so
// tests can name a message without depending on its wording.
struct Recorder {
    QStringList log, warnings;
    EngineHooks hooks() {
        EngineHooks h;
        // The hooks hold a pointer to this Recorder, so it has to outlive each call that uses
        // them.
        h.log = [this](const QString& s) { log << s; };
        h.warn = [this](const QString& s) { warnings << s; };
        h.text = [](int n) { return QStringLiteral("T%1").arg(n); };
        return h;
    }
};

// Builds tables from brightness values alone, without picture files. The count is set first, since
// OrderByBrightness gets a bare pointer and has to learn the length from the tables.
// BuildBrightnessIndex comes last because it works from the order stored there.
std::unique_ptr<LibraryTables> tablesFromBrightness(const QList<int>& brightness) {
    auto lib = std::make_unique<LibraryTables>();
    lib->libraryCount = int(brightness.size());
    // One slot more than there are pictures: the list counts from 0, the engine's arrays from 1.
    std::vector<int> b(brightness.size() + 1, 0);
    for (int k = 1; k <= lib->libraryCount; ++k)
        b[k] = brightness[k - 1];
    OrderByBrightness(b.data(), *lib);
    BuildBrightnessIndex(*lib);
    return lib;
}

QImage uniform(QColor c, int w = 120, int h = 90) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

} // namespace

void TestLibraryIndex::sortPairsKeepsItsTieOrder_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("expected");
    // Companions start as 1..n; a stable sort would give a different order in each case.
    QTest::newRow("a") << QList<int>{3, 3, 1, 2, 3, 2, 3} << QList<int>{3, 4, 6, 2, 1, 5, 7};
    // Key 2 belongs to companions 3, 6 and 7, which come out as 3, 7, 6. A stable sort would keep
    // 3, 6, 7, so replacing the algorithm by one fails here even though the keys end up sorted.
    QTest::newRow("b") << QList<int>{1, 3, 2, 3, 3, 2, 2} << QList<int>{1, 3, 7, 6, 2, 5, 4};
    QTest::newRow("c") << QList<int>{1, 3, 1, 3, 2, 3, 1} << QList<int>{1, 3, 7, 5, 2, 6, 4};
    QTest::newRow("single") << QList<int>{5} << QList<int>{1};
}

void TestLibraryIndex::sortPairsKeepsItsTieOrder() {
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, expected);
    const int n = int(keys.size());
    std::vector<int32_t> k(n + 1, 0), c(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        k[i] = keys[i - 1];
        c[i] = i;
    }
    SortPairs(k.data(), c.data(), n);
    // Slot 0 lies outside the sorted range and must stay untouched. The check of the keys below
    // includes it, which works because its 0 is smaller than any key used here.
    QCOMPARE(c[0], 0);
    QCOMPARE(QList<int>(c.begin() + 1, c.end()), expected);
    QVERIFY(std::is_sorted(k.begin(), k.end()));
}

void TestLibraryIndex::signatureSamplesBlocksColumnByColumn() {
    // 9 x 9: blocks of 2 x 2 pixels at 0, 2, 4; the last three columns and rows are never sampled.
    QImage img(9, 9, QImage::Format_RGB888);
    // The white left in the last three rows and columns would raise the values clearly if a block
    // reached into it.
    img.fill(QColor(255, 255, 255));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            img.setPixelColor(x, y, QColor(0, 0, 0));
    for (int y = 0; y < 2; ++y) { // block 1: red 2,3 -> 2.5 -> 2; green 1,2 -> 1.5 -> 2
        img.setPixelColor(0, y, QColor(2, 1, 0));
        img.setPixelColor(1, y, QColor(3, 2, 0));
    }
    for (int y = 2; y < 4; ++y) // block 2 (left column, middle row)
        for (int x = 0; x < 2; ++x)
            img.setPixelColor(x, y, QColor(0, 90, 0));
    for (int y = 0; y < 2; ++y) // block 4 (middle column, top row)
        for (int x = 2; x < 4; ++x)
            img.setPixelColor(x, y, QColor(0, 0, 70));
    const SignatureResult s = ComputeSignature(img);
    // Both ties go to the even number: 2.5 becomes 2 and 1.5 becomes 2.
    QCOMPARE(s.signature.red[0], 2);
    QCOMPARE(s.signature.green[0], 2);
    QCOMPARE(s.signature.green[1], 90);
    // Blocks count down the columns, so index 3 is the top of the middle column and index 1 the
    // middle of the left one.
    QCOMPARE(s.signature.blue[3], 70);
    QCOMPARE(s.signature.green[8], 0);
    // Brightness is the mean green in hundredths, taken before the blocks are rounded: 1.5 counts
    // as 150, whereas the rounded 2 would lead to 1022. The blue 70 has no share in it.
    QCOMPARE(s.brightness, 1017); // round((150 + 9000) / 9)
    QCOMPARE(BrightnessLevel(s.brightness), 10);
    // The mean green does use the rounded blocks, 2 + 90 = 92.
    QCOMPARE(s.meanGreen, 10); // round(92 / 9)
    // A level is the brightness divided by 100, with ties to the even number: 2.5 gives 2 and 3.5
    // gives 4.
    QCOMPARE(BrightnessLevel(250), 2);
    QCOMPARE(BrightnessLevel(350), 4);
}

void TestLibraryIndex::brightnessIndexFillsGaps_data() {
    QTest::addColumn<QList<int>>("brightness");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QList<int>>("expected");
    // Level 5 starts at position 1, which reads as empty, so its second position takes the entry;
    // level 10 starts at 10, level 14 at 50.
    QList<int> gap;
    // The nine pictures of level 5 take positions 1 to 9, the forty of level 10 take 10 to 49, and
    // the single one of level 14 takes 50.
    for (int i = 0; i < 9; ++i)
        gap << 500;
    gap << 1000;
    for (int i = 0; i < 39; ++i)
        gap << 1000;
    gap << 1400;
    // An empty level gets the midpoint between the entry before it and the next filled one. From
    // 10 at level 10 and 50 at level 14 follow (10 + 50) / 2 = 30, then (30 + 50) / 2 = 40, then
    // 45. Above the brightest picture the next filled entry is level 255, which holds 1, so level
    // 15 gets 25.5, rounded to 26.
    QTest::newRow("gap between levels")
        << gap << QList<int>{0, 5, 10, 11, 12, 13, 14, 15} << QList<int>{1, 2, 10, 30, 40, 45, 50, 26};
    QList<int> bright;
    for (int i = 0; i < 998; ++i)
        bright << 10000;
    bright << 23000 << 23000;
    // Level 230 starts at position 999, after 998 pictures of level 100. From there the entries
    // halve towards the 1 at level 255: 500, then 250.5 to 250, then 125.5 to 126, with ties to
    // the even number. The halving sticks at 2, because (2 + 1) / 2 = 1.5 rounds back to 2, so
    // level 254 still holds 2.
    QTest::newRow("above the brightest") << bright << QList<int>{100, 230, 231, 232, 233, 236, 254, 255}
                                         << QList<int>{2, 999, 500, 250, 126, 16, 2, 1};
    // Level 2 is empty between positions 2 and 3 and gets 2.5, rounded to 2. Level 4 lies above
    // the brightest picture and gets (3 + 1) / 2 = 2.
    QTest::newRow("level 0 and 1 never filled")
        << QList<int>{0, 100, 300} << QList<int>{0, 1, 2, 3, 4} << QList<int>{1, 2, 2, 3, 2};
}

void TestLibraryIndex::brightnessIndexFillsGaps() {
    QFETCH(QList<int>, brightness);
    QFETCH(QList<int>, levels);
    QFETCH(QList<int>, expected);
    const auto lib = tablesFromBrightness(brightness);
    for (int i = 0; i < levels.size(); ++i)
        QVERIFY2(
            lib->brightnessIndex[levels[i]] == expected[i],
            qPrintable(QStringLiteral("level %1: %2").arg(levels[i]).arg(lib->brightnessIndex[levels[i]])));
}

void TestLibraryIndex::indexFileLayoutAndRoundTrip() {
    auto lib = tablesFromBrightness({2550, 120, 25500});
    // Each picture and block gets its own red value, 20 * k + m, so a swapped line or column shows
    // up in the text.
    for (int k = 1; k <= 3; ++k)
        for (int m = 0; m < 9; ++m)
            lib->pictures[k].signature.red[m] = 20 * k + m, lib->pictures[k].signature.blue[m] = m;
    const QByteArray text = FormatLibraryIndex(*lib);
    const QList<QByteArray> lines = text.split('\n');
    // Three lines of brightness and picture number, 256 lines for the levels, and nine colour
    // lines for each of the 3 pictures. The last newline leaves one empty piece after the split.
    QCOMPARE(lines.size(), 10 * 3 + 256 + 1);
    QVERIFY(lines.last().isEmpty());
    // These lines run from dark to bright, so picture 2 with its 120 comes first.
    QCOMPARE(lines[0], QByteArray("  120    2\r"));
    QCOMPARE(lines[2], QByteArray("25500    3\r"));
    QCOMPARE(lines[3], QByteArray("    1\r"));
    // Colour lines follow the picture number, not the brightness: the first block belongs to
    // picture 1 with red 20.
    QCOMPARE(lines[3 + 256], QByteArray("   20    0    0\r"));
    // Skipping nine lines of picture 1 and eight of picture 2 leads to its last block: red 20 * 2
    // + 8 = 48, blue 8.
    QCOMPARE(lines[3 + 256 + 9 + 8], QByteArray("   48    0    8\r"));

    QTemporaryDir dir;
    const QString path = LibraryIndexPath(dir.path());
    SaveLibraryIndex(path, *lib);
    LibraryTables back;
    // The reader checks the number of lines against this count, so it has to be set before
    // loading.
    back.libraryCount = 3;
    QCOMPARE(LoadLibraryIndex(path, back, nullptr), IndexLoad::Loaded);
    QCOMPARE(FormatLibraryIndex(back), text);
    QCOMPARE(LoadLibraryIndex(dir.filePath("none.dat"), back, nullptr), IndexLoad::Missing);
}

void TestLibraryIndex::malformedIndexIsRefusedWithoutTouchingTables_data() {
    // Counts lines from 0 in the 286 lines of a three-picture index: 0 to 2 hold the order, 3 to
    // 258 the levels, 259 to 285 the colours. Two negative values mark special cases: -1 leaves
    // the text whole, -2 keeps its first 100 lines.
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("reason");
    QTest::newRow("letters") << 1 << QByteArray("  12x    1") << 3 << "not a number";
    QTest::newRow("short line") << 280 << QByteArray("  1") << 3 << "not a number";
    QTest::newRow("picture outside") << 0 << QByteArray("  120    9") << 3 << "outside";
    QTest::newRow("picture twice") << 1 << QByteArray(" 2550    2") << 3 << "twice";
    QTest::newRow("position outside") << 10 << QByteArray("   77") << 3 << "outside";
    QTest::newRow("colour too big") << 270 << QByteArray("  999    0    0") << 3 << "above 255";
    // The text is intact but describes 3 pictures, while 4 would need 10 * 4 + 256 = 296 lines.
    QTest::newRow("other library size") << -1 << QByteArray() << 4 << "lines instead";
    QTest::newRow("truncated") << -2 << QByteArray() << 3 << "lines instead";
}

void TestLibraryIndex::malformedIndexIsRefusedWithoutTouchingTables() {
    QFETCH(int, line);
    QFETCH(QByteArray, replacement);
    QFETCH(int, count);
    QFETCH(QString, reason);
    const auto lib = tablesFromBrightness({2550, 120, 25500});
    QList<QByteArray> lines = FormatLibraryIndex(*lib).split('\n');
    // The split at the newline leaves the carriage return on each line, so the replacement needs
    // one too.
    if (line >= 0) lines[line] = replacement + '\r';
    if (line == -2) lines = lines.mid(0, 100);
    LibraryTables target;
    target.libraryCount = count;
    // A marker in the entry that the first line would fill with picture 2. It survives only if the
    // whole text is checked before anything is stored.
    target.brightnessOrder[1] = 42;
    QString error;
    QVERIFY(!ParseLibraryIndex(lines.join('\n'), target, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(target.brightnessOrder[1], 42);
}

void TestLibraryIndex::analysisReadsIndexTheSecondTime() {
    QTemporaryDir lib, data;
    QVERIFY(WriteJpeg(lib.filePath("b.jpg"), uniform(QColor(200, 200, 200))));
    QVERIFY(WriteJpeg(lib.filePath("a.JPG"), uniform(QColor(20, 40, 60))));
    QVERIFY(WriteJpeg(lib.filePath("c.png.jpg"), uniform(QColor(90, 100, 110))));
    // A PNG file must not be counted, while c.png.jpg is, since the last suffix decides.
    QVERIFY(uniform(Qt::red).save(lib.filePath("d.png")));
    Recorder rec;
    CellPictureCache cache;
    LibraryJob job{lib.path(), LibraryIndexPath(data.path()), 48, 64, 0.75f, &cache, 2};
    auto tables = std::make_unique<LibraryTables>();
    QVERIFY(AnalyseLibrary(job, *tables, rec.hooks()));
    QCOMPARE(tables->libraryCount, 3);
    QCOMPARE(tables->newestPicture, 3);
    QVERIFY(tables->pictures[1].fileName.endsWith("a.JPG"));
    // The greens are 40, 200 and 100 in order of file name, so from dark to bright the pictures
    // are 1, 3, 2.
    QCOMPARE(QList<int>({tables->brightnessOrder[1], tables->brightnessOrder[2], tables->brightnessOrder[3]}),
             QList<int>({1, 3, 2}));
    QVERIFY(qAbs(tables->pictures[2].signature.green[4] - 200) <= 2);
    QCOMPARE(cache.count(), 3);
    QCOMPARE(rec.log.filter("T164 (3 T96)").size(), 1);

    const QByteArray written = FormatLibraryIndex(*tables);
    // Wiping a signature shows whether the second run fills the tables again: the text can match
    // at the end only if the value came back.
    tables->pictures[2].signature = Signature{};
    QVERIFY(AnalyseLibrary(job, *tables, rec.hooks()));
    // Still one message after two runs, so the second took its data from the index and did not
    // analyse the pictures again.
    QCOMPARE(rec.log.filter("T164").size(), 1);
    QCOMPARE(FormatLibraryIndex(*tables), written);
}

void TestLibraryIndex::damagedIndexIsDeletedAndRebuilt() {
    QTemporaryDir lib, data;
    QVERIFY(WriteJpeg(lib.filePath("a.jpg"), uniform(QColor(20, 40, 60))));
    const QString index = LibraryIndexPath(data.path());
    QVERIFY(QDir().mkpath(QFileInfo(index).path()));
    QVERIFY(WriteBytes(index, "garbage\r\n"));
    Recorder rec;
    LibraryJob job{lib.path(), index, 48, 64, 0.75f, nullptr, 1};
    auto tables = std::make_unique<LibraryTables>();
    tables->libraryCount = 1;
    QVERIFY(AnalyseLibrary(job, *tables, rec.hooks()));
    QCOMPARE(rec.log.filter("damaged").size(), 1);
    QFile f(index);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // One picture makes 10 * 1 + 256 = 266 lines, so the garbage was replaced by a complete index.
    QCOMPARE(f.readAll().count('\n'), 266);
}

void TestLibraryIndex::badPicturesKeepZeroSignature() {
    QTemporaryDir lib, data;
    QImage img(256, 256, QImage::Format_RGB888);
    img.fill(QColor(10, 120, 10));
    const QByteArray good = JpegBytes(img);
    // The leading digits fix the order of the names and so the picture numbers 1 to 5 used below.
    QVERIFY(WriteBytes(lib.filePath("1-empty.jpg"), QByteArray()));
    QVERIFY(WriteBytes(lib.filePath("2-text.jpg"), "hello"));
    QVERIFY(WriteBytes(lib.filePath("3-truncated.jpg"), good.left(good.size() / 3)));
    QVERIFY(WriteBytes(lib.filePath("4-bomb.jpg"), BombBytes(40000, 40000)));
    QVERIFY(WriteBytes(lib.filePath("5-good.jpg"), good));
    Recorder rec;
    LibraryJob job{lib.path(), LibraryIndexPath(data.path()), 48, 64, 0.75f, nullptr, 2};
    auto tables = std::make_unique<LibraryTables>();
    // Unreadable pictures do not make the analysis fail. They keep their numbers, and one log line
    // at the end gives how many there were.
    QVERIFY(AnalyseLibrary(job, *tables, rec.hooks()));
    QCOMPARE(tables->libraryCount, 5);
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(tables->pictures[k].signature.green, (std::array<int, 9>{}));
    QVERIFY(tables->pictures[5].signature.green[4] > 100);
    QCOMPARE(tables->brightnessOrder[5], 5); // zero brightness keeps the others first, in number order
    QCOMPARE(rec.log.filter("4 library pictures could not be read").size(), 1);
}

void TestLibraryIndex::emptyFolderWarns() {
    QTemporaryDir lib, data;
    Recorder rec;
    LibraryJob job{lib.path(), LibraryIndexPath(data.path()), 48, 64, 0.75f, nullptr, 1};
    auto tables = std::make_unique<LibraryTables>();
    // An empty folder is a failure: the result is false, one warning joins two texts, and no index
    // is written that a later run could load.
    QVERIFY(!AnalyseLibrary(job, *tables, rec.hooks()));
    QCOMPARE(tables->libraryCount, 0);
    QCOMPARE(rec.log, QStringList{"T164 (0 T96)"});
    QCOMPARE(rec.warnings, QStringList{"T106\nT107"});
    QVERIFY(!QFile::exists(job.indexPath));
}

void TestLibraryIndex::everyJpegNameUprightNoSpecialFiles() {
    QTemporaryDir lib, data;
    // Stored with a red top and a green bottom; orientation 6 shows the red half on the right.
    QImage img(120, 90, QImage::Format_RGB888);
    img.fill(QColor(0, 200, 0));
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 120; ++x)
            img.setPixelColor(x, y, QColor(250, 0, 0));
    QVERIFY(WriteBytes(lib.filePath("a.jpeg"), WithOrientation(JpegBytes(img), 6)));
    QVERIFY(WriteBytes(lib.filePath("b.JPE"), JpegBytes(uniform(Qt::gray))));
    // Opening a pipe without a writer blocks, so the analysis would hang here if it tried to read
    // this entry. It has to be sorted out by file type, as its name looks like a picture's.
    QVERIFY(::mkfifo(QFile::encodeName(lib.filePath("c.jpg")).constData(), 0600) == 0);
    Recorder rec;
    LibraryJob job{lib.path(), LibraryIndexPath(data.path()), 48, 48, 1.0f, nullptr, 1};
    auto tables = std::make_unique<LibraryTables>();
    QVERIFY(AnalyseLibrary(job, *tables, rec.hooks()));
    QCOMPARE(tables->libraryCount, 2);
    QCOMPARE(rec.log.filter("c.jpg is left out (not a regular file)").size(), 1);
    const Signature& s = tables->pictures[1].signature; // blocks column by column: 1 top left, 7 top right
    // Without the turn the red half would lie along the top, and the top left block would be red
    // and not green.
    QVERIFY2(s.green[0] > 150 && s.red[0] < 50, qPrintable(QString::number(s.red[0])));
    QVERIFY2(s.red[6] > 200 && s.green[6] < 50, qPrintable(QString::number(s.red[6])));
}

void TestLibraryIndex::signatureCoversMiddleBandOfWideCells() {
    QImage img(300, 300, QImage::Format_RGB888);
    img.fill(QColor(0, 200, 0));
    // The red stripe covers the top 60 of 300 rows. A cell of aspect 1.78 shows a middle band of
    // 300 / 1.78 = 168.5 rows, which cuts about 66 rows off the top and with them the whole
    // stripe. The square cell shows the full picture, stripe included.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x)
            img.setPixelColor(x, y, QColor(250, 0, 0));
    QTemporaryDir lib, data;
    QVERIFY(WriteJpeg(lib.filePath("a.jpg"), img, 100));
    for (float aspect : {1.0f, 1.78f}) {
        // Each aspect gets its own index file. With a shared one, the second pass would find an
        // index with the right number of lines and load the square cell's signature.
        LibraryJob job{lib.path(), LibraryIndexPath(data.path()) + QString::number(aspect),
                       48,         int(std::nearbyint(48 / aspect)),
                       aspect,     nullptr,
                       1};
        auto tables = std::make_unique<LibraryTables>();
        QVERIFY(AnalyseLibrary(job, *tables, {}));
        const int topRed = tables->pictures[1].signature.red[0];
        QVERIFY2(aspect == 1.0f ? topRed > 100 : topRed < 10, qPrintable(QString::number(topRed)));
    }
}

QTEST_GUILESS_MAIN(TestLibraryIndex)
#include "tst_libraryindex.moc"
