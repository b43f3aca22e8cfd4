#pragma once
// Colour operations on 24-bit pictures: grey conversions, HSL, the weighted mix, the operator's
// corrections and the automatic luminosity and saturation correction. Integer results round
// halves to even.

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

// Integer a / b (b > 0, a >= 0) rounded half to even, without floating point.
inline int DivRoundEven(long long a, long long b) {
    long long q = a / b, r = a % b;
    if (2 * r > b || (2 * r == b && (q & 1))) ++q;
    return int(q);
}

// grey := round(0.299 R + 0.587 G + 0.114 B); returns Format_RGB888.
QImage ToGrayscale(const QImage& picture);
inline uchar GreyOf(int r, int g, int b) {
    return uchar(DivRoundEven(299LL * r + 587LL * g + 114LL * b, 1000));
}

// The bitmap library's intensity, (61 R + 174 G + 21 B) div 256, alpha 255; keeps ARGB32.
QImage ToIntensity(const QImage& picture);

struct Hsl {
    double h = 0; // 0..1
    double s = 0; // 0..1
    double l = 0; // 0..1
};
// Inline: the mix calls them for every pixel.
inline uchar HslByte(double v) {
    return uchar(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

inline double HslHueChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

inline Hsl RgbToHsl(int r, int g, int b) {
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out;
    out.l = (mx + mn) / 510.0;
    if (mx == mn) return out;
    const double d = (mx - mn) / 255.0, sum = (mx + mn) / 255.0;
    out.s = out.l > 0.5 ? d / (2.0 - sum) : d / sum;
    double h;
    if (mx == r)
        h = (g - b) / 255.0 / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / 255.0 / d + 2;
    else
        h = (r - g) / 255.0 / d + 4;
    out.h = h / 6;
    return out;
}

inline void HslToRgb(const Hsl& hsl, uchar* r, uchar* g, uchar* b) {
    if (hsl.s <= 0) {
        *r = *g = *b = HslByte(hsl.l * 255);
        return;
    }
    const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    const double p = 2 * hsl.l - q;
    *r = HslByte(HslHueChannel(p, q, hsl.h + 1.0 / 3) * 255);
    *g = HslByte(HslHueChannel(p, q, hsl.h) * 255);
    *b = HslByte(HslHueChannel(p, q, hsl.h - 1.0 / 3) * 255);
}

// (w X + (255 - w) Y) / 255 for one channel, w in 0..255.
inline uchar WeightedMix(int x, int y, int w) {
    return uchar(DivRoundEven(w * x + (255 - w) * y, 255));
}

struct Corrections {
    int brightness = 0; // -50..50, percent
    int contrast = 0;   // -50..50, percent
    int saturation = 0; // -100..100, percent
    int red = 0;        // -100..100, added
    int green = 0;
    int blue = 0;
    bool isNeutral() const { return !brightness && !contrast && !saturation && !red && !green && !blue; }
    bool operator==(const Corrections&) const = default;
};

// The operator's six corrections; all zero leaves the picture untouched (no pass is made).
void ApplyCorrections(QImage& picture, const Corrections& corrections);

inline constexpr double AutoValueFactor = 0.3;
inline constexpr double AutoSaturationFactor = 0.1;

// Partial histogram equalisation of value and saturation (HSV) keeping each pixel's hue; each
// factor says how far the levels move towards their equalised place (0 = not at all).
void AutoCorrect(QImage& picture, double valueFactor = AutoValueFactor,
                 double saturationFactor = AutoSaturationFactor);

// The levels AutoCorrect equalises, gathered separately so that a picture made in parts is
// corrected as one: count every part first, then correct each part with the sum.
struct AutoCorrectLevels {
    std::array<qint64, 256> value{};
    std::array<qint64, 256> saturation{};
    void count(const QImage& picture);
    void add(const AutoCorrectLevels& other, qint64 times = 1);
};
void AutoCorrectWith(QImage& picture, const AutoCorrectLevels& levels, double valueFactor = AutoValueFactor,
                     double saturationFactor = AutoSaturationFactor);

} // namespace velmora
