#pragma once
// Shared pieces of the moving transitions (slides, expands, rolls, flips, cubes, twists).

#include "media/transitions/EffectDrawer.h"
#include "media/transitions/MotionBlit.h"

#include <memory>

namespace velmora::motion {

// The edge a picture comes in from (or leaves towards); for corners both are set.
struct Direction {
    int dx = 0; // -1 left, +1 right
    int dy = 0; // -1 top, +1 bottom
};

// The end frames are copies, so every moving family meets the start and end frames exactly
// whatever its rounding in between.
class MotionDrawer : public EffectDrawer {
public:
    void draw(const QImage& from, const QImage& to, double t, QImage& out) final {
        if (t <= 0.0)
            CopyFrame(from, out);
        else if (t >= 1.0)
            CopyFrame(to, out);
        else
            drawBetween(from, to, t, out);
    }

protected:
    virtual void drawBetween(const QImage& from, const QImage& to, double t, QImage& out) = 0;
};

// The end frame unrolls from the edge `from` like a roll of paper.
std::unique_ptr<EffectDrawer> MakeUnroll(Direction from, QSize size);
// The start frame is turned over like a page; `corner` folds from a corner instead of an edge,
// `reverse` turns from the left instead of the right.
std::unique_ptr<EffectDrawer> MakePageFlip(bool reverse, bool corner, QSize size);
// Two faces of a turning cube, the end face coming in from `from`; `perspective` foreshortens them.
std::unique_ptr<EffectDrawer> MakeCube(Direction from, bool perspective, QSize size);

} // namespace velmora::motion
