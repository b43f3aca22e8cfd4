/*
 * Runs one mosaic build from grid to finished picture, using the caller's tables to pass results
 * between the steps. The grid is checked first, then come blurring, matching, composition and, on
 * request, the build-up orders. Matching and the orders share one random generator, so the
 * sequence of calls is part of a repeatable result.
 */
#include "Initiate.h"

#include "BuildOrders.h"
#include "Geometry.h"

#include <QElapsedTimer>

namespace velmora {

BuiltMosaic ComputeInitialMosaic(const MosaicSettings& settings, const LibraryTables& library,
                                 const QImage& sourcePicture, const QImage& transparencyMask,
                                 MosaicTables tables, RandomGenerator& rng, const EngineHooks& hooks,
                                 CellPictureCache* cache) {
    const ComputationSettings& c = settings.computation;
    MosaicGrid grid =
        ComputeGrid(c.cellSize, c.amount, c.shape, sourcePicture.width(), sourcePicture.height());
    // Refuses an impossible grid before any time goes into blurring or matching.
    CheckGridLimits(grid);
    BuiltMosaic out;
    QElapsedTimer clock;
    clock.start();
    out.blurredSource = PrepareBlurredSource(sourcePicture, grid, settings.composition.forceGray, hooks,
                                             settings.computation.threads);
    // restart() returns the elapsed time and starts again from zero, so each figure covers its own
    // phase; the last one includes the mask and the build-up orders.
    out.blurMs = clock.restart();
    // The local grid serves only the check and the blur; everything after this call reads
    // tables.grid.
    ComputeMosaic(c, library, sourcePicture, transparencyMask, tables.grid, tables.cells, tables.work, rng,
                  hooks);
    out.matchingMs = clock.restart();

    // The mask is brought to the mosaic's size at every build, so a tile composed later finds it
    // there even when this build did not mix.
    out.fittedMask = transparencyMask; // shared until ComposeMosaic resizes it
    if (out.fittedMask.isNull()) {
        out.fittedMask = QImage(tables.grid.mosaicWidth, tables.grid.mosaicHeight, QImage::Format_RGB888);
        out.fittedMask.fill(Qt::white);
    }
    ComposedMosaic composed = ComposeMosaic(tables.grid, library, tables.work.cellPicture,
                                            tables.cells.cellVisible, out.blurredSource, out.fittedMask,
                                            tables.placements, settings.composition, hooks, cache);
    if (out.fittedMask.size() != QSize(tables.grid.mosaicWidth, tables.grid.mosaicHeight))
        out.fittedMask = FitMaskToMosaic(out.fittedMask, tables.grid.mosaicWidth, tables.grid.mosaicHeight);
    out.mosaic = composed.mosaic;
    out.startTile = composed.startTile;
    out.unreadablePictures = composed.unreadablePictures;
    if (settings.clear) {
        // Takes the caller's mask as it came, not the fitted one, so it may be null here.
        if (c.engine == FullyRandomized)
            BuildRandomOrder(tables.grid, transparencyMask, tables.work, tables.placements, rng);
        BuildBlockOrder(tables.grid.columns, tables.grid.rows, settings.rebuildBlock, tables.work, rng);
    }
    out.compositionMs = clock.elapsed();
    return out;
}

} // namespace velmora
