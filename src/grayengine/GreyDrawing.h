#pragma once
// What the Colours tab shows of a grey analysis: the preview, the two histograms and the grey ramp.

#include "GreyTables.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace velmora {

// The reconstruction box-resized to the mosaic's proportions (columns x cellAspect to rows), as
// wide as the view when there are more columns than rows, else as high.
QImage GreyPreview(const QImage& reconstruction, float cellAspect, QSize view);

// The source histogram above the middle line and the library's below it, in bins of four levels,
// the longer of the two peaks filling two thirds of its half. trueRatio scales the smaller set's
// bars down by the ratio of cells to pictures, so both sides count in the same units.
QImage DrawGreyHistograms(const GreyHistograms& histograms, QSize size, QColor face, bool trueRatio);

// Levels 0..255 from left to right.
QImage GreyRamp(int width, int height = 20);

} // namespace velmora
