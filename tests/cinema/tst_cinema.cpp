/*
 * Tests the tile animation that scatters the cells of a mosaic and brings them home. Each test
 * that animates builds a Fixture, a small mosaic with some hidden cells, and calls prepare()
 * first, since that fills the tables which later calls read. From there a test either steps
 * through the run with CinemaTick() or sets one progress value with drawAt() and looks at the
 * canvas, where 0 is home and 1 the farthest point. Hidden cells carry a marker colour, so a
 * wrongly drawn one is found by searching pixels. DecodeCinemaItem() and FitMask() are also tested
 * without a fixture.
 */
#include "TestPictures.h"
#include "cinema/Cinema.h"
#include "cinema/CinemaMask.h"
#include "cinema/CinemaMotion.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;

namespace {

constexpr QRgb Background = 0xff000001u;
constexpr QRgb HiddenColour = 0xff00ff00u; // never the background, so a drawn hidden cell shows

// 10 x 8 cells of 8 x 6 pixels; every seventh cell hidden.
struct Fixture {
    // Cells are numbered from 1 to 80, and placements as well as the home and away tables are
    // indexed by that number. Placements hold a column and row counted in cells, while home and
    // away hold pixel positions.
    MosaicGrid grid;
    PlacementList placements = makePlacementList();
    QImage mosaic;
    std::unique_ptr<CinemaTables> tables = std::make_unique<CinemaTables>();
    RandomGenerator rng;
    QStringList log;

    Fixture() {
        grid.cellWidth = 8;
        grid.cellHeight = 6;
        grid.columns = 10;
        grid.rows = 8;
        grid.mosaicWidth = 80;
        grid.mosaicHeight = 48;
        mosaic = testing::noise({80, 48}, 7);
        for (int i = 1; i <= grid.cellCount(); ++i) {
            TPlaced& p = placements[std::size_t(i)];
            p.column = grid.cellColumn(i);
            p.row = grid.cellRow(i);
            p.cell = i;
            // Hides cells 3, 10, 17 and so on up to 80: 12 hidden, 68 visible.
            p.hidden = i % 7 == 3;
            if (p.hidden) {
                QPainter painter(&mosaic);
                painter.fillRect(p.column * 8, p.row * 6, 8, 6, QColor::fromRgb(HiddenColour));
            }
        }
        // A constant clock, so nothing the generator takes from it can differ between runs.
        rng.clock = [] { return 12345u; };
    }

    // Has to run before drawAt() or CinemaTick(). Messages end up in log, which the mask tests
    // read. The settings take duration before frame rate, the reverse of the parameters here; both
    // are doubles, so a swap would compile unnoticed.
    void prepare(int item, double frameRate = 15, double duration = 8, const CinemaMasks& masks = {}) {
        PrepareCinema(*tables, {duration, frameRate, item}, grid, placements, mosaic, masks, rng,
                      [this](const QString& s) { log << s; });
    }
    // Draws a single frame at progress t without going through CinemaTick(). The result is a
    // reference to the one canvas in the tables, so a caller that wants to keep a frame across
    // another draw must copy it.
    const QImage& drawAt(float t) {
        tables->t = t;
        DrawCinemaFrame(*tables, grid, Background);
        return tables->canvas;
    }
    // The mosaic as it should look with its tiles at home: hidden cells show the background.
    QImage atHome() const {
        // Works on a copy, because the mosaic itself must keep the marker colour for the other
        // comparisons.
        QImage expected = mosaic.copy();
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (expected.pixel(x, y) == HiddenColour) expected.setPixel(x, y, Background);
        return expected;
    }
};

// Inverse of DecodeCinemaItem() for the items without a mask. Items 0 and 1 are the mask items,
// then each path takes ten numbers, one per movement: path 5 with movement 1 gives 2 + 50 + 1 =
// 53. Vibrate has the single item 62, so its movement is ignored.
int itemOf(int path, int movement) {
    return path == CinemaVibrate ? 62 : 2 + 10 * path + movement;
}

bool contains(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) return true;
    return false;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the test of the same name. The QFETCH names and types must match the columns added there.
class TestCinema : public QObject {
    Q_OBJECT
private slots:
    void decodeItems_data();
    void decodeItems();
    void steps_data();
    void steps();
    void everyPathReturnsAndHidesHiddenCells_data();
    void everyPathReturnsAndHidesHiddenCells();
    void startsAtHome_data();
    void startsAtHome();
    void linearMovements_data();
    void linearMovements();
    void spiralAndCurveIgnoreTheMovement_data();
    void spiralAndCurveIgnoreTheMovement();
    void maskCoversEveryDarkCell();
    void unusableMaskFallsBack_data();
    void unusableMaskFallsBack();
    void fitMaskKeepsTheAspect();
};

void TestCinema::decodeItems_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("path");
    QTest::addColumn<int>("movement");
    QTest::newRow("use a mask") << 0 << 0 << -2;
    QTest::newRow("use a random mask") << 1 << 0 << -1;
    QTest::newRow("random linear - linear") << 2 << 0 << 0;
    QTest::newRow("blowing to right - linear") << 11 << 0 << 9;
    QTest::newRow("random linear - spiral") << 12 << 1 << 0;
    QTest::newRow("wiggle: exploding - vortex") << 53 << 5 << 1;
    QTest::newRow("blowing to right - vortex") << 61 << 5 << 9;
    QTest::newRow("vibrate") << 62 << 6 << 0;
}

void TestCinema::decodeItems() {
    QFETCH(int, item);
    QFETCH(int, path);
    QFETCH(int, movement);
    const CinemaItem decoded = DecodeCinemaItem(item);
    QCOMPARE(decoded.path, path);
    QCOMPARE(decoded.movement, movement);
    // A negative movement is what marks a mask item: item 0 gives -2 and item 1 gives -1.
    QCOMPARE(decoded.mask(), movement < 0);
}

void TestCinema::steps_data() {
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("halfFrames");
    QTest::addColumn<int>("halfSeconds");
    QTest::newRow("defaults: 15 fps, 8 s") << 15.0 << 8.0 << 60 << 4;
    QTest::newRow("50 fps, 15 s: 7.5 rounds to 8") << 50.0 << 15.0 << 375 << 8;
    // Half the frames is 10 * 6.5 / 2 = 32.5 and has to become 32, while 7.5 in the row above
    // becomes 8. Ties therefore go to the even number; rounding them up would give 33 here.
    QTest::newRow("10 fps, 6.5 s: 32.5 rounds to 32") << 10.0 << 6.5 << 32 << 3;
}

// 2N steps: N drawn on the way out, the farthest point not drawn but waited at, N - 1 back.
void TestCinema::steps() {
    QFETCH(double, frameRate);
    QFETCH(double, duration);
    QFETCH(int, halfFrames);
    QFETCH(int, halfSeconds);
    Fixture f;
    f.prepare(itemOf(CinemaLinear, 0), frameRate, duration);
    CinemaTables& c = *f.tables;
    QCOMPARE(c.halfFrames, halfFrames);
    QCOMPARE(c.halfSeconds, halfSeconds);
    int steps = 0, drawn = 0, pauseAt = -1;
    float previous = -1.0f;
    // The limit turns a run that never finishes into a failed comparison instead of a hang. The
    // counter also advances after the finishing tick, so it ends as the number of ticks.
    for (bool finished = false; !finished && steps < 10000; ++steps) {
        const CinemaStep step = CinemaTick(c, f.grid, Background);
        drawn += step.drawn ? 1 : 0;
        if (step.pause) pauseAt = steps;
        // Checked on the way out only, as progress falls again after the turn. Starting previous
        // at -1 lets a first frame at 0 pass.
        if (step.drawn && steps < halfFrames) QVERIFY(c.t > previous); // rising towards 1
        if (step.drawn) previous = c.t;
        finished = step.finished;
    }
    QCOMPARE(steps, 2 * halfFrames);
    QCOMPARE(drawn, 2 * halfFrames - 1);
    // Steps count from 0, so with 60 half frames steps 0 to 59 go out, step 60 waits and steps 61
    // to 119 come back: 120 steps, 119 of them drawn.
    QCOMPARE(pauseAt, halfFrames);
    // With 32 half frames an even pace would leave 1/32, about 0.031, so this bound also demands
    // that progress moves slowly near home.
    QVERIFY(previous > 0.0f && previous < 0.01f); // the last frame is one step short of home
}

void TestCinema::everyPathReturnsAndHidesHiddenCells_data() {
    QTest::addColumn<int>("item");
    for (int path = 0; path < CinemaPathCount; ++path)
        QTest::addRow("path %d", path) << itemOf(path, 1);
    QTest::newRow("wiggle") << WiggleItem;
}

// Hidden cells are never drawn on any frame, and the snapshot shown at the end is the mosaic as
// it was, pixel for pixel.
void TestCinema::everyPathReturnsAndHidesHiddenCells() {
    QFETCH(int, item);
    Fixture f;
    f.prepare(item, 10, 6);
    CinemaTables& c = *f.tables;
    for (bool finished = false; !finished;) {
        const CinemaStep step = CinemaTick(c, f.grid, Background);
        // Only drawn steps are searched; the waiting step at the turn draws nothing new.
        if (step.drawn && contains(c.canvas, HiddenColour))
            QFAIL(qPrintable(QStringLiteral("a hidden cell drawn at step %1").arg(c.frame - 1)));
        finished = step.finished;
    }
    // Compared with the untouched mosaic, not atHome(), so the hidden cells must be back in their
    // marker colour. QImage equality includes the format, hence the conversion of both sides.
    QCOMPARE(c.snapshot.convertToFormat(QImage::Format_RGB32),
             f.mosaic.convertToFormat(QImage::Format_RGB32));
}

void TestCinema::startsAtHome_data() {
    QTest::addColumn<int>("item");
    for (int path : {CinemaLinear, CinemaSpiral, CinemaWave, CinemaCurve, CinemaVortex})
        for (int movement : {0, 1, 5, 8})
            QTest::addRow("path %d movement %d", path, movement) << itemOf(path, movement);
    // No mask files are passed for this row, so item 0 ends up as random linear movement.
    QTest::newRow("mask fallback") << 0;
}

void TestCinema::startsAtHome() {
    QFETCH(int, item);
    Fixture f;
    f.prepare(item);
    // Takes the progress of frame 0 from CinemaProgress() rather than a literal 0, so the real
    // starting value is tested too.
    QCOMPARE(f.drawAt(CinemaProgress(0, f.tables->halfFrames)), f.atHome());
}

void TestCinema::linearMovements_data() {
    QTest::addColumn<int>("movement");
    QTest::addColumn<int>("bandFrom"); // x range of the drawn pixels at the farthest point
    QTest::addColumn<int>("bandTo");   // empty: every tile has left the picture
    // The band ends at 24 to leave room for a tile whose left edge is at 16 and which is 8 pixels
    // wide.
    QTest::newRow("gathering at left: two cells wide") << 4 << 0 << 16 + 8;
    QTest::newRow("gathering at right") << 5 << 80 - 16 << 80;
    QTest::newRow("falling down: out at the bottom") << 6 << 0 << 0;
    QTest::newRow("rising up: out at the top") << 7 << 0 << 0;
    QTest::newRow("blowing to left: out of the picture") << 8 << 0 << 0;
    QTest::newRow("blowing to right") << 9 << 0 << 0;
}

void TestCinema::linearMovements() {
    QFETCH(int, movement);
    QFETCH(int, bandFrom);
    QFETCH(int, bandTo);
    Fixture f;
    f.prepare(itemOf(CinemaLinear, movement));
    const QImage& far = f.drawAt(1.0f);
    int drawn = 0;
    for (int y = 0; y < far.height(); ++y)
        for (int x = 0; x < far.width(); ++x)
            if (far.pixel(x, y) != Background) {
                ++drawn;
                if (x < bandFrom || x >= bandTo)
                    QFAIL(qPrintable(QStringLiteral("a tile at %1, %2").arg(x).arg(y)));
            }
    // In the rows with an empty band any drawn pixel has already failed in the loop. This
    // comparison matters for the gathering rows, where a blank frame would otherwise pass.
    QCOMPARE(drawn > 0, bandTo > bandFrom);
    // Rows stay put when gathering: a tile's farthest point is on its own row.
    if (movement == 4 || movement == 5)
        for (int i = 1; i <= f.grid.cellCount(); ++i)
            QCOMPARE(f.tables->away[std::size_t(i)].row, f.tables->home[std::size_t(i)].row);
}

void TestCinema::spiralAndCurveIgnoreTheMovement_data() {
    QTest::addColumn<int>("path");
    QTest::addColumn<bool>("ignores");
    QTest::newRow("spiral") << int(CinemaSpiral) << true;
    QTest::newRow("curve") << int(CinemaCurve) << true;
    // The control row: linear frames must change with the farthest points, which proves that
    // overwriting the away table reaches the drawing at all.
    QTest::newRow("linear follows it") << int(CinemaLinear) << false;
}

// The same phases with any other farthest points give the same frames.
void TestCinema::spiralAndCurveIgnoreTheMovement() {
    QFETCH(int, path);
    QFETCH(bool, ignores);
    Fixture f;
    f.prepare(itemOf(path, 0));
    const QImage before = f.drawAt(0.4f).copy();
    // Starts at 1 because the reference frame was prepared with movement 0. Only the away
    // positions are replaced; everything else prepare() set up stays, so a changed frame can come
    // only from them.
    for (int movement = 1; movement < CinemaMovementCount; ++movement) {
        RandomGenerator other{uint32_t(movement)};
        for (int i = 1; i <= f.grid.cellCount(); ++i) {
            TPlaced& away = f.tables->away[std::size_t(i)];
            const TPlaced& home = f.tables->home[std::size_t(i)];
            const QPoint p = MovementTarget(movement, home.column, home.row, f.grid, other);
            away.column = p.x();
            away.row = p.y();
        }
        QCOMPARE(f.drawAt(0.4f) == before, ignores);
    }
}

namespace {

// A dark disc on white, as wide as the mosaic's height.
QString writeDiscMask(const QTemporaryDir& dir) {
    // Fitted to a height of 48 the mask shrinks by half, leaving a disc 40 pixels across. Its area
    // of about 1257 pixels equals some 26 cells of 48 pixels. The file lasts only as long as the
    // caller's QTemporaryDir.
    QImage mask(96, 96, QImage::Format_RGB888);
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(8, 8, 80, 80);
    p.end();
    const QString file = dir.filePath(QStringLiteral("disc.png"));
    mask.save(file);
    return file;
}

} // namespace

void TestCinema::maskCoversEveryDarkCell() {
    QTemporaryDir dir;
    const QString file = writeDiscMask(dir);
    Fixture f;
    f.prepare(0, 15, 8, {{file}, 0});
    // An empty log means the mask was accepted; a fallback would have written its reason there.
    QVERIFY2(f.log.isEmpty(), qPrintable(f.log.join('\n')));
    const CinemaTables& c = *f.tables;
    QCOMPARE(c.path, int(CinemaLinear));
    const QImage fitted = FitMask(QImage(file), 80, 48);
    const int cw = f.grid.cellWidth, ch = f.grid.cellHeight;
    // Every tile's centre lands on a dark point.
    for (int i = 1; i <= f.grid.cellCount(); ++i) {
        const TPlaced& a = c.away[std::size_t(i)];
        QVERIFY(qRed(fitted.pixel(a.column + cw / 2, a.row + ch / 2)) <= MaskDarkLimit);
    }
    // Every dark cell is taken by a visible tile lying exactly on it.
    int darkCells = 0;
    for (int col = 0; col < f.grid.columns; ++col)
        for (int row = 0; row < f.grid.rows; ++row) {
            if (qRed(fitted.pixel(col * cw + cw / 2, row * ch + ch / 2)) > MaskDarkLimit) continue;
            ++darkCells;
            bool covered = false;
            // Hidden tiles do not count, as they are never drawn and would leave a hole in the
            // shape.
            for (int i = 1; i <= f.grid.cellCount() && !covered; ++i)
                covered = !c.home[std::size_t(i)].hidden && c.away[std::size_t(i)].column == col * cw &&
                          c.away[std::size_t(i)].row == row * ch;
            QVERIFY2(covered, qPrintable(QStringLiteral("dark cell %1, %2 left empty").arg(col).arg(row)));
        }
    // If the 68 visible tiles each picked one of 26 dark cells independently, about 26 *
    // (25/26)^68, or 1.8 cells, would be expected to stay empty.
    QVERIFY(darkCells > f.grid.cellCount() / 4); // enough that random picks would collide
}

void TestCinema::unusableMaskFallsBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty mask folder") << "none"
                                       << "holds no picture";
    QTest::newRow("white mask") << "white"
                                << "no dark part";
    QTest::newRow("dark only at the rim") << "rim"
                                          << "no dark part";
    QTest::newRow("unreadable mask") << "broken"
                                     << "cannot be read";
}

// The search ends, the log says why, and the tiles move by "Random linear".
void TestCinema::unusableMaskFallsBack() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QStringList files;
    const QString file = dir.filePath(QStringLiteral("mask.png"));
    if (kind == QLatin1String("white") || kind == QLatin1String("rim")) {
        // Same aspect as the mosaic, so the fitted mask is this picture.
        QImage mask(80, 48, QImage::Format_RGB888);
        mask.fill(Qt::black);
        if (kind == QLatin1String("white"))
            mask.fill(Qt::white);
        else
            QPainter(&mask).fillRect(6, 4, 68, 40, Qt::white); // a tile centre lands in 8..72 x 6..42
        // The temporary painter is destroyed at the end of its own statement, so painting is
        // complete before the save.
        mask.save(file);
        files << file;
    } else if (kind == QLatin1String("broken")) {
        // Leaving this block closes the file, so its content is on disk before prepare() tries to
        // read it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not a picture");
        files << file;
    }
    for (int item : {0, 1}) {
        Fixture f;
        f.prepare(item, 15, 8, {files, 0});
        // Exactly one message: the reason must be neither missing nor repeated.
        QCOMPARE(f.log.size(), 1);
        QVERIFY2(f.log.first().contains(reason), qPrintable(f.log.first()));
        QCOMPARE(f.tables->movement, 0);
        QCOMPARE(f.tables->path, int(CinemaLinear));
        int moved = 0;
        for (int i = 1; i <= f.grid.cellCount(); ++i)
            moved += f.tables->away[std::size_t(i)].column != f.tables->home[std::size_t(i)].column;
        // Asks for more than 40 of the 80 tiles, not all, since a random target can share the
        // column of a tile's home.
        QVERIFY(moved > f.grid.cellCount() / 2);
    }
}

void TestCinema::fitMaskKeepsTheAspect() {
    // Scaled by 2 to fill the width, the mask becomes 80 x 20 and, centred in 48 rows, covers y 14
    // to 33. The samples at y 4 and 44 lie outside that band, the one at 24 inside.
    QImage wide(40, 10, QImage::Format_RGB888); // four times wider than high, the mosaic 5:3
    wide.fill(Qt::black);
    const QImage fitted = FitMask(wide, 80, 48);
    QCOMPARE(fitted.size(), QSize(80, 48));
    QCOMPARE(qRed(fitted.pixel(40, 4)), 255);  // white band above
    QCOMPARE(qRed(fitted.pixel(40, 24)), 0);   // the mask, centred
    QCOMPARE(qRed(fitted.pixel(40, 44)), 255); // white band below
    QCOMPARE(qRed(fitted.pixel(1, 24)), 0);    // as wide as the mosaic
}

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it for
// the test to link.
QTEST_MAIN(TestCinema)
#include "tst_cinema.moc"
