#pragma once
// The initial mosaic: every cell matched against the library pictures in a brightness window
// around its own brightness, then one of the four placement engines spreading the repeats.

#include "ComputationTables.h"
#include "EngineHooks.h"
#include "MosaicModel.h"
#include "RandomGenerator.h"

#include <QImage>

namespace velmora {

enum PlacementEngine {
    RandomPlacement = 0,
    OptimisedDistribution = 1,
    ForceAllTilesEngine = 2,
    FullyRandomized = 3
};

struct ComputationSettings {
    int cellSize = 48;   // CellSpin
    int amount = 40;     // AmountSpin
    int shape = 75;      // ShapeBar
    int engine = 0;      // EngineBox index; any other value keeps every cell at its best candidate
    int quality = 90;    // Qbar
    int minDistance = 6; // DistBar
    int threads = 0;     // 0: every core
};

struct BrightnessWindow {
    int lo = 0;
    int hi = 0; // hi < lo: no picture
};
// Where the library's readable pictures lie in brightness order.
struct LibraryExtent {
    int darkestLevel = -1;
    int brightestLevel = -1; // -1: no readable picture
    int firstReadable = 0;   // position of the darkest readable picture
    int brightestFrom = 0;   // first position of the brightest readable picture's level
};
LibraryExtent ReadableExtent(const LibraryTables& library);

// The positions a cell of targetBrightness (a level) is compared with. An end beyond the
// brightest or darkest readable picture's level reaches those pictures instead of reading the
// index where it holds no picture.
BrightnessWindow WindowFor(int targetBrightness, int quality, const LibraryTables& library,
                           const LibraryExtent& extent);
BrightnessWindow WindowFor(int targetBrightness, int quality, const LibraryTables& library);

// Fills grid, cells (candidates, chosen ranks, visibility, depth), work.cellPicture and cellOrder,
// and returns the source stretched over the mosaic (the picture the composition draws into).
// mask: the transparency mask (any size; white = visible). Throws EngineError for a grid beyond
// the limits or without a source picture.
QImage ComputeMosaic(const ComputationSettings& settings, const LibraryTables& library, const QImage& source,
                     const QImage& mask, MosaicGrid& grid, CellTables& cells, ComputationTables& work,
                     RandomGenerator& rng, const EngineHooks& hooks);

} // namespace velmora
