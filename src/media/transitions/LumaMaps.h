#pragma once
// The luma maps of the mask effects: one value per pixel, made once per frame size, ordering the
// pixels by when the end frame reaches them.

#include "media/transitions/MaskCompose.h"

#include <QSize>
#include <cstdint>

namespace velmora {

enum class Side { Left, Right, Top, Bottom };
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
// Side flags for the crisscross wipes.
enum SideFlag : unsigned { FromLeft = 1, FromRight = 2, FromTop = 4, FromBottom = 8 };

// A straight edge moving away from the side; stepped: strips follow one another in a staircase.
LumaMap LinearMap(QSize size, Side from, bool stepped);
// A rectangle of the frame's shape growing from the centre (inward: closing towards it).
LumaMap CentreBoxMap(QSize size, bool inward);
// A rectangle growing from a corner.
LumaMap CornerBoxMap(QSize size, Corner corner);
// An edge moving between the centre line and the two outer edges; horizontal: the edges are rows.
LumaMap SplitMap(QSize size, bool horizontal, bool fromCentre);
// Four boxes growing from the corners until they meet at the centre.
LumaMap QuartersMap(QSize size);
LumaMap CurvedSideMap(QSize size, Side from);
LumaMap CurvedCornerMap(QSize size, Corner corner);
// Bars across the direction of travel; kind chooses the order of the even and odd bars.
enum class BarOrder { Comb, ThenBack, Opposite };
LumaMap BarsMap(QSize size, Side from, BarOrder order);
// Thin strips with a random lag each. Shred kinds name the edges the end frame comes from; those
// from TopLeft to ToCentre join two fronts.
enum class Shred {
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    HorizonLeft,
    HorizonRight,
    TopVCentre,
    BottomVCentre,
    FromCentre,
    ToCentre,
    InHorizon,
    InVCentre,
    OutHorizon,
    OutVCentre
};
LumaMap ShredMap(QSize size, Shred kind, std::uint32_t seed);
LumaMap CircleMap(QSize size, bool inward);
// rows and columns: which sides the horizontal and the vertical strips come from; bounce sends the
// odd strips back from the far side in the second half. Where strips come from both sides, those
// from a leading side start first.
LumaMap CrisscrossMap(QSize size, unsigned rows, unsigned columns, bool bounce, unsigned leading = 0);
LumaMap DiagonalMap(QSize size, Corner corner);
LumaMap DiagonalSweepMap(QSize size, bool clockwise);
LumaMap HalfSweepMap(QSize size, bool clockwise);
LumaMap FullSweepMap(QSize size, bool expanding);
LumaMap StarburstMap(QSize size, int rays, bool growing);
LumaMap SpeckleMap(QSize size, Side from, std::uint32_t seed);
LumaMap BlindsMap(QSize size, bool horizontal);
LumaMap UnevenBlindsMap(QSize size, Side from, std::uint32_t seed);
LumaMap RandomBarsMap(QSize size, Side from, std::uint32_t seed);
LumaMap DiagonalBoxesMap(QSize size);
// Square boxes, so many across the shorter side, each turning whole at its own random time.
LumaMap RandomBoxesMap(QSize size, int boxesOnShortSide, std::uint32_t seed);
LumaMap RandomPointsMap(QSize size, std::uint32_t seed);

} // namespace velmora
