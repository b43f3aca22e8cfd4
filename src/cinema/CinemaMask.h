#pragma once
// Placing the tiles by a mask picture: they gather into its dark shape.

#include "cinema/CinemaTables.h"
#include "engine/RandomGenerator.h"

#include <QImage>
#include <vector>

namespace velmora {

// A pixel whose red value is at most this counts as dark.
inline constexpr int MaskDarkLimit = 224;

// The mask centred on a white canvas of the mosaic's aspect ratio (one side the picture's own),
// resampled to width x height, Format_RGB888.
QImage FitMask(const QImage& mask, int width, int height);

// The dark points of a fitted mask where a tile's centre may land: one cell in from the left and
// top, within W - 2 cell widths and H - 2 cell heights from there. Counted row by row, so a point
// is drawn uniformly among them without trying random points until one is dark.
class MaskPoints {
public:
    MaskPoints(const QImage& fitted, const MosaicGrid& grid);
    qint64 count() const { return rowEnd_.empty() ? 0 : rowEnd_.back(); }
    // The k-th dark point, 0 <= k < count().
    QPoint at(qint64 k) const;

private:
    QImage fitted_; // shared, not copied
    int x0_, x1_, y0_;
    std::vector<qint64> rowEnd_; // dark points up to and including each row
};

// Every tile's farthest point becomes a random dark point (its centre lands there); then every
// dark cell takes a tile of its own, so the whole shape is covered. Needs points.count() > 0.
void PlaceByMask(CinemaTables& c, const QImage& fitted, const MaskPoints& points, const MosaicGrid& grid,
                 RandomGenerator& rng);

} // namespace velmora
