#pragma once
// Colour operations on 24-bit pictures: grey conversions, HSL, the weighted mix, the operator's
// corrections and the automatic luminosity and saturation correction. Integer results round
// halves to even.

#include <QImage>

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
Hsl RgbToHsl(int r, int g, int b);
void HslToRgb(const Hsl& hsl, uchar* r, uchar* g, uchar* b);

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
};

// The operator's six corrections; all zero leaves the picture untouched (no pass is made).
void ApplyCorrections(QImage& picture, const Corrections& corrections);

inline constexpr double AutoValueFactor = 0.3;
inline constexpr double AutoSaturationFactor = 0.1;

// Partial histogram equalisation of value and saturation (HSV) keeping each pixel's hue; each
// factor says how far the levels move towards their equalised place (0 = not at all).
void AutoCorrect(QImage& picture, double valueFactor = AutoValueFactor,
                 double saturationFactor = AutoSaturationFactor);

} // namespace velmora
