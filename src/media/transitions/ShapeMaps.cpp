#include "media/transitions/ShapeMaps.h"

#include "media/transitions/SampledMap.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace velmora {

namespace {

// Spiky outlines cover the frame corners only at several times the size at which they are seen
// whole; growing them by the square of the progress keeps them readable for longer.
double growthPower(Outline outline) {
    switch (outline) {
    case Outline::Star5:
    case Outline::Star6:
    case Outline::Explosion:
    case Outline::Bolt:
    case Outline::Cross:
    case Outline::DiagonalCross:
        return 0.5;
    default:
        return 1.0;
    }
}

// The gauge over the frame's border: its largest value is at a corner or edge, never inside.
std::pair<float, float> borderRange(const ShapeGauge& g, QSize size, float cx, float cy, float unit) {
    float lo = 1e30f;
    float hi = 0;
    auto take = [&](float x, float y) {
        const float v = g((x - cx) / unit, (y - cy) / unit);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    const int w = size.width();
    const int h = size.height();
    for (int x = 0; x < w; ++x) {
        take(float(x), 0);
        take(float(x), float(h - 1));
    }
    for (int y = 0; y < h; ++y) {
        take(0, float(y));
        take(float(w - 1), float(y));
    }
    return {lo, hi};
}

struct Seat {
    float x, y;     // centre
    float cos, sin; // turn of the outline
    float start;    // progress at which it appears
    float growth;   // gauge units per unit of progress
};

// The smallest value over the seats within two cells of (x, y): a star's points reach well beyond
// its neighbours before its hollows have closed, and a nearer ring would cut them off straight.
template <class Gauge>
float nearestSeat(const Gauge& g, const std::vector<Seat>& seats, int cols, int rows, float cw, float ch,
                  float x, float y) {
    const int ci = std::clamp(int(x / cw), 0, cols - 1);
    const int cj = std::clamp(int(y / ch), 0, rows - 1);
    float best = 1e30f;
    for (int j = std::max(cj - 2, 0); j <= std::min(cj + 2, rows - 1); ++j)
        for (int i = std::max(ci - 2, 0); i <= std::min(ci + 2, cols - 1); ++i) {
            const Seat& s = seats[std::size_t(j) * cols + i];
            const float dx = x - s.x;
            const float dy = y - s.y;
            const float v = s.start + s.growth * g(s.cos * dx + s.sin * dy, -s.sin * dx + s.cos * dy);
            best = std::min(best, v);
        }
    return best;
}

// Many seats cost 25 gauge lookups a sample; a coarser grid on big frames keeps the start short.
int seatStep(QSize size) {
    return size.height() > 720 ? 3 : 2;
}

int rowsFor(QSize size, int rows) {
    return std::clamp(rows, 1, std::max(size.height(), 1));
}
int colsFor(QSize size, int rows) {
    const double cols = double(rows) * size.width() / std::max(size.height(), 1);
    return std::clamp(int(std::lround(cols)), 1, std::max(size.width(), 1));
}

} // namespace

LumaMap CentreShapeMap(QSize size, Outline outline, CentreMode mode, double aspect) {
    const ShapeGauge g(outline, aspect);
    const float cx = (size.width() - 1) / 2.0f;
    const float cy = (size.height() - 1) / 2.0f;
    const float unit = std::max(size.height(), 1) / 2.0f;
    const auto [fits, covers] = borderRange(g, size, cx, cy, unit);
    auto gauge = [&](float x, float y) { return g((x - cx) / unit, (y - cy) / unit); };
    const double power = growthPower(outline);
    if (mode == CentreMode::Out) return SampledMap(size, 2, gauge, power);
    if (mode == CentreMode::In) return SampledMap(size, 2, gauge, power, true);
    // Both fronts reach the meeting outline together; it stays a little inside the frame so the
    // last of the start frame is the whole outline.
    const float meet = 0.85f * fits;
    const float edge = covers; // clang before 16 cannot capture a structured binding
    return SampledMap(size, 2, [&](float x, float y) {
        const float v = gauge(x, y);
        return v < meet ? v / meet : (edge - v) / std::max(edge - meet, 1e-6f);
    });
}

LumaMap ShapeGridMap(QSize size, Outline outline) {
    const int rows = rowsFor(size, 3);
    const int cols = colsFor(size, rows);
    const float cw = float(size.width()) / cols;
    const float ch = float(size.height()) / rows;
    // Rectangles and diamonds take the cell's shape so that they close the grid exactly.
    const bool cellShaped = outline == Outline::Rectangle || outline == Outline::Diamond;
    const ShapeGauge g(outline, cellShaped ? cw / ch : 1.0);
    std::vector<Seat> seats;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            seats.push_back({(i + 0.5f) * cw, (j + 0.5f) * ch, 1, 0, 0, 2.0f / ch});
    return SampledMap(size, seatStep(size),
                      [&](float x, float y) { return nearestSeat(g, seats, cols, rows, cw, ch, x, y); });
}

LumaMap ScatteredShapesMap(QSize size, Outline outline, quint32 seed) {
    const int rows = rowsFor(size, 6);
    const int cols = colsFor(size, rows);
    const float cw = float(size.width()) / cols;
    const float ch = float(size.height()) / rows;
    const ShapeGauge g(outline);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Hearts stay upright; the other shapes lie at any angle.
    const float tilt = outline == Outline::Heart ? 0.3f : 3.1416f;
    std::vector<Seat> seats;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const float a = (unit(rng) * 2 - 1) * tilt;
            const float x = (i + 0.2f + 0.6f * unit(rng)) * cw;
            const float y = (j + 0.2f + 0.6f * unit(rng)) * ch;
            // A shape reaches about its cell's size a fifth of the way after it appears, so most of them
            // are seen whole before they merge.
            seats.push_back({x, y, std::cos(a), std::sin(a), 0.8f * unit(rng), 0.2f / (0.5f * ch)});
        }
    return SampledMap(size, seatStep(size),
                      [&](float x, float y) { return nearestSeat(g, seats, cols, rows, cw, ch, x, y); });
}

} // namespace velmora
