#pragma once
// One cinema animation without a window: the preparation of the tables, the frame drawing and
// the steps. The window's timers call these and show CinemaCanvas.

#include "cinema/CinemaTables.h"
#include "engine/RandomGenerator.h"

#include <QRgb>
#include <QStringList>
#include <functional>

namespace velmora {

struct CinemaSettings {
    double duration = 8;   // DuraEdit, seconds
    double frameRate = 15; // FrameBox
    int item = 0;          // DynamicBox
};

// The pictures of MultiMask and the chosen one.
struct CinemaMasks {
    QStringList files;
    int selected = 0;
};

// Fills the tables for one animation of the mosaic picture (its grid and placement list) and
// resets the progress; the generator is reseeded from its clock. A mask item whose mask cannot be
// used (no mask picture, unreadable, nothing dark where a tile may land) moves the tiles by
// "Random linear" instead and tells log why.
void PrepareCinema(CinemaTables& c, const CinemaSettings& settings, const MosaicGrid& grid,
                   const PlacementList& placements, const QImage& mosaic, const CinemaMasks& masks,
                   RandomGenerator& rng, const std::function<void(const QString&)>& log);

// Redraws the whole canvas (made at the mosaic's size when it is not) at CinemaT: the background,
// then every visible tile at its place on the path. Allocates nothing once the canvas is no
// longer shared.
void DrawCinemaFrame(CinemaTables& c, const MosaicGrid& grid, QRgb background);

struct CinemaStep {
    bool drawn = false;    // the canvas holds a new frame (a recording takes it)
    bool pause = false;    // the farthest point: wait before the next step
    bool finished = false; // the last step: the snapshot is shown again
};

// One of the 2N steps without drawing: CinemaT moves on when `drawn`, CinemaFrame counts the steps.
CinemaStep CinemaAdvance(CinemaTables& c);
// The same step, drawn into the canvas.
CinemaStep CinemaTick(CinemaTables& c, const MosaicGrid& grid, QRgb background);

} // namespace velmora
