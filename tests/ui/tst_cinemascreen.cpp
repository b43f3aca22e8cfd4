#include "cinema/Cinema.h"
#include "cinema/CinemaMotion.h"
#include "ui/CinemaScreen.h"
#include "ui/FitScaler.h"

#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <memory>

using namespace velmora;

namespace {

constexpr QRgb Background = 0xff000001u;
constexpr QRgb HiddenColour = 0xff00ff00u;

// 10 x 8 cells of 12 x 10 pixels, each of one colour of its own; every seventh cell hidden.
// Flat cells keep their colour when scaled, so the two ways of drawing can be matched pixel by pixel.
struct Fixture {
    MosaicGrid grid;
    PlacementList placements = makePlacementList();
    QImage mosaic{120, 80, QImage::Format_RGB32};
    std::unique_ptr<CinemaTables> tables = std::make_unique<CinemaTables>();
    RandomGenerator rng;
    QSet<QRgb> pure{Background};

    Fixture() {
        grid.cellWidth = 12;
        grid.cellHeight = 10;
        grid.columns = 10;
        grid.rows = 8;
        grid.mosaicWidth = 120;
        grid.mosaicHeight = 80;
        for (int i = 1; i <= grid.cellCount(); ++i) {
            TPlaced& p = placements[std::size_t(i)];
            p.column = grid.cellColumn(i);
            p.row = grid.cellRow(i);
            p.cell = i;
            p.hidden = i % 7 == 3;
            const QRgb colour = p.hidden ? HiddenColour : qRgb(40 + 2 * i, 255 - 3 * i, (i * 37) % 256);
            if (!p.hidden) pure.insert(colour);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x)
                    mosaic.setPixel(p.column * 12 + x, p.row * 10 + y, colour);
        }
        rng.clock = [] { return 4242u; };
    }
    void prepare(int item) { PrepareCinema(*tables, {8, 15, item}, grid, placements, mosaic, {}, rng, {}); }
    // The frame as the window drew it before: at the mosaic's size, then scaled as a whole.
    QImage throughTheMosaic(QSize size) {
        DrawCinemaFrame(*tables, grid, Background);
        FitScaler scaler;
        scaler.setSizes(tables->canvas.size(), size);
        return scaler.scaled(tables->canvas);
    }
};

// Pixels of `a` of a pure colour that `b` does not show within one pixel around.
int unmatched(const QImage& a, const QImage& b, const QSet<QRgb>& pure) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb c = a.pixel(x, y);
            if (!pure.contains(c)) continue;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == c;
            count += found ? 0 : 1;
        }
    return count;
}

int itemOf(int path, int movement) {
    return path == CinemaVibrate ? 62 : 2 + 10 * path + movement;
}

} // namespace

class TestCinemaScreen : public QObject {
    Q_OBJECT
private slots:
    void matchesTheMosaicSizeFrame_data();
    void matchesTheMosaicSizeFrame();
    void atHomeEveryCellFillsItsScaledPlace();
};

void TestCinemaScreen::matchesTheMosaicSizeFrame_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QSize>("size");
    QTest::newRow("linear random, 0.61") << itemOf(CinemaLinear, 0) << QSize(73, 49);
    QTest::newRow("linear outward, 0.5") << itemOf(CinemaLinear, 1) << QSize(60, 40);
    QTest::newRow("spiral") << itemOf(CinemaSpiral, 2) << QSize(73, 49);
    QTest::newRow("wave") << itemOf(CinemaWave, 0) << QSize(73, 49);
    QTest::newRow("curve") << itemOf(CinemaCurve, 3) << QSize(73, 49);
    QTest::newRow("rain") << itemOf(CinemaRain, 6) << QSize(73, 49);
    QTest::newRow("vortex") << itemOf(CinemaVortex, 8) << QSize(60, 40);
    QTest::newRow("wiggle") << WiggleItem << QSize(73, 49);
    QTest::newRow("vibrate") << itemOf(CinemaVibrate, 0) << QSize(73, 49);
    QTest::newRow("enlarged") << itemOf(CinemaLinear, 2) << QSize(179, 119);
}

// The same tiles at the same places in the same order, within a pixel of rounding, at several
// steps of the animation, with the work shared out or not; a hidden cell is never drawn.
void TestCinemaScreen::matchesTheMosaicSizeFrame() {
    QFETCH(int, item);
    QFETCH(QSize, size);
    Fixture f;
    f.prepare(item);
    CinemaTables& c = *f.tables;
    const int N = c.halfFrames;
    CinemaScreen screen;
    screen.prepare(c, f.grid, size, QThreadPool::globalInstance());
    QCOMPARE(screen.size(), size);
    QImage frame;
    for (int n : {0, 3, N / 2, N - 1, N + 1, N + N / 2, 2 * N - 1}) {
        c.t = CinemaProgress(n, N);
        screen.draw(c, f.grid, Background, frame, n % 2 ? nullptr : QThreadPool::globalInstance());
        QCOMPARE(frame.size(), size);
        const QImage before = f.throughTheMosaic(size);
        // The old frame blends the rims of tiles it scales; where tiles overlap to slivers of a
        // pixel or two it has no pure pixel left, the new one may still have one.
        const int pixels = size.width() * size.height();
        const int added = unmatched(frame, before, f.pure), lost = unmatched(before, frame, f.pure);
        QVERIFY2(
            added <= pixels * 6 / 100 && lost <= pixels / 100,
            qPrintable(QStringLiteral("step %1: %2 pixels new, %3 missing").arg(n).arg(added).arg(lost)));
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                QVERIFY(frame.pixel(x, y) != HiddenColour);
    }
}

// Edges rounded alike for home and flight: at t = 0 the cells tile the picture without a seam or
// an overlap, each in its own colour, and a hidden cell shows the background.
void TestCinemaScreen::atHomeEveryCellFillsItsScaledPlace() {
    Fixture f;
    f.prepare(itemOf(CinemaLinear, 0));
    CinemaScreen screen;
    const QSize size(73, 49);
    screen.prepare(*f.tables, f.grid, size, nullptr);
    f.tables->t = 0;
    QImage frame;
    screen.draw(*f.tables, f.grid, Background, frame, nullptr);
    const double sx = 73.0 / 120, sy = 49.0 / 80;
    for (int i = 1; i <= f.grid.cellCount(); ++i) {
        const TPlaced& p = f.placements[std::size_t(i)];
        const int x0 = int(std::nearbyint(p.column * 12 * sx)),
                  x1 = int(std::nearbyint((p.column + 1) * 12 * sx));
        const int y0 = int(std::nearbyint(p.row * 10 * sy)), y1 = int(std::nearbyint((p.row + 1) * 10 * sy));
        const QRgb expected = p.hidden ? Background : f.mosaic.pixel(p.column * 12, p.row * 10);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                QCOMPARE(frame.pixel(x, y), expected);
    }
}

QTEST_MAIN(TestCinemaScreen)
#include "tst_cinemascreen.moc"
