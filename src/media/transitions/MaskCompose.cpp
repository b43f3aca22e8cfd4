/*
 * Combines a start and an end frame into one output frame, each pixel taken from either frame or
 * mixed from both. The three passes differ in what decides the share: a threshold moving through a
 * luma map, a byte mask, or one weight for the whole frame. All of them take their size from out
 * and walk the inputs row by row as 32-bit pixels, so the inputs must be at least that large.
 * Nothing is kept between calls.
 */
#include "media/transitions/MaskCompose.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Red and blue go through one multiplication: blue's sum is at most 255 * 256 = 65280, so it
// cannot carry into red. A w above 256 would wrap iw.
inline QRgb mix(QRgb a, QRgb b, unsigned w) { // w in 0..256
    const unsigned iw = 256 - w;
    const unsigned rb = (((a & 0xff00ff) * iw + (b & 0xff00ff) * w) >> 8) & 0xff00ff;
    const unsigned g = (((a & 0x00ff00) * iw + (b & 0x00ff00) * w) >> 8) & 0x00ff00;
    return 0xff000000u | rb | g;
}

} // namespace

void ComposeLuma(const QImage& from, const QImage& to, const LumaMap& map, double t, QImage& out, int soft) {
    const int w = out.width();
    const int h = out.height();
    soft = std::max(soft, 0);
    // The edge runs from -soft (nothing shown yet) to 65536 + soft (all shown), so both ends are exact.
    const double span = 65536.0 + 2.0 * soft;
    // With soft 7864 and t 0.5 the edge is 40632 - 7864 = 32768, so a pixel valued 32768 has d = 0
    // and gets weight 128, an even mix.
    const long edge = std::lround(std::clamp(t, 0.0, 1.0) * span) - soft;
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(from.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(to.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Rows are found by out's width and map.width is not consulted, so the map must have been
        // made for exactly this frame size.
        const std::uint16_t* v = map.values.data() + std::size_t(y) * std::size_t(w);
        if (soft == 0) {
            // A select rather than a branch: scattered maps (random points) would mispredict half the time.
            const std::int32_t e = std::int32_t(std::clamp(edge, -1L, 65536L));
            for (int x = 0; x < w; ++x) {
                // True negates to all ones and false stays 0, so the mask keeps either b or a
                // whole.
                const QRgb pick = QRgb(-QRgb(std::int32_t(v[x]) < e));
                o[x] = (b[x] & pick) | (a[x] & ~pick);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const long d = edge - long(v[x]); // > 0: the edge has passed this pixel
                if (d >= soft)
                    o[x] = b[x];
                else if (d <= -soft)
                    o[x] = a[x];
                else
                    o[x] = mix(a[x], b[x], unsigned((d + soft) * 256 / (2 * soft)));
            }
        }
    }
}

void ComposeMask(const QImage& from, const QImage& to, const QImage& mask, QImage& out) {
    const int w = out.width();
    const int h = out.height();
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(from.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(to.constScanLine(y));
        const uchar* m = mask.constScanLine(y);
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned k = m[x];
            // Adding the top bit stretches the byte towards mix's 0..256 range: 127 stays 127, 128
            // becomes 129, 254 becomes 255.
            o[x] = k == 0 ? a[x] : k == 255 ? b[x] : mix(a[x], b[x], k + (k >> 7));
        }
    }
}

void BlendFrames(const QImage& from, const QImage& to, int weight, QImage& out) {
    const unsigned w = unsigned(std::clamp(weight, 0, 256));
    const int width = out.width();
    for (int y = 0; y < out.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(from.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(to.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            o[x] = mix(a[x], b[x], w);
    }
}

} // namespace velmora
