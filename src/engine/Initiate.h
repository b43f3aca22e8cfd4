#pragma once
// One mosaic from a source picture and an analysed library: grid, blurred source, matching and
// placement, composition and, for a mosaic that is built up live, the build-up orders.
// The window's "Initiate Mosaic" and the command line both go through here.

#include "CellPicture.h"
#include "Composition.h"
#include "Computation.h"
#include "ComputationTables.h"
#include "EngineHooks.h"
#include "LibraryAnalysis.h"
#include "MosaicModel.h"
#include "RandomGenerator.h"

#include <QImage>

namespace velmora {

struct MosaicSettings {
    ComputationSettings computation;
    CompositionSettings composition;
    bool clear = false;   // " Clear": the live sequence builds the mosaic up from an empty viewer
    int rebuildBlock = 0; // index of the block size choice
};

// The tables one build writes; owned by the caller, allocated once.
struct MosaicTables {
    MosaicGrid& grid;
    CellTables& cells;
    ComputationTables& work;
    PlacementList& placements;
};

struct BuiltMosaic {
    QImage mosaic;        // the clean mosaic, RGB888
    QImage blurredSource; // at mosaic size
    QImage fittedMask;    // the transparency mask at mosaic size, as ComposeTile needs it
    TileStartSize startTile;
    int unreadablePictures = 0;
    qint64 blurMs = 0;
    qint64 matchingMs = 0;
    qint64 compositionMs = 0;
};

// The library must be analysed (AnalyseLibrary). Throws EngineError (and std::runtime_error from
// the picture helpers) for input the engine cannot build a mosaic from.
BuiltMosaic ComputeInitialMosaic(const MosaicSettings& settings, const LibraryTables& library,
                                 const QImage& sourcePicture, const QImage& transparencyMask,
                                 MosaicTables tables, RandomGenerator& rng, const EngineHooks& hooks,
                                 CellPictureCache* cache = nullptr);

} // namespace velmora
