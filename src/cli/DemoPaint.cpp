/*
 * Supplies the building blocks of the demo images: colour arithmetic, seeded noise and ridge
 * lines, soft painted blobs, and passes that rewrite finished pixels. Nothing is kept between
 * calls. What carries over is the caller's DemoRandom, which advances with each draw, so adding or
 * reordering draws changes whatever is generated after them. The pixel passes cast scan lines to
 * QRgb and therefore need 32-bit rows.
 */
#include "cli/DemoPaint.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

int clampByte(double v) {
    return int(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// Eases t in 0..1 with zero slope at both ends, so neighbouring noise cells meet without a crease;
// 0.25 becomes 0.15625.
double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor(
        clampByte(a.red() + (b.red() - a.red()) * t), clampByte(a.green() + (b.green() - a.green()) * t),
        clampByte(a.blue() + (b.blue() - a.blue()) * t), clampByte(a.alpha() + (b.alpha() - a.alpha()) * t));
}

QColor Shade(const QColor& c, double degrees, double saturation, double value) {
    float h, s, v, a;
    c.getHsvF(&h, &s, &v, &a);
    // Qt reports hue -1 for greys. Any valid hue will do there, since their saturation of 0 stays
    // 0 after scaling.
    if (h < 0) h = 0;
    double hue = std::fmod(h + degrees / 360.0, 1.0);
    // fmod keeps the sign of its dividend: hue 10 turned by -30 degrees gives -20/360, which wraps
    // to 340/360.
    if (hue < 0) hue += 1.0;
    return QColor::fromHsvF(float(hue), float(std::clamp(s * saturation, 0.0, 1.0)),
                            float(std::clamp(v * value, 0.0, 1.0)), a);
}

std::vector<float> FractalNoise(int width, int height, double cellSize, int octaves, DemoRandom& rng) {
    std::vector<float> out(std::size_t(width) * height, 0.0f);
    double weight = 1.0;
    for (int o = 0; o < octaves; ++o) {
        const double cell = std::max(1.0, cellSize / (1 << o));
        // The two extra points keep x0 + 1 and the row below inside the lattice: width 100 with
        // cell 50 gives gw 4, and the last pixel reads points 1 and 2.
        const int gw = int(width / cell) + 2, gh = int(height / cell) + 2;
        std::vector<float> lattice(std::size_t(gw) * gh);
        for (float& v : lattice)
            v = float(rng.unit());
        for (int y = 0; y < height; ++y) {
            const double fy = y / cell;
            const int y0 = int(fy);
            const double ty = smooth(fy - y0);
            const float* r0 = &lattice[std::size_t(y0) * gw];
            const float* r1 = r0 + gw;
            float* row = &out[std::size_t(y) * width];
            for (int x = 0; x < width; ++x) {
                const double fx = x / cell;
                const int x0 = int(fx);
                const double tx = smooth(fx - x0);
                const double top = r0[x0] + (r0[x0 + 1] - r0[x0]) * tx;
                const double bottom = r1[x0] + (r1[x0 + 1] - r1[x0]) * tx;
                row[x] += float(weight * (top + (bottom - top) * ty));
            }
        }
        weight *= 0.5;
    }
    // Stretch to the full range so that every tile gets visible structure.
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    // Copied out first because the loop overwrites the elements that lo and hi point to. The floor
    // on span turns a flat field into zeros instead of dividing by zero. Width and height must be
    // at least 1, or there is no minimum to read.
    const float low = *lo, span = std::max(1e-6f, *hi - *lo);
    for (float& v : out)
        v = (v - low) / span;
    return out;
}

void SoftBlob(QPainter& p, QPointF centre, double rx, double ry, const QColor& colour) {
    if (rx <= 0 || ry <= 0) return;
    // The gradient lives on a unit circle that the painter transform stretches to rx by ry, so one
    // radial gradient serves any ellipse. The colour stays solid to 55% of the radius. Save and
    // restore leave the caller's pen, brush and transform as they were.
    QRadialGradient g(QPointF(0, 0), 1.0);
    QColor edge = colour;
    edge.setAlpha(0);
    g.setColorAt(0.0, colour);
    g.setColorAt(0.55, colour);
    g.setColorAt(1.0, edge);
    p.save();
    p.translate(centre);
    p.scale(rx, ry);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    p.restore();
}

QPainterPath Ridge(double width, double bottom, double baseY, double amplitude, double roughness,
                   DemoRandom& rng) {
    // Midpoint displacement over 65 points.
    constexpr int n = 64;
    std::vector<double> y(n + 1);
    y[0] = baseY + rng.range(-amplitude, amplitude);
    y[n] = baseY + rng.range(-amplitude, amplitude);
    double spread = amplitude;
    // Each round fills the points halfway between known ones, so n must be a power of two. The
    // random spread shrinks per round, by 0.55 at roughness 0.5; a higher roughness keeps more of
    // the fine jaggedness.
    for (int step = n; step > 1; step /= 2) {
        for (int i = 0; i < n; i += step)
            y[i + step / 2] = (y[i] + y[i + step]) / 2 + rng.range(-spread, spread);
        spread *= 0.35 + 0.4 * roughness;
    }
    QPainterPath path(QPointF(0, bottom));
    for (int i = 0; i <= n; ++i)
        path.lineTo(width * i / n, y[i]);
    path.lineTo(width, bottom);
    path.closeSubpath();
    return path;
}

void AddGrain(QImage& image, int amount, DemoRandom& rng) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One offset for all three channels changes brightness rather than tint; amount 3
            // gives -3 to 3.
            const int n = int(rng.next() % unsigned(2 * amount + 1)) - amount;
            const QRgb c = row[x];
            row[x] = qRgba(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255), qAlpha(c));
        }
    }
}

void Vignette(QImage& image, double strength) {
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    const double norm = 1.0 / (cx * cx + cy * cy);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double dy = (y + 0.5 - cy) * (y + 0.5 - cy);
        for (int x = 0; x < image.width(); ++x) {
            const double d = ((x + 0.5 - cx) * (x + 0.5 - cx) + dy) * norm;
            // d is the squared distance from the centre, 1 at the corners, and is squared again to
            // keep the middle almost untouched. With strength 0.35, halfway to a corner d is 0.25
            // and f about 0.98; at the corner f is 0.65.
            const double f = 1.0 - strength * d * d;
            const QRgb c = row[x];
            row[x] =
                qRgba(clampByte(qRed(c) * f), clampByte(qGreen(c) * f), clampByte(qBlue(c) * f), qAlpha(c));
        }
    }
}

QColor MeanColour(const QImage& image) {
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            sum[0] += qRed(row[x]);
            sum[1] += qGreen(row[x]);
            sum[2] += qBlue(row[x]);
        }
    }
    const double n = std::max(1.0, double(image.width()) * image.height());
    return QColor(clampByte(sum[0] / n), clampByte(sum[1] / n), clampByte(sum[2] / n));
}

void SetMeanColour(QImage& image, const QColor& target) {
    const double t[3] = {double(target.red()), double(target.green()), double(target.blue())};
    const double luma = 0.299 * t[0] + 0.587 * t[1] + 0.114 * t[2];
    // Clipping moves the mean again, so a second pass with plain offsets settles it.
    for (int pass = 0; pass < 3; ++pass) {
        const QColor m = MeanColour(image);
        const double mean[3] = {double(m.red()), double(m.green()), double(m.blue())};
        // Only the first pass reduces contrast: a target luma of 35 halves it, and one from 70 to
        // 185 leaves it alone. Later passes just shift.
        const double k = pass == 0 ? std::clamp(std::min(luma, 255.0 - luma) / 70.0, 0.3, 1.0) : 1.0;
        int lut[3][256];
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                lut[c][v] = clampByte(t[c] + (v - mean[c]) * k);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = row[x];
                row[x] = qRgba(lut[0][qRed(c)], lut[1][qGreen(c)], lut[2][qBlue(c)], qAlpha(c));
            }
        }
    }
}

} // namespace velmora
