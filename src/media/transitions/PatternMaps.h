#pragma once
// Luma maps of the patterned shape wipes (puzzle, spiral, arrow, bow tie, zigzag): made once per
// frame size, then every frame is one ComposeLuma pass.

#include "media/transitions/MaskCompose.h"

#include <QSize>

namespace velmora {

enum class Edge { Left, Right, Top, Bottom };

// Jigsaw pieces appearing one by one in an order drawn from the seed.
LumaMap PuzzleMap(QSize size, quint32 seed);
// Blocks taken in a spiral from the top left corner inwards.
LumaMap SpiralMap(QSize size, bool clockwise);
// A chevron whose point leads, entering from the given edge.
LumaMap ArrowMap(QSize size, Edge from);
// Two wedges from opposite edges meeting point to point in the centre, then filling.
LumaMap BowTieMap(QSize size, bool horizontal);
// Zigzag edges opening from the centre line (outwards) or closing in on it.
LumaMap ZigzagMap(QSize size, bool horizon, bool outwards);
} // namespace velmora
