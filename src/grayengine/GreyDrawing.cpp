/*
 * Draws the pictures that present a grey analysis, computing each one afresh from its arguments.
 * Edges are worked out as fractions of the width or height and rounded, and most boxes go through
 * one clipping fill, so rounding past the border does no harm.
 */
#include "GreyDrawing.h"

#include "GreyPixels.h"
#include "engine/Resample.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

int RoundEven(double v) {
    return int(std::nearbyint(v));
}

// Fills x0..x1-1 by y0..y1-1, clipped to the picture.
void FillBox(QImage& picture, int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, picture.width());
    y1 = std::min(y1, picture.height());
    for (int y = y0; y < y1; ++y)
        if (x1 > x0) std::fill(GreyRow(picture, y) + x0, GreyRow(picture, y) + x1, colour);
}

} // namespace

QImage GreyPreview(const QImage& reconstruction, float cellAspect, QSize view) {
    const int columns = reconstruction.width(), rows = reconstruction.height();
    if (columns < 1 || rows < 1 || cellAspect <= 0) return QImage();
    int width = view.width(), height = view.height();
    // One side comes from the view and the other follows from the proportions: 40 columns by 20
    // rows with a cell aspect of 2 in a view 400 wide give 400 x 100.
    if (columns > rows)
        height = RoundEven(double(width) * rows / columns / cellAspect);
    else
        width = RoundEven(double(height) * columns / rows * cellAspect);
    return ResizePicture(reconstruction, std::max(1, width), std::max(1, height), BoxFilter);
}

QImage DrawGreyHistograms(const GreyHistograms& hist, QSize size, QColor face, bool trueRatio) {
    const int w = size.width(), H = size.height();
    const int h = RoundEven(H / 2.0);
    QImage picture(w, H, QImage::Format_ARGB32);
    picture.fill(face.rgb());
    if (hist.cells <= 0 || hist.pictures <= 0) return picture;

    // The longer peak takes two thirds of the room above the line.
    const double room = std::max(1, h - 2);
    // Dividing by 1.5 leaves the longer peak two thirds of the room: a height of 202 gives h =
    // 101, room = 99 and a longest bar of 66.
    const double scale = room / (1.5 * std::max(double(hist.sourcePeak), double(hist.libraryPeak)));
    double fs = 1, fl = 1;
    // With 6000 cells and 1500 pictures the ratio is 4, so library bars are divided by 1500 and
    // again by 4. Both sides are then fractions of 6000.
    if (trueRatio) {
        const double ratio = double(hist.cells) / hist.pictures;
        if (ratio > 1)
            fl = ratio;
        else
            fs = 1 / ratio;
    }
    const uint32_t sourceColour = qRgb(108, 128, 128), libraryColour = qRgb(108, 138, 158);
    for (int k = 1; k <= GreyBins; ++k) {
        // A bin's right edge is computed just like the next one's left edge, so no gaps appear. At
        // a width of 255 bin 64 runs from 252 to 256 and is clipped by one column.
        const int x0 = RoundEven(double(w) * 4 * (k - 1) / 255);
        const int x1 = RoundEven(double(w) * 4 * k / 255);
        const double sourceLength = scale * hist.sourceBins[k] / hist.cells / fs;
        const double libraryLength = scale * hist.libraryBins[k] / hist.pictures / fl;
        FillBox(picture, x0, RoundEven(h - sourceLength) - 2, x1, h - 2, sourceColour);
        FillBox(picture, x0, h + 1, x1, RoundEven(h + libraryLength) + 1, libraryColour);
    }
    const uint32_t line = OpaqueGrey(127);
    // This fill is not clipped, so the row is checked first; a height of 1 makes h - 1 negative.
    if (h - 1 >= 0 && h - 1 < H) std::fill_n(GreyRow(picture, h - 1), w, line);
    FillBox(picture, 0, 0, w, 1, line);
    FillBox(picture, 0, H - 1, w, H, line);
    FillBox(picture, 0, 0, 1, H, line);
    FillBox(picture, w - 1, 0, w, H, line);
    return picture;
}

QImage GreyRamp(int width, int height) {
    QImage ramp(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
    ramp.fill(Qt::black);
    // Each level takes 1/255 of the width: at 510 wide, level 1 fills columns 0 and 1, and level
    // 255 fills columns 508 and 509.
    for (int i = 0; i < GreyLevels; ++i)
        FillBox(ramp, RoundEven(double(width) * (i - 1) / 255), 0, RoundEven(double(width) * i / 255), height,
                OpaqueGrey(i));
    return ramp;
}

} // namespace velmora
