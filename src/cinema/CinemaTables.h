#pragma once
// The cinema's state: where each tile lives, where its movement sends it, and the two pictures of
// an animation. Owned by the window, allocated once; each preparation refills it.

#include "engine/MosaicModel.h"

#include <QDateTime>
#include <QImage>

namespace velmora {

struct CinemaTables {
    // Indexed like the placement list; column and row hold a pixel position here.
    PlacementList home = makePlacementList(); // CinemaHome
    PlacementList away = makePlacementList(); // CinemaAway, with each tile's phase and angle
    int fps = 0;                              // CinemaFps
    int halfFrames = 0;                       // CinemaHalfFrames, N: an animation takes 2N steps
    int halfSeconds = 0;                      // CinemaHalfSeconds
    int path = 0;                             // CinemaPath
    int movement = 0;                         // CinemaMovement; negative: none, the mask places the tiles
    int item = 0;                             // the movement list's index the tables were made for
    float t = 0.0f;                           // CinemaT
    int frame = 0;                            // CinemaFrame, 0..2N
    QDateTime start;                          // CinemaStart
    int selectedMask = 0;                     // SelectedMask
    QImage canvas;                            // CinemaCanvas, Format_RGB32
    QImage snapshot;                          // CinemaSnapshot, Format_RGB32
};

enum CinemaPathKind {
    CinemaLinear = 0,
    CinemaSpiral,
    CinemaWave,
    CinemaCurve,
    CinemaRain,
    CinemaVortex,
    CinemaVibrate
};
inline constexpr int CinemaPathCount = 7;
inline constexpr int CinemaMovementCount = 10;
inline constexpr int CinemaItemCount = 63; // two masks, ten movements under six paths, vibrate
inline constexpr int WiggleItem = 53;

struct CinemaItem {
    int path = 0;
    int movement = 0; // -2 and -1 for the two mask items
    bool mask() const { return movement < 0; }
};

// Items 0 and 1 use a mask (path 0), 2..61 are movement (d - 2) mod 10 under path (d - 2) div 10,
// 62 vibrates.
constexpr CinemaItem DecodeCinemaItem(int d) {
    const int k = (d - 2) / 10; // truncates towards zero, so items 0 and 1 fall under path 0
    return {k, d - 10 * k - 2};
}

} // namespace velmora
