#pragma once
// The mosaic grid from the three geometry controls and the source picture's size.

#include "EngineHooks.h"
#include "MosaicModel.h"

#include <stdexcept>

namespace velmora {

// A floating-point error (0 / 0, division by zero) or a refused input of the engine; its text is
// shown to the operator.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int MaxRows = 255;

// cellSize: CellSpin value; amount: AmountSpin value; shape: ShapeBar position (aspect x 100).
// Sets cellAspect, cellWidth, cellHeight, columns, rows, sourceWidth, sourceHeight, mosaicWidth and
// mosaicHeight. Throws EngineError without a source picture (0 / 0 or division by zero).
MosaicGrid ComputeGrid(int cellSize, int amount, int shape, int sourceWidth, int sourceHeight);

// Throws EngineError naming the limit when the grid has no cell, more than MaxCells cells or
// more than MaxRows rows.
void CheckGridLimits(const MosaicGrid& grid);

// The shape label and the mosaic size label of the geometry group.
QString ShapeLabelText(int shape, const EngineHooks& hooks);
QString MosaicSizeText(const MosaicGrid& grid, const EngineHooks& hooks);

} // namespace velmora
