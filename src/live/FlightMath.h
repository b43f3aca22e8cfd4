#pragma once
// The size and path of a flying tile (its start size is the engine's StartTileSize): pure functions, so the
// window's timers only read a clock and move the layer.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <optional>

namespace velmora {

enum FlightKind { LinearPath = 0, WobblePath = 1, SpiralPath = 2 };

// Size at progress t (0 at the start of the flight, 1 at its end): fast first, slow at the end,
// exactly target at t = 1.
int EaseSize(int target, int start, float t);

struct FlightPath {
    int x0 = 0; // FlyStartX, FlyStartY
    int y0 = 0;
    int x1 = 0; // FlyTargetX, FlyTargetY
    int y1 = 0;
    int kind = LinearPath;
    int signX = 1;
    int signY = 1;
    bool slow = true; // CBSlow: logistic progress
};

// Top-left corner of the tile after elapsed of duration milliseconds: exactly the start at 0 and
// the target at duration, also on the slow curve; empty for an unknown path kind (the tile then
// keeps its place). A duration of 0 or less counts as finished.
std::optional<QPointF> FlightPoint(const FlightPath& path, double elapsed, double duration);

// One tick of a fly-in (also the rebuild's, with an n x n cell target size).
struct FlyInStep {
    bool land = false;
    // On landing exactly the target's rectangle; empty for an unknown path kind in flight.
    std::optional<QRectF> location;
};
FlyInStep FlyInTick(const FlightPath& path, QSize startSize, QSize targetSize, qint64 elapsed,
                    qint64 duration);

// One tick of a fly-out: the fly-in path run backwards, growing towards the start size. On the
// last tick, location is the point on the path with the start size.
struct FlyOutStep {
    bool finished = false;
    std::optional<QRectF> location;
    qint64 remaining = 0;
};
FlyOutStep FlyOutTick(const FlightPath& path, QSize startSize, QSize cellSize, qint64 elapsed,
                      qint64 duration);

} // namespace velmora
