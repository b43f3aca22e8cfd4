#pragma once
// A luma map from a field sampled on a coarse grid: the field may be costly per point, the map
// is filled by interpolation.

#include "media/transitions/MaskCompose.h"

#include <QSize>
#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

// Samples field(x, y) every step pixels, scales it to 0..65535 (raised to power, reversed if
// asked) and interpolates between the samples.
template <class Field>
inline LumaMap SampledMap(QSize size, int step, Field field, double power = 1.0, bool reversed = false) {
    const int w = std::max(size.width(), 1);
    const int h = std::max(size.height(), 1);
    const int nx = (w - 1) / step + 2;
    const int ny = (h - 1) / step + 2;
    std::vector<float> s(std::size_t(nx) * std::size_t(ny));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            s[std::size_t(j) * nx + i] =
                field(float(std::min(i * step, w - 1)), float(std::min(j * step, h - 1)));
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    const float base = *lo;
    const float range = std::max(*hi - *lo, 1e-6f);
    for (float& v : s) {
        double u = std::clamp((v - base) / range, 0.0f, 1.0f);
        if (power == 0.5)
            u = std::sqrt(u);
        else if (power != 1.0)
            u = std::pow(u, power);
        v = float(reversed ? 1.0 - u : u) * 65535.0f;
    }
    LumaMap map{w, h, std::vector<std::uint16_t>(std::size_t(w) * std::size_t(h))};
    // Column indexes and weights once, then each row is one blend of two sample rows and one
    // pass along it: no division per pixel.
    const float inv = 1.0f / float(step);
    std::vector<int> column(static_cast<std::size_t>(w));
    std::vector<float> weight(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        column[std::size_t(x)] = x / step;
        weight[std::size_t(x)] = float(x % step) * inv;
    }
    std::vector<float> row(static_cast<std::size_t>(nx));
    for (int y = 0; y < h; ++y) {
        const float fy = float(y % step) * inv;
        const float* r0 = s.data() + std::size_t(y / step) * nx;
        const float* r1 = r0 + nx;
        for (int i = 0; i < nx; ++i)
            row[std::size_t(i)] = r0[i] + (r1[i] - r0[i]) * fy;
        std::uint16_t* out = map.values.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const float* r = row.data() + column[std::size_t(x)];
            out[x] =
                std::uint16_t(int(std::min(r[0] + (r[1] - r[0]) * weight[std::size_t(x)] + 0.5f, 65535.0f)));
        }
    }
    return map;
}

} // namespace velmora
