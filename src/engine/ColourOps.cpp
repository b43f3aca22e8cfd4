/*
 * Recolours whole pictures: two grey conversions with different weights, the operator's
 * corrections, and an automatic correction in two phases. In the automatic one, AutoCorrectLevels
 * counts value and saturation histograms, then AutoCorrectWith turns them into two 256-entry maps
 * and applies these to the pixels. Counting must be complete before mapping, because each map
 * depends on the histogram's total. As24 brings pictures to three bytes per pixel and shares the
 * data when they already have that format.
 */
#include "ColourOps.h"

#include "Parallel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

uchar ToByte(double v) {
    return uchar(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

QImage As24(const QImage& picture) {
    return picture.format() == QImage::Format_RGB888 ? picture
                                                     : picture.convertToFormat(QImage::Format_RGB888);
}

// Level -> equalised level moved by `factor` from where it was.
std::array<int, 256> PartialEqualisation(const std::array<qint64, 256>& histogram, double factor) {
    // The count of the lowest occupied level is subtracted, so that level equalises to 0 and the
    // highest to 255. With 1 pixel at 100 and 3 at 205, total is 4 and first is 1; at factor 0.3,
    // level 100 moves towards 0 and becomes 70, level 205 moves towards 255 and becomes 220.
    std::array<int, 256> map{};
    qint64 total = 0, first = 0;
    for (qint64 n : histogram)
        total += n;
    for (qint64 n : histogram)
        if (n) {
            first = n;
            break;
        }
    qint64 cumulative = 0;
    for (int v = 0; v < 256; ++v) {
        cumulative += histogram[v];
        // An empty histogram, or one with all pixels on a single level, keeps this identity value;
        // the division below would have a zero divisor.
        double equalised = v;
        if (total > first)
            equalised = 255.0 * double(std::max<qint64>(0, cumulative - first)) / double(total - first);
        map[v] = int(std::clamp(std::nearbyint(v + factor * (equalised - v)), 0.0, 255.0));
    }
    return map;
}

} // namespace

QImage ToGrayscale(const QImage& picture) {
    QImage img = As24(picture);
    if (img.isNull()) return img;
    // As24 may have returned the caller's own shared pixels; the copy is made here, before any
    // write.
    img.detach();
    for (int y = 0; y < img.height(); ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x, p += 3)
            p[0] = p[1] = p[2] = GreyOf(p[0], p[1], p[2]);
    }
    return img;
}

QImage ToIntensity(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The weights add up to 256, so white stays 255. The shift truncates: pure red gives
            // 15555 >> 8 = 60, where GreyOf gives 76.
            const int i = (61 * qRed(p[x]) + 174 * qGreen(p[x]) + 21 * qBlue(p[x])) >> 8;
            p[x] = qRgba(i, i, i, 255);
        }
    }
    return img;
}

void ApplyCorrections(QImage& picture, const Corrections& c) {
    if (picture.isNull() || c.isNeutral()) return;
    picture = As24(picture);
    const bool tone = c.brightness || c.contrast || c.saturation;
    const bool offsets = c.red || c.green || c.blue;
    // Contrast scales around 127.5, so mid-grey stays put: at contrast 50 the gain is 1.5 and 200
    // becomes 236.25. Brightness 50 lifts by 127.5.
    const double gain = 1.0 + c.contrast / 100.0, lift = 2.55 * c.brightness;
    const double spread = 1.0 + c.saturation / 100.0;
    for (int y = 0; y < picture.height(); ++y) {
        uchar* p = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            if (tone) {
                // Values stay unrounded and unclamped until saturation is applied, so a channel
                // pushed past 255 still counts fully in the mean. The colour offsets then work on
                // the rounded bytes.
                double v[3];
                for (int k = 0; k < 3; ++k)
                    v[k] = (p[k] - 127.5) * gain + 127.5 + lift;
                const double mean = (v[0] + v[1] + v[2]) / 3.0;
                for (int k = 0; k < 3; ++k)
                    p[k] = ToByte(mean + (v[k] - mean) * spread);
            }
            if (offsets) {
                p[0] = uchar(std::clamp(p[0] + c.red, 0, 255));
                p[1] = uchar(std::clamp(p[1] + c.green, 0, 255));
                p[2] = uchar(std::clamp(p[2] + c.blue, 0, 255));
            }
        }
    }
}

namespace {
int SaturationOf(int mx, int mn) {
    // Black has no saturation to divide out and counts as 0. A maximum of 200 with a minimum of 50
    // gives 38250 / 200, rounded to 191.
    return mx == 0 ? 0 : DivRoundEven(255LL * (mx - mn), mx);
}
} // namespace

void AutoCorrectLevels::count(const QImage& picture) {
    const QImage img = As24(picture);
    const int W = img.width();
    for (int y = 0; y < img.height(); ++y) {
        const uchar* p = img.constScanLine(y);
        for (int x = 0; x < W; ++x, p += 3) {
            const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
            ++value[mx];
            ++saturation[SaturationOf(mx, mn)];
        }
    }
}

void AutoCorrectLevels::add(const AutoCorrectLevels& other, qint64 times) {
    for (int v = 0; v < 256; ++v) {
        // `times` lets a part that appears repeatedly be counted once and weighted, instead of
        // being scanned for each appearance.
        value[v] += times * other.value[v];
        saturation[v] += times * other.saturation[v];
    }
}

void AutoCorrectWith(QImage& picture, const AutoCorrectLevels& levels, double valueFactor,
                     double saturationFactor) {
    if (picture.isNull()) return;
    picture = As24(picture);
    const int W = picture.width(), H = picture.height();
    const auto valueMap = PartialEqualisation(levels.value, valueFactor);
    const auto saturationMap = PartialEqualisation(levels.saturation, saturationFactor);
    // Rows are reached through bits() taken here: scanLine() inside the workers could detach.
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    ParallelRanges(H, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uchar* p = bits + y * stride;
            for (int x = 0; x < W; ++x, p += 3) {
                const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
                const double v = valueMap[mx];
                // Grey pixels take the mapped value alone; the formula below would divide by mx -
                // mn, which is zero here.
                if (mx == mn) {
                    p[0] = p[1] = p[2] = uchar(v);
                    continue;
                }
                // Same hue: every channel keeps its relative place between the new min and max.
                const double s = saturationMap[SaturationOf(mx, mn)] / 255.0;
                // The mapped value is the new maximum and `low` the new minimum. For (200, 125,
                // 50) with v = 220 and s = 0.5, low is 110 and the middle channel lands halfway at
                // 165, giving (220, 165, 110).
                const double low = v * (1.0 - s);
                for (int k = 0; k < 3; ++k)
                    p[k] = ToByte(low + (v - low) * double(p[k] - mn) / double(mx - mn));
            }
        }
    });
}

void AutoCorrect(QImage& picture, double valueFactor, double saturationFactor) {
    if (picture.isNull()) return;
    AutoCorrectLevels levels;
    levels.count(picture);
    AutoCorrectWith(picture, levels, valueFactor, saturationFactor);
}

} // namespace velmora
