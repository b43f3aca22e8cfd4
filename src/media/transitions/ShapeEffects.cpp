/*
 * Turns an effect number and a seed into a drawer for one transition. A static table pairs each
 * number with a maker, a stored function that is called only when its effect is asked for. Most
 * makers compute a luma map for the frame size and wrap it in a drawer that thresholds that map
 * per frame; the turning shapes and pacmen build drawers that work out their geometry anew in each
 * draw. Many makers ignore the seed, so it matters only to the scattered shapes and the puzzle.
 */
#include "media/transitions/EffectDrawer.h"
#include "media/transitions/MaskCompose.h"
#include "media/transitions/PatternMaps.h"
#include "media/transitions/ShapeDrawers.h"
#include "media/transitions/ShapeMaps.h"

#include <functional>

namespace velmora {

namespace {

// Every frame one threshold pass over a map made when the transition starts.
class LumaEffect : public EffectDrawer {
public:
    // Taken by value and moved, so a freshly made map, with its 16-bit value per pixel, reaches
    // the drawer without a copy.
    explicit LumaEffect(LumaMap map) : map_(std::move(map)) {}
    void draw(const QImage& from, const QImage& to, double t, QImage& out) override {
        ComposeLuma(from, to, map_, t, out);
    }

private:
    LumaMap map_;
};

using Maker = std::function<std::unique_ptr<EffectDrawer>(QSize, quint32)>;

// The generator is copied into the returned maker and runs when that maker is called, so the cost
// of a map falls at the start of a transition and not when the table is built.
Maker luma(std::function<LumaMap(QSize, quint32)> make) {
    return [make](QSize size, quint32 seed) { return std::make_unique<LumaEffect>(make(size, seed)); };
}

Maker grid(Outline o) {
    return luma([o](QSize s, quint32) { return ShapeGridMap(s, o); });
}
Maker scattered(Outline o) {
    return luma([o](QSize s, quint32 seed) { return ScatteredShapesMap(s, o, seed); });
}
Maker centre(Outline o, CentreMode mode) {
    return luma([o, mode](QSize s, quint32) { return CentreShapeMap(s, o, mode); });
}
// Frame-shaped, so the shape reaches all four corners together.
Maker framedCentre(Outline o, CentreMode mode) {
    return luma([o, mode](QSize s, quint32) {
        // A 1920 x 1080 frame gives a ratio of about 1.78. The lower bound of 1 on the height
        // avoids dividing by zero for an empty size.
        return CentreShapeMap(s, o, mode, double(s.width()) / std::max(s.height(), 1));
    });
}
Maker turning(Outline o, double degrees, double power) {
    // Captured by value, because the maker stays in the static table long after these parameters
    // are gone.
    return [=](QSize size, quint32) { return std::make_unique<TurningShape>(o, size, degrees, power); };
}
// The last flag sets the direction of the top row, and the rows below alternate. The frame size is
// not needed here, since the drawer reads it from the output image.
Maker pacman(int rows, bool simultaneous, bool fromLeft = true) {
    return [=](QSize, quint32) { return std::make_unique<PacmanRows>(rows, simultaneous, fromLeft); };
}

struct Row {
    int effect;
    Maker make;
};

const std::vector<Row>& table() {
    using O = Outline;
    using C = CentreMode;
    // Built once, on the first call. It holds only makers, so no map is computed or kept here.
    static const std::vector<Row> rows = {
        {113, grid(O::Rectangle)},
        {114, grid(O::Triangle)},
        {115, grid(O::Circle)},
        {116, grid(O::Diamond)},
        {143, turning(O::Rectangle, 270, 1.5)},
        {144, turning(O::Rectangle, -270, 1.5)},
        {145, turning(O::Star5, 200, 2.0)},
        {146, turning(O::Star5, -200, 2.0)},
        {169, luma([](QSize s, quint32) { return SpiralMap(s, true); })},
        {170, luma([](QSize s, quint32) { return SpiralMap(s, false); })},
        {171, luma([](QSize s, quint32) { return ArrowMap(s, Edge::Left); })},
        {172, luma([](QSize s, quint32) { return ArrowMap(s, Edge::Right); })},
        {173, luma([](QSize s, quint32) { return ArrowMap(s, Edge::Top); })},
        {174, luma([](QSize s, quint32) { return ArrowMap(s, Edge::Bottom); })},
        {175, luma([](QSize s, quint32) { return BowTieMap(s, true); })},
        {176, luma([](QSize s, quint32) { return BowTieMap(s, false); })},
        {177, framedCentre(O::DiagonalCross, C::Out)},
        {178, framedCentre(O::DiagonalCross, C::In)},
        {179, luma([](QSize s, quint32) { return ZigzagMap(s, true, true); })},
        {180, luma([](QSize s, quint32) { return ZigzagMap(s, false, true); })},
        {181, framedCentre(O::Diamond, C::Out)},
        {182, framedCentre(O::Diamond, C::In)},
        {184, turning(O::Triangle, 200, 1.5)},
        {190, luma([](QSize s, quint32) { return ZigzagMap(s, true, false); })},
        {191, luma([](QSize s, quint32) { return ZigzagMap(s, false, false); })},
        {192, scattered(O::Heart)},
        {193, scattered(O::Star5)},
        {194, scattered(O::Star6)},
        {195, scattered(O::Explosion)},
        {196, grid(O::Heart)},
        {197, grid(O::Star5)},
        {198, grid(O::Star6)},
        {199, grid(O::Explosion)},
        {200, grid(O::Bolt)},
        {201, centre(O::Heart, C::Out)},
        {202, centre(O::Heart, C::In)},
        {203, centre(O::Star5, C::Out)},
        {204, centre(O::Star5, C::In)},
        {205, centre(O::Star6, C::Out)},
        {206, centre(O::Star6, C::In)},
        {207, centre(O::Explosion, C::Out)},
        {208, centre(O::Explosion, C::In)},
        {209, centre(O::Cross, C::Out)},
        {210, centre(O::Cross, C::In)},
        {211, centre(O::Heart, C::InAndOut)},
        {212, centre(O::Star5, C::InAndOut)},
        {213, centre(O::Star6, C::InAndOut)},
        {214, centre(O::Explosion, C::InAndOut)},
        {227, luma([](QSize s, quint32 seed) { return PuzzleMap(s, seed); })},
        {228, pacman(1, false, true)},
        {229, pacman(1, false, false)},
        {230, pacman(3, false)},
        {231, pacman(4, false)},
        {232, pacman(2, true)},
        {233, pacman(4, true)},
        {234, pacman(6, true)},
    };
    return rows;
}

} // namespace

std::unique_ptr<EffectDrawer> MakeShapeEffect(int effect, QSize size, quint32 seed) {
    // The first match wins, so a second row with the same number would never be reached.
    for (const Row& row : table())
        if (row.effect == effect) return row.make(size, seed);
    // Numbers without a row, such as 183, end here, so callers must check for null before drawing.
    return nullptr;
}

} // namespace velmora
