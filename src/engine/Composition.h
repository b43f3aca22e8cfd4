#pragma once
// The mosaic picture: the blurred source the tiles are mixed with, the drawing of every cell, the
// corrections, the grey conversion, the mix with the source and the cut-out of transparent parts.
// ComposeTile and MixWithSource share one per-pixel routine, so a tile composed alone equals the
// same tile inside the mosaic.

#include "EngineHooks.h"
#include "MosaicModel.h"

#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CellPictureCache;

struct MixSettings {
    int original = 15;    // percent of the blurred source shown in every visible pixel
    int colorize = 15;    // percent by which a tile's colour moves towards the source's
    int transparency = 0; // index of the transparency choice; above 0 cuts transparent parts out
    QRgb background = qRgb(0, 0, 0);
    bool mixes() const { return original > 0 || colorize > 0; }
};

struct CompositionSettings {
    MixSettings mix;
    bool forceGray = false;
    bool correctBooth = false;   // automatic correction when the last picture was a booth picture
    bool correctLibrary = false; // automatic correction always
    bool isBoothPicture = false;
    int startSize = 100; // percent, 20..100
};

// The source picture blurred (radius 10), made grey with the bitmap intensity when asked, and
// resized with the box filter to the mosaic's size. RGB888. Throws std::runtime_error without a
// source picture or a grid. The work runs on worker threads while the hooks keep the window
// alive, so a large source does not freeze a running show.
QImage PrepareBlurredSource(const QImage& sourcePicture, const MosaicGrid& grid, bool forceGray,
                            const EngineHooks& hooks = {}, int threads = 0);

// The same blur (and grey) at the source picture's own size, before the resize to a mosaic.
QImage BlurSourcePicture(const QImage& sourcePicture, bool forceGray, const EngineHooks& hooks = {},
                         int threads = 0);

// The transparency mask at the mosaic's size (draft filter), 24-bit.
QImage FitMaskToMosaic(const QImage& mask, int width, int height);

// Colourise, blend and cut out over the whole mosaic. Resizes `mask` to the mosaic's size first
// (it stays so for ComposeTile).
void MixWithSource(QImage& mosaic, const QImage& blurredSource, QImage& mask, const MixSettings& settings);

// The same rules for a tile whose top left corner lies at (x, y) of the mosaic; positions past
// the mosaic's edge take its last column or row. `mask` must be at the blurred source's size.
void ComposeTile(QImage& tile, int x, int y, const QImage& blurredSource, const QImage& mask,
                 const MixSettings& settings);

struct TileStartSize {
    int width = 0;
    int height = 0;
};
// Start size of a flying tile for a mosaic of mosaicWidth x mosaicHeight.
TileStartSize StartTileSize(int mosaicWidth, int mosaicHeight, int cellWidth, int cellHeight, int startSize);

// The viewer's scale: 98 percent of the scale at which the mosaic fits the client area.
float ViewerScale(int clientWidth, int clientHeight, int mosaicWidth, int mosaicHeight);

struct ComposedMosaic {
    QImage mosaic; // RGB888, MosaicWidth x MosaicHeight; also the clean mosaic
    TileStartSize startTile;
    int unreadablePictures = 0;
};

// Draws every cell and finishes the picture. cellPicture[1..cells] is the picture of each cell
// (entry 0 unused); placements[1..cells] receive the drawn cells in drawing order. `mask` is
// brought to the mosaic's size. Unreadable pictures are reported through the hooks and drawn
// like a missing file: with the picture drawn just before them.
ComposedMosaic ComposeMosaic(const MosaicGrid& grid, const LibraryTables& library,
                             const std::vector<int>& cellPicture,
                             const std::array<uint8_t, MaxCells + 1>& cellVisible,
                             const QImage& blurredSource, QImage& mask, PlacementList& placements,
                             const CompositionSettings& settings, const EngineHooks& hooks,
                             CellPictureCache* cache = nullptr);

} // namespace velmora
