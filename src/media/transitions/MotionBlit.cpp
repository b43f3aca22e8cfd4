/*
 * Places pictures on an output frame by walking the output pixels and looking up the source pixel
 * behind each one, which leaves no holes at any scale or angle. Upright drawing works out the
 * source columns and rows once per call and reuses them across the rectangle; turned drawing steps
 * through the source in fixed point. Both clip to the output first, sample at pixel centres and
 * average neighbours when shrinking. Pixels outside the placed picture are left as they were, so
 * the caller paints the background first.
 */
#include "media/transitions/MotionBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora::motion {

namespace {

// Pixels whose centres lie in [lo, hi), clipped to [0, limit).
std::pair<int, int> coveredSpan(double lo, double hi, int limit) {
    // Pixel i has its centre at i + 0.5, so lo 1.5 and hi 4.2 give 1 and 4, covering pixels 1, 2
    // and 3. Rectangles that share an edge neither overlap nor leave a gap.
    const int a = std::clamp(int(std::ceil(lo - 0.5)), 0, limit);
    const int b = std::clamp(int(std::ceil(hi - 0.5)), 0, limit);
    return {a, std::max(a, b)};
}

// Source index of each covered output pixel along one axis.
void sourceIndices(int from, int to, double dstLo, double dstLen, int srcLo, int srcLen,
                   std::vector<int>& idx) {
    // Needs dstLen above 0 and srcLen of at least 1; DrawScaled returns early otherwise. dstLo is
    // the unclipped edge, so a picture partly off the frame still shows the right part.
    idx.resize(std::size_t(std::max(0, to - from)));
    const double step = srcLen / dstLen;
    for (int i = from; i < to; ++i) {
        // Shrinking 8 source pixels to 4 gives a step of 2 and the indices 1, 3, 5 and 7. The
        // clamp below catches rounding at the far edge.
        const int s = int(std::floor((i + 0.5 - dstLo) * step));
        idx[std::size_t(i - from)] = srcLo + std::clamp(s, 0, srcLen - 1);
    }
}

} // namespace

void CopyFrame(const QImage& src, QImage& out) {
    const std::size_t bytes = std::size_t(out.width()) * 4;
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.scanLine(y), src.constScanLine(y), bytes);
}

void FillBlack(QImage& out, QRect area) {
    area &= out.rect();
    // bottom() is inclusive, and an area wholly outside the frame becomes an empty rectangle whose
    // bottom lies above its top, so no row is visited.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::fill(o + area.left(), o + area.left() + area.width(), 0xff000000u);
    }
}

void DrawScaled(const QImage& src, QRect srcRect, QRectF dst, QImage& out, unsigned shade) {
    // Clipping comes before the mapping, so whatever part of srcRect remains is stretched over the
    // whole of dst.
    srcRect &= src.rect();
    if (srcRect.isEmpty() || dst.width() <= 0 || dst.height() <= 0) return;
    const auto [x0, x1] = coveredSpan(dst.left(), dst.right(), out.width());
    const auto [y0, y1] = coveredSpan(dst.top(), dst.bottom(), out.height());
    if (x0 >= x1 || y0 >= y1) return;
    // Kept per thread, so the index buffers are reused from call to call without locking.
    thread_local std::vector<int> xs, ys;
    sourceIndices(x0, x1, dst.left(), dst.width(), srcRect.left(), srcRect.width(), xs);
    sourceIndices(y0, y1, dst.top(), dst.height(), srcRect.top(), srcRect.height(), ys);
    const int n = x1 - x0;
    // A picture shrunk well below its size takes the mean of two source pixels along each
    // shrunk axis: a mosaic's fine detail would otherwise shimmer from frame to frame.
    const int ox = dst.width() < 0.75 * srcRect.width() ? 1 : 0;
    const int oy = dst.height() < 0.75 * srcRect.height() ? 1 : 0;
    if (ox || oy) {
        const int right = srcRect.left() + srcRect.width() - 1, bottom = srcRect.top() + srcRect.height() - 1;
        for (int y = y0; y < y1; ++y) {
            const int sy = ys[std::size_t(y - y0)];
            const auto* s0 = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
            // The second row and column stop at the edge of srcRect, so averaging does not pull in
            // pixels from outside the part being drawn.
            const auto* s1 = reinterpret_cast<const QRgb*>(src.constScanLine(std::min(sy + oy, bottom)));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y)) + x0;
            for (int i = 0; i < n; ++i) {
                const int a = xs[std::size_t(i)], b = std::min(a + ox, right);
                const QRgb m = !oy   ? Mean2(s0[a], s0[b])
                               : !ox ? Mean2(s0[a], s1[a])
                                     : Mean4(s0[a], s0[b], s1[a], s1[b]);
                o[i] = shade >= 256 ? m : Shade(m, shade);
            }
        }
        return;
    }
    // Unscaled placements are plain row copies.
    const bool straight = shade >= 256 && xs.back() - xs.front() == n - 1;
    for (int y = y0; y < y1; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(ys[std::size_t(y - y0)]));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y)) + x0;
        if (straight) {
            std::memcpy(o, s + xs.front(), std::size_t(n) * 4);
        } else if (shade >= 256) {
            for (int i = 0; i < n; ++i)
                o[i] = s[xs[std::size_t(i)]];
        } else {
            for (int i = 0; i < n; ++i)
                o[i] = Shade(s[xs[std::size_t(i)]], shade);
        }
    }
}

void DrawTurned(const QImage& src, QRect srcRect, QPointF centre, double scale, double angle, QImage& out) {
    srcRect &= src.rect();
    if (srcRect.isEmpty() || scale < 1e-3) return;
    const double c = std::cos(angle), s = std::sin(angle);
    // Half the scaled size. A 200 by 100 picture turned a quarter has hw 100 and hh 50, which
    // gives ex 50 and ey 100 below.
    const double hw = srcRect.width() / 2.0 * scale, hh = srcRect.height() / 2.0 * scale;
    // Bounding box of the turned rectangle.
    const double ex = std::abs(hw * c) + std::abs(hh * s), ey = std::abs(hw * s) + std::abs(hh * c);
    const auto [x0, x1] = coveredSpan(centre.x() - ex, centre.x() + ex, out.width());
    const auto [y0, y1] = coveredSpan(centre.y() - ey, centre.y() + ey, out.height());
    if (x0 >= x1 || y0 >= y1) return;
    const double csx = srcRect.left() + srcRect.width() / 2.0, csy = srcRect.top() + srcRect.height() / 2.0;
    constexpr double one = 65536.0;
    // One output pixel to the right moves the source point by (c, -s) / scale, held in 1/65536
    // pixel: at scale 2 and angle 0, dx is 32768 and dy is 0.
    const auto dx = std::int64_t(std::llround(c / scale * one));
    const auto dy = std::int64_t(std::llround(-s / scale * one));
    const int left = srcRect.left(), right = srcRect.left() + srcRect.width();
    const int top = srcRect.top(), bottom = srcRect.top() + srcRect.height();
    const PixelRows pixels(src);
    const bool shrunk = scale < 0.75; // averaged, as in DrawScaled
    for (int y = y0; y < y1; ++y) {
        const double py = y + 0.5 - centre.y(), px = x0 + 0.5 - centre.x();
        // Turns the pixel's offset from centre backwards to find its source. Starting each row
        // afresh keeps rounding from building up: over 1920 pixels the steps drift by at most 960
        // units, about 0.015 of a pixel.
        auto sx = std::int64_t(std::llround((csx + (px * c + py * s) / scale) * one));
        auto sy = std::int64_t(std::llround((csy + (-px * s + py * c) / scale) * one));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = x0; x < x1; ++x, sx += dx, sy += dy) {
            // The shift rounds down, so a point just left of column 0 becomes -1 and is rejected
            // below, where a division would give 0.
            const int ix = int(sx >> 16), iy = int(sy >> 16);
            if (ix < left || ix >= right || iy < top || iy >= bottom) continue;
            if (shrunk) {
                const int jx = std::min(ix + 1, right - 1), jy = std::min(iy + 1, bottom - 1);
                o[x] = Mean4(pixels.at(ix, iy), pixels.at(jx, iy), pixels.at(ix, jy), pixels.at(jx, jy));
            } else {
                o[x] = pixels.at(ix, iy);
            }
        }
    }
}

} // namespace velmora::motion
