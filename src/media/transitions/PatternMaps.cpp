#include "media/transitions/PatternMaps.h"

#include "media/transitions/SampledMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace velmora {

namespace {

int cellCount(int rows, QSize size) {
    const double cols = double(rows) * size.width() / std::max(size.height(), 1);
    return std::clamp(int(std::lround(cols)), 1, std::max(size.width(), 1));
}

} // namespace

LumaMap PuzzleMap(QSize size, quint32 seed) {
    const int w = std::max(size.width(), 1);
    const int h = std::max(size.height(), 1);
    const int rows = std::clamp(5, 1, h);
    const int cols = cellCount(rows, size);
    const float cw = float(w) / cols;
    const float ch = float(h) / rows;
    std::mt19937 rng(seed);
    // Each inner edge has one tab, pushed into the cell on the right of / below it (+1) or into
    // the cell on its left / above it (-1).
    std::vector<int> tabRight(std::size_t(rows) * cols), tabDown(std::size_t(rows) * cols);
    for (auto& t : tabRight)
        t = rng() & 1 ? 1 : -1;
    for (auto& t : tabDown)
        t = rng() & 1 ? 1 : -1;
    std::vector<int> order(std::size_t(rows) * cols);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<int> rank(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        rank[std::size_t(order[k])] = int(k);

    const float side = std::min(cw, ch);
    const float radius = 0.17f * side;
    const float reach = 0.12f * side; // the tab's centre beyond the edge; the rest is its neck
    auto inTab = [&](float x, float y, float tx, float ty) {
        return (x - tx) * (x - tx) + (y - ty) * (y - ty) < radius * radius;
    };
    // The piece that owns (x, y): its own cell unless a neighbour's tab reaches in.
    auto owner = [&](float x, float y) {
        const int i = std::clamp(int(x / cw), 0, cols - 1);
        const int j = std::clamp(int(y / ch), 0, rows - 1);
        const float mx = (i + 0.5f) * cw;
        const float my = (j + 0.5f) * ch;
        if (i > 0 && tabRight[std::size_t(j * cols + i - 1)] > 0 && inTab(x, y, i * cw + reach, my))
            return j * cols + i - 1;
        if (i < cols - 1 && tabRight[std::size_t(j * cols + i)] < 0 && inTab(x, y, (i + 1) * cw - reach, my))
            return j * cols + i + 1;
        if (j > 0 && tabDown[std::size_t((j - 1) * cols + i)] > 0 && inTab(x, y, mx, j * ch + reach))
            return (j - 1) * cols + i;
        if (j < rows - 1 && tabDown[std::size_t(j * cols + i)] < 0 && inTab(x, y, mx, (j + 1) * ch - reach))
            return (j + 1) * cols + i;
        return j * cols + i;
    };
    LumaMap map{w, h, std::vector<std::uint16_t>(std::size_t(w) * std::size_t(h))};
    const float n = float(order.size());
    for (int y = 0; y < h; ++y) {
        std::uint16_t* out = map.values.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = std::uint16_t((rank[std::size_t(owner(x + 0.5f, y + 0.5f))] + 0.5f) / n * 65535.0f);
    }
    return map;
}

LumaMap SpiralMap(QSize size, bool clockwise) {
    const int w = std::max(size.width(), 1);
    const int h = std::max(size.height(), 1);
    const int rows = std::clamp(7, 1, h);
    const int cols = cellCount(rows, size);
    // Walk the blocks from the top left corner, turning (right for clockwise on screen, left for
    // counter-clockwise) at the border and at blocks already taken.
    std::vector<int> rank(std::size_t(rows) * cols, -1);
    std::vector<int> heading(rank.size());
    int i = 0, j = 0;
    int dx = clockwise ? 1 : 0, dy = clockwise ? 0 : 1;
    for (int k = 0; k < rows * cols; ++k) {
        rank[std::size_t(j * cols + i)] = k;
        auto free = [&](int a, int b) {
            return a >= 0 && a < cols && b >= 0 && b < rows && rank[std::size_t(b * cols + a)] < 0;
        };
        if (!free(i + dx, j + dy)) {
            const int ndx = clockwise ? -dy : dy;
            const int ndy = clockwise ? dx : -dx;
            dx = ndx;
            dy = ndy;
        }
        heading[std::size_t(j * cols + i)] = dx > 0 ? 0 : dx < 0 ? 1 : dy > 0 ? 2 : 3;
        i += dx;
        j += dy;
    }
    // Within a block the edge runs the way the walk leaves it, so the spiral is one moving band.
    LumaMap map{w, h, std::vector<std::uint16_t>(std::size_t(w) * std::size_t(h))};
    const float n = float(rows * cols);
    for (int y = 0; y < h; ++y) {
        const int bj = std::min(y * rows / h, rows - 1);
        const float y0 = float(bj * h / rows);
        const float bh = float((bj + 1) * h / rows) - y0;
        std::uint16_t* out = map.values.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const int bi = std::min(x * cols / w, cols - 1);
            const float x0 = float(bi * w / cols);
            const float bw = float((bi + 1) * w / cols) - x0;
            const std::size_t b = std::size_t(bj * cols + bi);
            const float fx = (x - x0 + 0.5f) / bw;
            const float fy = (y - y0 + 0.5f) / bh;
            const float along = heading[b] == 0   ? fx
                                : heading[b] == 1 ? 1 - fx
                                : heading[b] == 2 ? fy
                                                  : 1 - fy;
            out[x] = std::uint16_t(std::clamp((rank[b] + along) / n * 65535.0f, 0.0f, 65535.0f));
        }
    }
    return map;
}

LumaMap ArrowMap(QSize size, Edge from) {
    const float w = float(std::max(size.width(), 1));
    const float h = float(std::max(size.height(), 1));
    const bool across = from == Edge::Left || from == Edge::Right;
    // The arrowhead's sides run back at this slope from its point on the centre line.
    constexpr float slope = 0.6f;
    return SampledMap(size, 2, [=](float x, float y) {
        if (across) {
            const float run = from == Edge::Left ? x : w - 1 - x;
            return run + slope * std::fabs(y - (h - 1) / 2);
        }
        const float run = from == Edge::Top ? y : h - 1 - y;
        return run + slope * std::fabs(x - (w - 1) / 2);
    });
}

LumaMap BowTieMap(QSize size, bool horizontal) {
    const float hw = std::max(size.width() - 1, 1) / 2.0f;
    const float hh = std::max(size.height() - 1, 1) / 2.0f;
    // Wedges start at the middles of two opposite edges and meet point to point in the centre
    // half way through.
    return SampledMap(size, 2, [=](float x, float y) {
        const float u = std::fabs(x - hw) / hw;
        const float v = std::fabs(y - hh) / hh;
        return horizontal ? (1 - u) + v : (1 - v) + u;
    });
}

LumaMap ZigzagMap(QSize size, bool horizon, bool outwards) {
    const float w = float(std::max(size.width(), 1));
    const float h = float(std::max(size.height(), 1));
    const float along = horizon ? w : h;
    const float period = std::max(along / 8, 2.0f);
    const float teeth = period / 2;
    return SampledMap(size, 2, [=](float x, float y) {
        const float pos = horizon ? x : y;
        const float off = horizon ? std::fabs(y - (h - 1) / 2) : std::fabs(x - (w - 1) / 2);
        const float half = (horizon ? h - 1 : w - 1) / 2;
        const float phase = pos / period - std::floor(pos / period);
        const float tooth = teeth * std::fabs(2 * phase - 1);
        return (outwards ? off : half - off) + tooth;
    });
}

} // namespace velmora
