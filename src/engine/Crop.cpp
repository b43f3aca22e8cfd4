/*
 * Works out the largest centred rectangle of a wanted aspect ratio and cuts it from a picture.
 * AspectCutFor does the arithmetic on sizes alone, and both crop functions pass its result to Cut
 * unless nothing would change.
 */
#include "Crop.h"

#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int RoundHalfEven(double v) {
    return int(std::nearbyint(v));
}

QImage Cut(const QImage& picture, const AspectCut& cut) {
    QImage part = picture.copy(cut.source);
    if (part.size() != cut.size) part = StretchNearest(part, cut.size.width(), cut.size.height());
    return part;
}

} // namespace

AspectCut AspectCutFor(int width, int height, float aspect) {
    // The negated comparison also catches NaN, which compares false with everything.
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
        throw std::runtime_error("Crop to aspect: the aspect ratio must be a positive number");
    if (width < 1 || height < 1) throw std::runtime_error("Crop to aspect: the picture has no pixels");
    const double W = width, H = height, a = aspect;
    const double r = W / H;
    AspectCut cut;
    // Exact equality is rare for ratios like 4:3, as the float differs from the double quotient;
    // the test at the end catches cuts that round back to the full picture.
    if (r == a) {
        cut.size = QSize(width, height);
        cut.source = QRect(0, 0, width, height);
        cut.unchanged = true;
        return cut;
    }
    int w = width, h = height;
    if (r > a)
        w = RoundHalfEven(H * a);
    else
        h = RoundHalfEven(W / a);
    // An extreme ratio would round to no pixel at all; keep one.
    w = std::clamp(w, 1, width);
    h = std::clamp(h, 1, height);
    // A 102 x 51 picture at aspect 1 has edges 25.5 and 76.5, rounded to 26 and 76: 50 source
    // columns for a width of 51, which Cut stretches.
    const int left = RoundHalfEven((W - w) / 2), top = RoundHalfEven((H - h) / 2);
    // Halves to even can make a one-pixel cut empty; it then takes the pixel at its start.
    const int right = std::max(left + 1, RoundHalfEven((W + w) / 2));
    const int bottom = std::max(top + 1, RoundHalfEven((H + h) / 2));
    cut.size = QSize(w, h);
    // QRect's corner points are inclusive, hence the -1.
    cut.source = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    cut.unchanged = cut.source == QRect(0, 0, width, height) && cut.size == QSize(width, height);
    return cut;
}

QImage CropToAspect(const QImage& picture, float aspect) {
    // Returned early because AspectCutFor throws on a size of zero.
    if (picture.isNull()) return picture;
    const QImage src =
        picture.format() == QImage::Format_RGB888 ? picture : picture.convertToFormat(QImage::Format_RGB888);
    const AspectCut cut = AspectCutFor(src.width(), src.height(), aspect);
    return cut.unchanged ? src : Cut(src, cut);
}

QImage CropViewToAspect(const QImage& picture, float aspect) {
    if (picture.isNull()) return picture;
    const AspectCut cut = AspectCutFor(picture.width(), picture.height(), aspect);
    return cut.unchanged ? picture : Cut(picture, cut);
}

} // namespace velmora
