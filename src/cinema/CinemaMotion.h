#pragma once
// Where a tile goes: the movement that picks its farthest point, and the path that carries it
// there at progress t. Angles and factors are single precision; positions whole pixels.

#include "cinema/CinemaTables.h"
#include "engine/RandomGenerator.h"

#include <QPoint>

namespace velmora {

// Rounds to the nearest whole pixel, halves to the even one.
int CinemaRound(float v);

// The farthest point of a tile at home (hx, hy) on a W x H mosaic for movement m (0..9); a
// movement outside that range leaves the tile at home.
QPoint MovementTarget(int m, int hx, int hy, const MosaicGrid& grid, RandomGenerator& rng);

// The tile's top left corner at progress t (0 home, 1 farthest) along the tables' path.
QPoint CinemaPosition(const CinemaTables& c, int i, float t, int width, int height);

// Progress of step n of 2N: rising to 1 at n = N, falling back towards 0.
float CinemaProgress(int n, int halfFrames);

} // namespace velmora
