#pragma once
// One transition effect, made once per transition (effect number, frame size, seed) and drawn
// at many progress values. Random families draw their pattern from the seed when they are made,
// so the frames of one transition do not flicker.

#include <QImage>
#include <QSize>
#include <memory>

namespace velmora {

class EffectDrawer {
public:
    virtual ~EffectDrawer() = default;
    // from and to: Format_RGB32, both of the size the drawer was made for. out is already of that
    // size and format; every pixel must be written. At t = 0 out equals from, at t = 1 it equals to.
    virtual void draw(const QImage& from, const QImage& to, double t, QImage& out) = 0;
};

// The three families; each returns nullptr for an effect (1..240) that it does not draw.
// Masks: wipes, bars, shreds, blinds, random points and boxes, crisscross, diagonals, sweeps,
// speckles, soft wipes, fades.
std::unique_ptr<EffectDrawer> MakeMaskEffect(int effect, QSize size, quint32 seed);
// Shapes: stars, hearts, explosions, bolts, crosses, diamonds, arrows, bow ties, zigzags, circles,
// triangles, rectangles, spirals, rotating shapes, pacman, puzzle pieces.
std::unique_ptr<EffectDrawer> MakeShapeEffect(int effect, QSize size, quint32 seed);
// Motion: slides, pushes, expands, shrinks, unrolls, squeezes, page flips, cubes, twists.
std::unique_ptr<EffectDrawer> MakeMotionEffect(int effect, QSize size, quint32 seed);

} // namespace velmora
