/*
 * Holds the geometry of the animation. MovementTarget picks a tile's farthest point once, during
 * preparation; CinemaPosition then computes its place for a given t from home, that point and the
 * tile's phase and angle. CinemaProgress supplies t, which rises from 0 to 1 and falls back, so
 * the same formulas serve the way out and the way home.
 */
#include "CinemaMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

int sign(RandomGenerator& rng) {
    return rng.next(100) <= 50 ? -1 : 1;
}

// From the centre towards the tile, turned by up to 14 degrees.
float outward(int hx, int hy, int W, int H, RandomGenerator& rng) {
    // The arguments are x, then y, so the angle counts from the downward axis and sine belongs to
    // x, cosine to y. A tile straight right of the centre gets 90 degrees.
    const float base = std::atan2(float(hx) - float(W) / 2.0f, float(hy) - float(H) / 2.0f);
    return base + float(rng.next(15)) * Pi / 180.0f;
}

} // namespace

int CinemaRound(float v) {
    return int(std::nearbyint(v));
}

QPoint MovementTarget(int m, int hx, int hy, const MosaicGrid& grid, RandomGenerator& rng) {
    const int W = grid.mosaicWidth, H = grid.mosaicHeight, cw = grid.cellWidth;
    switch (m) {
    case 0: {
        const int s1 = sign(rng), s2 = sign(rng);
        const int dx = rng.next(W), dy = rng.next(H);
        return {hx + dx * s1, hy + dy * s2};
    }
    case 1: {
        const float theta = outward(hx, hy, W, H, rng);
        // For 800x600 each radius lies between 300 and 1099, drawn separately for x and y and
        // measured from home.
        const float half = float(std::min(W, H)) / 2.0f;
        const float rx = half + float(rng.next(std::max(W, H)));
        const float ry = half + float(rng.next(std::max(W, H)));
        return {CinemaRound(std::sin(theta) * rx) + hx, CinemaRound(std::cos(theta) * ry) + hy};
    }
    case 2: {
        // The target lies on the ellipse that touches the four sides of the mosaic; case 3 shrinks
        // it by factors from 0 to 0.99 and so lands inside.
        const float theta = outward(hx, hy, W, H, rng);
        return {CinemaRound(float(W) / 2.0f + std::sin(theta) * float(W) / 2.0f),
                CinemaRound(float(H) / 2.0f + std::cos(theta) * float(H) / 2.0f)};
    }
    case 3: {
        const float theta = outward(hx, hy, W, H, rng);
        const float fx = float(rng.next(100)) / 100.0f;
        const float fy = float(rng.next(100)) / 100.0f;
        return {CinemaRound(float(W) / 2.0f + std::sin(theta) * float(W) / 2.0f * fx),
                CinemaRound(float(H) / 2.0f + std::cos(theta) * float(H) / 2.0f * fy)};
    }
    case 4:
        return {rng.next(2 * cw), hy};
    case 5:
        return {W - 2 * cw + rng.next(2 * cw), hy};
    case 6:
        // A full height is added before the random part, so the tile ends below the picture from
        // any row: H = 600 and hy = 100 give 700 to 1199. Cases 7 to 9 do the same for the other
        // sides.
        return {hx, hy + H + rng.next(H - hy)};
    case 7:
        return {hx, hy - H - rng.next(hy)};
    case 8:
        return {hx - W - rng.next(hx), hy};
    case 9:
        return {hx + W + rng.next(W - hx), hy};
    default:
        return {hx, hy};
    }
}

QPoint CinemaPosition(const CinemaTables& c, int i, float t, int width, int height) {
    const TPlaced& home = c.home[std::size_t(i)];
    const TPlaced& away = c.away[std::size_t(i)];
    const float hx = float(home.column), hy = float(home.row);
    const float dx = float(away.column - home.column), dy = float(away.row - home.row);
    const float W = float(width), H = float(height);
    const float phi = float(away.phase & 0xFF) / 255.0f * 2.0f * Pi;
    float x = hx, y = hy;
    // The item is tested before the path. Four waves fit into t from 0 to 1; x ends at the target,
    // while y only swings about home and ignores dy.
    if (c.item == WiggleItem) {
        const float wave = std::sin(8.0f * Pi * t);
        x = hx + dx * t + wave * t * W / 50.0f;
        y = hy + wave * H / 50.0f;
    } else {
        switch (c.path) {
        case CinemaLinear:
            x = hx + t * dx;
            y = hy + t * dy;
            break;
        case CinemaSpiral: {
            const float a = 2.0f * Pi * t + phi;
            // The radius grows to the shorter side of the mosaic; the target is not used, only the
            // phase.
            const float r = t * std::min(W, H);
            x = hx + r * std::sin(a);
            y = hy + r * std::cos(a);
            break;
        }
        case CinemaWave: {
            const float a = (4.0f * Pi + phi) * t;
            const float L = float(CinemaRound(std::max(W, H) / 10.0f));
            x = hx + L * std::sin(a) - t * dx;
            y = hy + L * std::sin(a) - t * dy;
            break;
        }
        case CinemaCurve: {
            // The direction sways by at most 22.5 degrees about the one set by the phase, and the
            // distance grows with t, again without the target.
            const float alpha = std::sin(2.0f * Pi * t + phi) * Pi / 8.0f;
            const float g = t * std::sin(alpha), h = t * std::cos(alpha);
            x = hx + (g * std::sin(phi) + h * std::cos(phi)) * W;
            y = hy + (g * std::cos(phi) - h * std::sin(phi)) * H;
            break;
        }
        case CinemaRain: {
            // Higher rows leave first: s is 0 at the top and 0.34 halfway down. From t = s to s +
            // 0.3, u runs from -6 to 6 and f from about 0.002 to 0.998. As s stays below 0.68, the
            // lowest row also arrives before t = 1.
            const float s = 0.68f * hy / H;
            const float u = (t - s) / 0.3f * 12.0f - 6.0f;
            const float f = 1.0f / (std::exp(-u) + 1.0f);
            x = hx + f * dx;
            y = hy + f * dy;
            break;
        }
        case CinemaVortex: {
            // The tile swings out and back twice before it settles: v is 0.25 at t = 0.125, 0 at
            // 0.375, 1.25 at 0.625, 0 at 0.875 and 1 at the end.
            const float v = t * (std::sin(4.0f * Pi * t) + 1.0f);
            x = hx + v * dx;
            y = hy + v * dy;
            break;
        }
        case CinemaVibrate: {
            const float lambda = 5.0f * float(c.halfSeconds) * float(c.fps) * t + phi / 2.0f;
            const float beta = float(away.angle) * Pi / 180.0f;
            // 1 - 1 / (e^-tau + 1), written so that e^-tau (e^117 at t = 0) never overflows.
            const float tau = (t - 0.95f) / 0.05f * 6.0f - 3.0f;
            // Fades the vibration: s is nearly 1 for most of the way, 0.5 at t = 0.975 and about
            // 0.05 at t = 1.
            const float s = 1.0f / (std::exp(tau) + 1.0f);
            x = hx + std::sin(lambda) * std::fabs(dx) * s * std::sin(beta);
            y = hy + std::cos(lambda) * std::fabs(dy) * s * std::cos(beta);
            break;
        }
        default:
            break;
        }
    }
    return {CinemaRound(x), CinemaRound(y)};
}

float CinemaProgress(int n, int halfFrames) {
    const float N = float(halfFrames);
    // The angle runs from 0 to a half turn over 2N steps, and the cubed sine makes the start and
    // the end slow. With N = 60, step 30 gives about 0.35, step 60 gives 1 and step 90 again 0.35.
    // halfFrames must be above 0.
    const float a =
        n <= halfFrames ? float(n) / N * Pi / 2.0f : float(n - halfFrames) / N * Pi / 2.0f + Pi / 2.0f;
    const float s = std::sin(a);
    return s * s * s;
}

} // namespace velmora
