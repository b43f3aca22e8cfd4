#pragma once
// The largest centred cut of a picture with a given width-to-height ratio.

#include <QImage>
#include <QRect>

namespace velmora {

// The target size and the source rectangle of the cut; the rectangle may be one pixel larger or
// smaller than the size through rounding, the cut then stretches it. Throws std::runtime_error
// for an aspect that is not a positive finite number or a picture without pixels.
struct AspectCut {
    QSize size;
    QRect source;
    bool unchanged = false;
};
AspectCut AspectCutFor(int width, int height, float aspect);

// 24-bit result (Format_RGB888). A null picture stays null.
QImage CropToAspect(const QImage& picture, float aspect);

// The same cut for a picture held by a view: keeps the picture's own format (alpha included).
QImage CropViewToAspect(const QImage& picture, float aspect);

} // namespace velmora
