#pragma once
// Luma maps of the shape effects that grow without turning: made once per frame size (and seed),
// then every frame is one ComposeLuma pass.

#include "media/transitions/MaskCompose.h"
#include "media/transitions/ShapeGauge.h"

#include <QSize>

namespace velmora {

enum class CentreMode { Out, In, InAndOut };

// One shape at the centre: Out grows it until it covers the frame, In shrinks the start frame's
// shape to nothing, InAndOut grows it from the centre while the same outline closes in from the
// edges, the two meeting on a shape that fits the frame.
LumaMap CentreShapeMap(QSize size, Outline outline, CentreMode mode, double aspect = 1.0);
// A grid of shapes growing together until they cover the frame.
LumaMap ShapeGridMap(QSize size, Outline outline);
// Shapes scattered by the seed, each appearing at its own time and growing until they all meet.
LumaMap ScatteredShapesMap(QSize size, Outline outline, quint32 seed);
} // namespace velmora
