/*
 * Calls RunRenderCommand() directly in the test process, so no program is started, and checks the
 * returned code and the files it writes. initTestCase() paints a library of twelve tiles and a
 * colourful source once, and the other slots share them. Sizes are checked exactly, since they
 * follow from the cell grid, and the cell list is read back through ParseCellsCsv().
 */
#include "cli/RenderCommand.h"
#include "engine/PrintPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

class TestRender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rendersWithDefaults();
    void rendersPrintWithCellList();
    void refusesBadInput_data();
    void refusesBadInput();

private:
    QTemporaryDir dir_;
    QString library_, source_;
};

void TestRender::initTestCase() {
    library_ = dir_.filePath("lib");
    QVERIFY(QDir().mkpath(library_));
    for (int i = 0; i < 12; ++i) {
        QImage tile(60, 80, QImage::Format_RGB888);
        // Hues lie 30 degrees apart and brightness climbs from 40 to 238, so no two tiles look
        // alike.
        tile.fill(QColor::fromHsv(i * 30, 200, 40 + i * 18));
        QVERIFY(tile.save(QStringLiteral("%1/t%2.jpg").arg(library_).arg(i), "JPG"));
    }
    QImage source(1600, 1200, QImage::Format_RGB888);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            source.setPixelColor(x, y, QColor::fromHsv((x / 5) % 360, 180, 60 + y / 8));
    source_ = dir_.filePath("source.png");
    QVERIFY(source.save(source_));
}

void TestRender::rendersWithDefaults() {
    // The index goes into a folder that does not exist yet, so the command has to create it.
    const QString out = dir_.filePath("mosaic.jpg"), index = dir_.filePath("index/library.dat");
    const QStringList args{"--source", source_,   "--library", library_, "--out",
                           out,        "--index", index,       "--seed", "3"};
    QCOMPARE(RunRenderCommand(args), 0);
    const QImage mosaic(out);
    // Cells of 48 x 64 keep the 3:4 shape of the 60 x 80 tiles.
    QCOMPARE(mosaic.size(), QSize(1920, 1408)); // 40 x 22 cells of 48 x 64
    QFile f(index);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Twelve tiles with ten lines each and 256 further lines make 376 line ends.
    QCOMPARE(f.readAll().count("\r\n"), 10 * 12 + 256);
    // A second run reads the index; a setting changes the grid.
    const QString png = dir_.filePath("mosaic.png");
    QCOMPARE(RunRenderCommand({"--source", source_, "--library", library_, "--out", png, "--index", index,
                               "--set", "Mosaic.Amount=20", "--set", "Mosaic.Shape=100"}),
             0);
    // 960 x 720 divides into 20 x 15 square cells of 48 pixels.
    QCOMPARE(QImage(png).size(), QSize(960, 720));
}

// The print holds the screen's cells, larger; the list names each cell's library picture.
void TestRender::rendersPrintWithCellList() {
    const QString out = dir_.filePath("print.png"), csv = dir_.filePath("cells.csv");
    QCOMPARE(RunRenderCommand({"--source", source_, "--library", library_, "--out", out, "--seed", "3",
                               "--print-width", "4000", "--cells-csv", csv}),
             0);
    // The reader takes the size from the file's header, so the large print need not be decoded. A
    // width of 4000 over 40 columns gives 100 per cell, and 133.3 rounds to 133, so the print is
    // 4000 x 2926.
    QCOMPARE(QImageReader(out).size(), QSize(40 * 100, 22 * 133)); // 100 x round(100 x 64 / 48)
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    std::vector<PrintCell> cells;
    QString error;
    QVERIFY2(ParseCellsCsv(f.readAll(), &cells, &error), qPrintable(error));
    QCOMPARE(cells.size(), std::size_t(40 * 22));
    // The number of cells alone would not reveal a position listed twice while another is absent;
    // 880 different positions do.
    QSet<QPoint> seen;
    for (const PrintCell& c : cells) {
        // Each rectangle must start where its neighbour ends, so cells neither overlap nor leave
        // gaps.
        QCOMPARE(c.rect, QRect(c.column * 100, c.row * 133, 100, 133));
        QVERIFY(QFileInfo(c.fileName).dir() == QDir(library_));
        seen.insert({c.column, c.row});
    }
    QCOMPARE(seen.size(), 40 * 22);
}

// Qt Test runs initTestCase() before it builds the table, so source_ and dir_ can be used here.
// Code 2 means the arguments were refused, 1 that they were accepted but the job could not be
// done.
void TestRender::refusesBadInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    const QString out = dir_.filePath("never-written.jpg");
    QTest::newRow("no output") << QStringList{"--source", "x.png", "--library", "."} << 2;
    QTest::newRow("unknown option") << QStringList{"--colour", "red"} << 2;
    // The value has neither a section nor an equals sign, unlike "Mosaic.Amount=20" above.
    QTest::newRow("bad --set") << QStringList{"--source", "x", "--library", ".",
                                              "--out",    out, "--set",     "Amount"}
                               << 2;
    QTest::newRow("gif output") << QStringList{"--source", "x", "--library", ".", "--out", "m.gif"} << 2;
    QTest::newRow("print width not a number")
        << QStringList{"--source", "x", "--library", ".", "--out", out, "--print-width", "wide"} << 2;
    // 40000 is a proper number, so it passes the argument check and fails only as a print size,
    // hence 1.
    QTest::newRow("print too large") << QStringList{"--source", source_, "--library",     ".",
                                                    "--out",    out,     "--print-width", "40000"}
                                     << 1;
    QTest::newRow("cell list in no folder")
        << QStringList{"--source", source_, "--library",   ".",
                       "--out",    out,     "--cells-csv", "/nonexistent/c.csv"}
        << 1;
    QTest::newRow("missing source") << QStringList{"--source", "/nonexistent.png", "--library", ".", "--out",
                                                   out}
                                    << 1;
}

void TestRender::refusesBadInput() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    // A dot in the table stands for the real library, so rows that get as far as reading it do not
    // fail for lack of pictures.
    for (QString& a : args)
        if (a == QLatin1String(".")) a = library_;
    QCOMPARE(RunRenderCommand(args), code);
}

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
