/*
 * Turns a wipe pattern into a map holding one 16-bit value per pixel, where a lower value means
 * the pixel turns earlier in the transition. Each public function describes its pattern as a float
 * field over the frame, often a distance, an angle or a random rank, and hands it to build, which
 * samples it and stretches it to 0..65535. Only the order and relative spacing of a field's values
 * matter, so fields may be negative or in pixels. Seeded functions start their own generator from
 * the seed, and no state is shared between calls.
 */
#include "media/transitions/LumaMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace velmora {

namespace {

constexpr float Never = std::numeric_limits<float>::max();
constexpr float Pi = std::numbers::pi_v<float>;

// Fills the map from a field over the pixel centres, stretched so the first pixel turns at t = 0
// and the last at t = 1 whatever the field's own range. evenPace reorders the values by rank, so
// the end frame covers a share t of the frame at t: fronts that merge (a union of two shreds)
// would otherwise cover most of it by halfway.
template <class Field> LumaMap build(QSize size, Field field, bool evenPace = false) {
    // The field is called exactly once per pixel, row by row from the top left, before this
    // function returns. Callers rely on that: some fields capture locals by reference, and one
    // draws from a generator as it goes. A negative size is clamped to 0 and gives an empty map.
    LumaMap map;
    map.width = std::max(size.width(), 0);
    map.height = std::max(size.height(), 0);
    const std::size_t count = std::size_t(map.width) * std::size_t(map.height);
    std::vector<float> raw(count);
    float lo = Never;
    float hi = -Never;
    std::size_t i = 0;
    for (int y = 0; y < map.height; ++y) {
        const float v = (float(y) + 0.5f) / float(map.height);
        for (int x = 0; x < map.width; ++x, ++i) {
            const float u = (float(x) + 0.5f) / float(map.width);
            const float f = field(u, v, x, y);
            raw[i] = f;
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
    }
    map.values.resize(count);
    // A flat field has no range to stretch, so scale 0 puts every pixel at 0 instead of dividing
    // by zero.
    const float scale = hi > lo ? 65535.0f / (hi - lo) : 0.0f;
    for (i = 0; i < count; ++i)
        map.values[i] = std::uint16_t(std::min((raw[i] - lo) * scale + 0.5f, 65535.0f));
    if (evenPace && count > 0) {
        // A counting sort: after the running sum, below[k] is the number of pixels whose value is
        // less than k. Four pixels at 0, 0, 100 and 65535 become 0, 0, 32767 and 49151; equal
        // values stay equal. The 64-bit counts keep the product with 65535 from overflowing on
        // large frames.
        std::vector<std::uint64_t> below(65537, 0); // pixels with a smaller value
        for (const auto value : map.values)
            ++below[value + 1u];
        for (std::size_t k = 1; k < below.size(); ++k)
            below[k] += below[k - 1];
        for (auto& value : map.values)
            value = std::uint16_t(below[value] * 65535 / count);
    }
    return map;
}

// Distance from the side in [0, 1] of the frame's extent.
inline float fromSide(Side side, float u, float v) {
    switch (side) {
    case Side::Left:
        return u;
    case Side::Right:
        return 1.0f - u;
    case Side::Top:
        return v;
    case Side::Bottom:
        return 1.0f - v;
    }
    return u;
}

inline bool horizontalMotion(Side side) {
    return side == Side::Left || side == Side::Right;
}

// Distance from the corner's own side, 0 there and 1 at the far side, so one formula serves all
// four corners.
inline float cornerU(Corner c, float u) {
    return c == Corner::TopLeft || c == Corner::BottomLeft ? u : 1.0f - u;
}
inline float cornerV(Corner c, float v) {
    return c == Corner::TopLeft || c == Corner::TopRight ? v : 1.0f - v;
}

// Strips a few pixels thick at any size, but never fewer than two across the frame.
int stripSize(QSize size, int across) {
    // Measured on the shorter side: 1920x1080 with across 80 gives 13 pixels. The result is at
    // least 1 because callers divide by it.
    return std::max(1, std::min(size.width(), size.height()) / std::max(across, 2));
}

// Advances the caller's generator, so the order of calls is part of the pattern a seed produces.
std::vector<float> randomValues(std::size_t n, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> r(n);
    for (auto& value : r)
        value = unit(random);
    return r;
}

// std::atan2 over two million pixels stalls the start of a sweep by tens of milliseconds; this one
// is within 1e-5 rad, finer than a map's step.
inline float atan2Fast(float y, float x) {
    const float ax = std::abs(x);
    const float ay = std::abs(y);
    const float big = std::max(ax, ay);
    // The centre pixel of a frame with odd width and height lands exactly here; without this the
    // ratio below would be 0/0.
    if (big == 0) return 0;
    const float z = std::min(ax, ay) / big;
    const float z2 = z * z;
    // The polynomial covers only ratios from 0 to 1, an eighth of a turn; the lines below mirror
    // the result into the other octants. For y = 2, x = -1 the ratio 0.5 gives 0.464, the steep
    // case makes it 1.107, and the negative x makes it 2.034.
    float a = z * (0.99997726f +
                   z2 * (-0.33262347f +
                         z2 * (0.19354346f + z2 * (-0.11643287f + z2 * (0.05265332f + z2 * -0.01172120f)))));
    if (ay > ax) a = Pi / 2 - a;
    if (x < 0) a = Pi - a;
    return y < 0 ? -a : a;
}

// Angle on screen, growing clockwise (y points down), 0 pointing up, in [0, 2 pi).
inline float clockAngle(float dx, float dy) {
    float a = atan2Fast(dy, dx) + Pi / 2;
    return a < 0 ? a + 2 * Pi : a;
}

} // namespace

LumaMap LinearMap(QSize size, Side from, bool stepped) {
    if (!stepped) return build(size, [=](float u, float v, int, int) { return fromSide(from, u, v); });
    // The front is a staircase of six bands, each starting a little after the one before. On 1080
    // rows a band is 180 high, and row 540 is in band 3, which adds 0.2 * 3 / 5 = 0.12.
    const int steps = 6;
    const bool rows = horizontalMotion(from);
    const int across = rows ? size.height() : size.width();
    return build(size, [=](float u, float v, int x, int y) {
        const int step = std::min(steps - 1, (rows ? y : x) * steps / std::max(across, 1));
        return 0.8f * fromSide(from, u, v) + 0.2f * float(step) / float(steps - 1);
    });
}

LumaMap CentreBoxMap(QSize size, bool inward) {
    return build(size, [=](float u, float v, int, int) {
        // The larger of the two distances makes the front a rectangle with the frame's
        // proportions, 0 at the centre and 1 on the border.
        const float d = std::max(std::abs(2 * u - 1), std::abs(2 * v - 1));
        return inward ? 1.0f - d : d;
    });
}

LumaMap CornerBoxMap(QSize size, Corner corner) {
    return build(
        size, [=](float u, float v, int, int) { return std::max(cornerU(corner, u), cornerV(corner, v)); });
}

LumaMap SplitMap(QSize size, bool horizontal, bool fromCentre) {
    return build(size, [=](float u, float v, int, int) {
        const float d = std::abs(2 * (horizontal ? v : u) - 1);
        return fromCentre ? d : 1.0f - d;
    });
}

LumaMap QuartersMap(QSize size) {
    return build(size, [](float u, float v, int, int) {
        // Near 0 only where both axes are close to an edge, so four boxes grow from the corners
        // and meet in a cross along the middle lines, which turns last.
        return std::max(1.0f - std::abs(2 * u - 1), 1.0f - std::abs(2 * v - 1));
    });
}

LumaMap CurvedSideMap(QSize size, Side from) {
    // The middle of the edge leads, so the front is a bow.
    return build(size, [=](float u, float v, int, int) {
        const float across = horizontalMotion(from) ? 2 * v - 1 : 2 * u - 1;
        // Values go down to about -0.3 at the middle of the starting edge; build shifts the range
        // back to 0.
        return fromSide(from, u, v) - 0.3f * (1.0f - across * across);
    });
}

LumaMap CurvedCornerMap(QSize size, Corner corner) {
    const float w = float(size.width());
    const float h = float(size.height());
    return build(size, [=](float u, float v, int, int) {
        // Uses pixels instead of fractions so that the front is a circular arc on a frame that is
        // not square.
        return std::hypot(cornerU(corner, u) * w, cornerV(corner, v) * h);
    });
}

LumaMap BarsMap(QSize size, Side from, BarOrder order) {
    const bool rows = horizontalMotion(from);
    const int bar = stripSize(size, 10);
    const Side back = from == Side::Left    ? Side::Right
                      : from == Side::Right ? Side::Left
                      : from == Side::Top   ? Side::Bottom
                                            : Side::Top;
    return build(size, [=](float u, float v, int x, int y) {
        const bool odd = ((rows ? y : x) / bar) % 2 == 1;
        const float d = fromSide(from, u, v);
        // Comb runs even bars over 0..0.7 and odd ones over 0.3..1, so they overlap. ThenBack
        // finishes the even bars by 0.5 before the odd ones return from the far side. Opposite
        // runs both sets at once, towards each other.
        switch (order) {
        case BarOrder::Comb:
            return 0.7f * d + (odd ? 0.3f : 0.0f);
        case BarOrder::ThenBack:
            return odd ? 0.5f + 0.5f * fromSide(back, u, v) : 0.5f * d;
        case BarOrder::Opposite:
            return odd ? fromSide(back, u, v) : d;
        }
        return d;
    });
}

LumaMap ShredMap(QSize size, Shred kind, std::uint32_t seed) {
    std::mt19937 random(seed);
    const int strip = stripSize(size, 80);
    // The extra entry covers the partial strip left over when the size is not a multiple of strip.
    // Rows are drawn before columns for every kind, so swapping these two lines changes the
    // pattern of a given seed.
    const auto rowLag = randomValues(std::size_t(size.height() / strip + 1), random);
    const auto columnLag = randomValues(std::size_t(size.width() / strip + 1), random);
    constexpr float lag = 0.35f;
    // The last argument of this call compares enumerator values, so the order in which Shred
    // declares its kinds decides which of them are paced by rank.
    return build(
        size,
        [&](float u, float v, int x, int y) {
            // Rows move sideways, columns up and down; each strip has its own lag.
            const auto row = [&](float d) { return (1 - lag) * d + lag * rowLag[std::size_t(y / strip)]; };
            const auto col = [&](float d) { return (1 - lag) * d + lag * columnLag[std::size_t(x / strip)]; };
            const float horizon = std::abs(2 * v - 1);
            const float vcentre = std::abs(2 * u - 1);
            // min joins two shreds: a pixel turns as soon as either front reaches it. FromCentre
            // takes max instead, so a pixel waits for both fronts and the opening grows as a
            // ragged box.
            switch (kind) {
            case Shred::Left:
                return row(u);
            case Shred::Right:
                return row(1 - u);
            case Shred::Top:
                return col(v);
            case Shred::Bottom:
                return col(1 - v);
            case Shred::TopLeft:
                return std::min(col(v), row(u));
            case Shred::TopRight:
                return std::min(col(v), row(1 - u));
            case Shred::BottomLeft:
                return std::min(col(1 - v), row(u));
            case Shred::BottomRight:
                return std::min(col(1 - v), row(1 - u));
            case Shred::HorizonLeft:
                return std::min(col(horizon), row(u));
            case Shred::HorizonRight:
                return std::min(col(horizon), row(1 - u));
            case Shred::TopVCentre:
                return std::min(col(v), row(vcentre));
            case Shred::BottomVCentre:
                return std::min(col(1 - v), row(vcentre));
            case Shred::FromCentre:
                return std::max(row(vcentre), col(horizon));
            case Shred::ToCentre:
                return std::min(row(1 - vcentre), col(1 - horizon));
            case Shred::InHorizon:
                return col(1 - horizon);
            case Shred::InVCentre:
                return row(1 - vcentre);
            case Shred::OutHorizon:
                return col(horizon);
            case Shred::OutVCentre:
                return row(vcentre);
            }
            return u;
        },
        kind >= Shred::TopLeft && kind <= Shred::ToCentre);
}

LumaMap CircleMap(QSize size, bool inward) {
    const float cx = float(size.width()) / 2;
    const float cy = float(size.height()) / 2;
    return build(size, [=](float, float, int x, int y) {
        const float r = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
        // Negating the radius reverses the order, so the corners turn first and the centre last.
        return inward ? -r : r;
    });
}

LumaMap CrisscrossMap(QSize size, unsigned rows, unsigned columns, bool bounce, unsigned leading) {
    const int strip = stripSize(size, 8);
    // One axis: strips from the first side (left or top), the second, or both in turn.
    const auto axis = [=](unsigned sides, unsigned first, unsigned second, float d, bool odd) {
        const bool a = sides & first;
        const bool b = sides & second;
        // With both sides in use, even and odd strips run towards each other. The strips of a
        // leading side take 0..0.75 and the others 0.25..1; with no leader all start together. If
        // leading names both sides, the first one wins.
        if (a && b) {
            if (leading & first) return odd ? 0.25f + 0.75f * (1 - d) : 0.75f * d;
            if (leading & second) return odd ? 0.25f + 0.75f * d : 0.75f * (1 - d);
            return odd ? 1 - d : d;
        }
        // An unused axis must never win the min below, so it returns the largest float. If neither
        // axis is used, the field is flat and build returns all zeros.
        if (!a && !b) return Never;
        const float near = a ? d : 1 - d;
        // Bouncing fills the even strips in the first half, then the odd ones from the opposite
        // side in the second. Otherwise all strips start from the same side, the odd ones a
        // quarter later.
        if (bounce) return odd ? 0.5f + 0.5f * (1 - near) : 0.5f * near;
        return 0.75f * near + (odd ? 0.25f : 0.0f);
    };
    return build(size, [=](float u, float v, int x, int y) {
        const float r = axis(rows, FromLeft, FromRight, u, (y / strip) % 2 == 1);
        const float c = axis(columns, FromTop, FromBottom, v, (x / strip) % 2 == 1);
        return std::min(r, c);
    });
}

LumaMap DiagonalMap(QSize size, Corner corner) {
    // Points with an equal sum lie on a line parallel to the diagonal that misses the corner, so
    // the front reaches both neighbouring corners at the same moment.
    return build(size, [=](float u, float v, int, int) { return cornerU(corner, u) + cornerV(corner, v); });
}

LumaMap DiagonalSweepMap(QSize size, bool clockwise) {
    // Turns about a top corner from the top edge down to the side, passing the diagonal halfway.
    return build(size, [=](float u, float v, int, int) { return atan2Fast(v, clockwise ? u : 1 - u); });
}

LumaMap HalfSweepMap(QSize size, bool clockwise) {
    const float cx = float(size.width()) / 2;
    const float cy = float(size.height()) / 2;
    // A line through the centre, starting level, turns half a circle.
    return build(size, [=](float, float, int x, int y) {
        float a = atan2Fast(float(y) + 0.5f - cy, float(x) + 0.5f - cx);
        if (!clockwise) a = -a;
        // Folding by pi gives opposite directions the same value, so both halves of the line sweep
        // at once: -pi/4 and 3pi/4 both become 3pi/4. Adding 2 pi first matters because fmod keeps
        // the sign of its first argument.
        return std::fmod(a + 2 * Pi, Pi);
    });
}

LumaMap FullSweepMap(QSize size, bool expanding) {
    const float cx = float(size.width()) / 2;
    const float cy = float(size.height()) / 2;
    const float reach = std::hypot(cx, cy);
    return build(size, [=](float, float, int x, int y) {
        const float dx = float(x) + 0.5f - cx;
        const float dy = float(y) + 0.5f - cy;
        const float a = clockAngle(dx, dy) / (2 * Pi);
        // When expanding, a pixel turns only after both the clock hand and a circle growing from
        // the centre have passed it.
        return expanding ? std::max(a, std::hypot(dx, dy) / reach) : a;
    });
}

LumaMap StarburstMap(QSize size, int rays, bool growing) {
    const float cx = float(size.width()) / 2;
    const float cy = float(size.height()) / 2;
    const float reach = std::hypot(cx, cy);
    // rays must be positive, since it divides the full circle.
    const float sector = 2 * Pi / float(rays);
    return build(size, [=](float, float, int x, int y) {
        const float dx = float(x) + 0.5f - cx;
        const float dy = float(y) + 0.5f - cy;
        // Position within the pixel's own sector, so all sectors sweep together. With 4 rays a
        // sector is 90 degrees, and a pixel at 135 degrees gets 0.5.
        const float turn = std::fmod(clockAngle(dx, dy), sector) / sector;
        return growing ? 0.6f * turn + 0.4f * std::hypot(dx, dy) / reach : turn;
    });
}

LumaMap SpeckleMap(QSize size, Side from, std::uint32_t seed) {
    std::mt19937 random(seed);
    constexpr int grain = 2; // visible on a projector, still fine
    // One spare column and row of noise cover the odd pixel at the right or bottom edge.
    const int gw = size.width() / grain + 1;
    const auto noise = randomValues(std::size_t(gw) * std::size_t(size.height() / grain + 1), random);
    return build(size, [&](float u, float v, int x, int y) {
        // A pixel at distance d turns somewhere between 0.7 d and 0.7 d + 0.3, which scatters the
        // front into a band of grains.
        return 0.7f * fromSide(from, u, v) +
               0.3f * noise[std::size_t(y / grain) * gw + std::size_t(x / grain)];
    });
}

LumaMap BlindsMap(QSize size, bool horizontal) {
    constexpr int slats = 10;
    return build(size, [=](float u, float v, int, int) {
        const float p = (horizontal ? v : u) * slats;
        // The fraction restarts at 0 in each slat, so all of them open in step: 0.37 across the
        // frame is 3.7 slats, which gives 0.7.
        return p - std::floor(p);
    });
}

LumaMap UnevenBlindsMap(QSize size, Side from, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> width(0.4f, 1.6f);
    // Slat edges along the direction of travel, in [0, 1], counted from the named side.
    std::vector<float> edges{0.0f};
    for (int i = 0; i < 10; ++i)
        edges.push_back(edges.back() + width(random));
    // Copied before the division because the loop changes the last edge too; that edge becomes
    // exactly 1.
    const float total = edges.back();
    for (auto& e : edges)
        e /= total;
    return build(size, [&](float u, float v, int, int) {
        // Staying below the last edge guarantees that upper_bound finds one, and the first edge,
        // 0, guarantees an entry before it. Both iterators are dereferenced below.
        const float d = std::min(fromSide(from, u, v), 0.999999f);
        const auto next = std::upper_bound(edges.begin(), edges.end(), d);
        const float start = *(next - 1);
        const float within = (d - start) / (*next - start);
        // Each slat takes half of the time to open, and slats further along start later. In a slat
        // from 0.2 to 0.3, the point 0.25 gets 0.1 + 0.25 = 0.35.
        return 0.5f * start + 0.5f * within;
    });
}

LumaMap RandomBarsMap(QSize size, Side from, std::uint32_t seed) {
    std::mt19937 random(seed);
    const bool rows = horizontalMotion(from);
    const int bar = stripSize(size, 24);
    const auto start = randomValues(std::size_t((rows ? size.height() : size.width()) / bar + 1), random);
    return build(size, [&](float u, float v, int x, int y) {
        // The random start weighs more than the travel, so bars set off in random order, yet each
        // still fills from the named side.
        return 0.65f * start[std::size_t((rows ? y : x) / bar)] + 0.35f * fromSide(from, u, v);
    });
}

LumaMap DiagonalBoxesMap(QSize size) {
    const int cell = stripSize(size, 6);
    return build(size, [=](float, float, int x, int y) {
        const float fx = (float(x % cell) + 0.5f) / float(cell);
        const float fy = (float(y % cell) + 0.5f) / float(cell);
        // The part within a cell stays below 1, so one diagonal of cells is finished before the
        // next begins. Cell (1, 2) covers 3 to 4, growing from its top left corner.
        return float(x / cell + y / cell) + std::max(fx, fy);
    });
}

LumaMap RandomBoxesMap(QSize size, int boxesOnShortSide, std::uint32_t seed) {
    std::mt19937 random(seed);
    const int cell = stripSize(size, boxesOnShortSide);
    // Rounded up so that cut-off boxes at the right and bottom have an entry too: 1920x1080 with 6
    // boxes gives cells of 180, 11 columns and 6 rows.
    const int columns = (size.width() + cell - 1) / cell;
    const int count = columns * ((size.height() + cell - 1) / cell);
    std::vector<float> order(std::size_t(std::max(count, 0)));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = float(i);
    // Shuffling the ranks, rather than drawing random values, gives each box its own turn, evenly
    // spaced in time.
    std::shuffle(order.begin(), order.end(), random);
    return build(size, [&](float, float, int x, int y) {
        return order[std::size_t(y / cell) * std::size_t(columns) + std::size_t(x / cell)];
    });
}

LumaMap RandomPointsMap(QSize size, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Draws while build walks the pixels, so the pattern depends on its row-by-row order. The
    // upper 16 bits match the map's resolution and fit a float exactly.
    return build(size, [&](float, float, int, int) { return float(random() >> 16); });
}

} // namespace velmora
