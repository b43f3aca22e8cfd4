#pragma once
// The two build-up orders the live sequence uses when the mosaic starts from an empty viewer:
// blocks of B x B cells in random order, and (engine 3) the visible cells in random order.

#include "ComputationTables.h"
#include "MosaicModel.h"
#include "RandomGenerator.h"

#include <QImage>

namespace velmora {

// blockIndex: index of the block size choice (0 = "1 x 1" .. 5 = "6 x 6"). Fills work.rebuildOrder
// [0..rebuildCount] with block origins; edge blocks overlap so that every cell is covered.
void BuildBlockOrder(int columns, int rows, int blockIndex, ComputationTables& work, RandomGenerator& rng);

// Entries 1..randomOrderCount of placements: the cells with a visible pixel in random order, with
// empty file names. mask: the transparency mask at any size (white = visible).
void BuildRandomOrder(const MosaicGrid& grid, const QImage& mask, ComputationTables& work,
                      PlacementList& placements, RandomGenerator& rng);

} // namespace velmora
