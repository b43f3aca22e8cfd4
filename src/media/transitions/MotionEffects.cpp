#include "media/transitions/EffectDrawer.h"
#include "media/transitions/MotionDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using motion::CopyFrame;
using motion::Direction;
using motion::DrawScaled;
using motion::DrawTurned;

enum class Family {
    SlideIn,        // end frame slides over the start frame from dir (an edge or a corner)
    Push,           // end frame comes in from dir and pushes the start frame out
    SlideOut,       // start frame slides out towards dir, uncovering the end frame
    PushSlideOut,   // end frame slides in towards dir; the start frame drifts away at half speed
    PushSqueeze,    // end frame comes in towards dir; the start frame is squeezed, not moved
    ExpandCentre,   // end frame grows out of the centre
    ExpandInCentre, // end frame closes in from the borders, settling from twice its size
    ExpandFrom,     // end frame grows out of the middle of an edge or out of a corner
    ExpandStrip,    // end frame stretched in a band widening from an edge
    ExpandToLine,   // end frame halves stretch in from both sides, squeezing the start frame
    ExpandSides,    // end frame halves stretch in from both sides over the start frame
    ExpandLine,     // end frame stretched in a band widening from a centre line
    BuildUp,        // end frame strips pile up against an edge
    Unroll,
    ShrinkTo,        // start frame shrinks to a corner
    ShrinkCentre,    // start frame shrinks to the centre
    QuartersExpand,  // end frame quarters grow from the outer corners towards the centre
    QuartersSlide,   // end frame quarters slide in from the outer corners
    PageFlip,        // dx: +1 reverse; dy: +1 from a corner
    Cube,            // flat
    Cube3D,          // foreshortened
    TwistIn,         // end frame turns and grows in
    TwistOut,        // start frame turns and shrinks away
    MultipleTwistIn, // the same in tiles
    MultipleTwistOut,
};

struct Row {
    int effect;
    Family family;
    Direction dir;
};

constexpr Direction L{-1, 0}, R{1, 0}, T{0, -1}, B{0, 1}, TL{-1, -1}, TR{1, -1}, BL{-1, 1}, BR{1, 1}, none{};

// Directions: the edge or corner a picture comes from, except for the "Push ... and Slide out" and
// "Push and Squeeze" rows, whose direction is the way the pictures move (as their names say).
constexpr std::array rows{
    Row{13, Family::SlideIn, TL},
    Row{14, Family::SlideIn, TR},
    Row{15, Family::SlideIn, BL},
    Row{16, Family::SlideIn, BR},
    Row{17, Family::Push, L},
    Row{18, Family::SlideOut, R},
    Row{19, Family::Push, R},
    Row{20, Family::SlideOut, L},
    Row{21, Family::Push, T},
    Row{22, Family::SlideOut, B},
    Row{23, Family::Push, B},
    Row{24, Family::SlideOut, T},
    Row{29, Family::ExpandCentre, none},
    Row{30, Family::ExpandInCentre, none},
    Row{31, Family::ExpandFrom, L},
    Row{32, Family::ExpandFrom, R},
    Row{33, Family::ExpandFrom, T},
    Row{34, Family::ExpandFrom, B},
    Row{35, Family::ExpandFrom, TL},
    Row{36, Family::ExpandFrom, TR},
    Row{37, Family::ExpandFrom, BL},
    Row{38, Family::ExpandFrom, BR},
    Row{39, Family::ExpandStrip, L},
    Row{40, Family::ExpandStrip, R},
    Row{41, Family::ExpandStrip, T},
    Row{42, Family::ExpandStrip, B},
    Row{43, Family::ExpandToLine, R},
    Row{44, Family::ExpandToLine, B},
    Row{45, Family::ExpandSides, R},
    Row{46, Family::ExpandSides, B},
    Row{47, Family::ExpandLine, B},
    Row{48, Family::ExpandLine, R},
    Row{57, Family::BuildUp, L},
    Row{58, Family::BuildUp, R},
    Row{59, Family::BuildUp, T},
    Row{60, Family::BuildUp, B},
    Row{61, Family::Unroll, L},
    Row{62, Family::Unroll, R},
    Row{63, Family::Unroll, T},
    Row{64, Family::Unroll, B},
    Row{65, Family::SlideIn, L},
    Row{66, Family::SlideIn, R},
    Row{67, Family::SlideIn, T},
    Row{68, Family::SlideIn, B},
    Row{69, Family::ShrinkTo, TL},
    Row{70, Family::ShrinkTo, TR},
    Row{71, Family::ShrinkTo, BL},
    Row{72, Family::ShrinkTo, BR},
    Row{73, Family::ShrinkCentre, none},
    Row{75, Family::QuartersExpand, none},
    Row{76, Family::QuartersSlide, none},
    Row{151, Family::PushSlideOut, L},
    Row{152, Family::PushSlideOut, R},
    Row{153, Family::PushSlideOut, T},
    Row{154, Family::PushSlideOut, B},
    Row{155, Family::PushSqueeze, L},
    Row{156, Family::PushSqueeze, R},
    Row{157, Family::PushSqueeze, T},
    Row{158, Family::PushSqueeze, B},
    Row{186, Family::PageFlip, {0, 0}},
    Row{187, Family::PageFlip, {0, 1}},
    Row{188, Family::PageFlip, {1, 0}},
    Row{189, Family::PageFlip, {1, 1}},
    Row{215, Family::Cube, L},
    Row{216, Family::Cube, R},
    Row{217, Family::Cube, T},
    Row{218, Family::Cube, B},
    Row{223, Family::TwistIn, none},
    Row{224, Family::TwistOut, none},
    Row{225, Family::MultipleTwistIn, none},
    Row{226, Family::MultipleTwistOut, none},
    Row{237, Family::Cube3D, L},
    Row{238, Family::Cube3D, R},
    Row{239, Family::Cube3D, T},
    Row{240, Family::Cube3D, B},
};

constexpr double turn = 2 * std::numbers::pi;

// Pictures placed whole or in parts, moved and scaled: everything here is a few DrawScaled or
// DrawTurned calls over a copied base.
class Placed : public motion::MotionDrawer {
public:
    Placed(Family family, Direction dir, QSize size)
        : family_(family), dir_(dir), w_(size.width()), h_(size.height()) {}

protected:
    void drawBetween(const QImage& from, const QImage& to, double t, QImage& out) override {
        const double W = w_, H = h_, u = 1.0 - t;
        const int dx = dir_.dx, dy = dir_.dy;
        const QRect all(0, 0, w_, h_);
        switch (family_) {
        case Family::SlideIn:
            CopyFrame(from, out);
            DrawScaled(to, all, QRectF(dx * u * W, dy * u * H, W, H), out);
            break;
        case Family::Push:
            DrawScaled(from, all, QRectF(-dx * t * W, -dy * t * H, W, H), out);
            DrawScaled(to, all, QRectF(dx * u * W, dy * u * H, W, H), out);
            break;
        case Family::SlideOut:
            CopyFrame(to, out);
            DrawScaled(from, all, QRectF(dx * t * W, dy * t * H, W, H), out);
            break;
        case Family::PushSlideOut:
            // Dimming as it drifts tells it apart from a plain push.
            DrawScaled(from, all, QRectF(dx * t * W / 2, dy * t * H / 2, W, H), out, unsigned(256 - 112 * t));
            DrawScaled(to, all, QRectF(-dx * u * W, -dy * u * H, W, H), out);
            break;
        case Family::PushSqueeze:
            pushSqueeze(from, to, t, out);
            break;
        case Family::ExpandCentre:
            CopyFrame(from, out);
            DrawScaled(to, all, QRectF(u * W / 2, u * H / 2, t * W, t * H), out);
            break;
        case Family::ExpandInCentre: {
            const double s = 1.0 + u;
            DrawScaled(to, all, QRectF((W - s * W) / 2, (H - s * H) / 2, s * W, s * H), out);
            const QRect hole = QRectF(t * W / 2, t * H / 2, u * W, u * H).toRect();
            DrawScaled(from, hole, QRectF(hole), out);
            break;
        }
        case Family::ExpandFrom: {
            // An edge anchors the middle of that edge, a corner the corner.
            const double x = dx < 0 ? 0 : dx > 0 ? W - t * W : u * W / 2;
            const double y = dy < 0 ? 0 : dy > 0 ? H - t * H : u * H / 2;
            CopyFrame(from, out);
            DrawScaled(to, all, QRectF(x, y, t * W, t * H), out);
            break;
        }
        case Family::ExpandStrip: {
            CopyFrame(from, out);
            QRectF band(0, 0, W, H);
            if (dx) band = QRectF(dx < 0 ? 0 : W - t * W, 0, t * W, H);
            if (dy) band = QRectF(0, dy < 0 ? 0 : H - t * H, W, t * H);
            DrawScaled(to, all, band, out);
            break;
        }
        case Family::ExpandToLine:
        case Family::ExpandSides:
            if (family_ == Family::ExpandToLine)
                DrawScaled(from, all, dx ? QRectF(t * W / 2, 0, u * W, H) : QRectF(0, t * H / 2, W, u * H),
                           out);
            else
                CopyFrame(from, out);
            if (dx) {
                DrawScaled(to, QRect(0, 0, w_ / 2, h_), QRectF(0, 0, t * W / 2, H), out);
                DrawScaled(to, QRect(w_ / 2, 0, w_ - w_ / 2, h_), QRectF(W - t * W / 2, 0, t * W / 2, H),
                           out);
            } else {
                DrawScaled(to, QRect(0, 0, w_, h_ / 2), QRectF(0, 0, W, t * H / 2), out);
                DrawScaled(to, QRect(0, h_ / 2, w_, h_ - h_ / 2), QRectF(0, H - t * H / 2, W, t * H / 2),
                           out);
            }
            break;
        case Family::ExpandLine:
            CopyFrame(from, out);
            DrawScaled(to, all, dx ? QRectF(u * W / 2, 0, t * W, H) : QRectF(0, u * H / 2, W, t * H), out);
            break;
        case Family::BuildUp:
            buildUp(from, to, t, out);
            break;
        case Family::ShrinkTo:
        case Family::ShrinkCentre: {
            const double x = dx < 0 ? 0 : dx > 0 ? t * W : t * W / 2;
            const double y = dy < 0 ? 0 : dy > 0 ? t * H : t * H / 2;
            CopyFrame(to, out);
            DrawScaled(from, all, QRectF(x, y, u * W, u * H), out);
            break;
        }
        case Family::QuartersExpand:
        case Family::QuartersSlide:
            CopyFrame(from, out);
            for (int q = 0; q < 4; ++q) {
                const int qx = q & 1, qy = q >> 1;
                const QRect part(qx ? w_ / 2 : 0, qy ? h_ / 2 : 0, qx ? w_ - w_ / 2 : w_ / 2,
                                 qy ? h_ - h_ / 2 : h_ / 2);
                QRectF place(part);
                if (family_ == Family::QuartersSlide) {
                    place.translate((qx ? 1 : -1) * u * part.width(), (qy ? 1 : -1) * u * part.height());
                } else {
                    place.setSize(place.size() * t);
                    if (qx) place.moveRight(W);
                    if (qy) place.moveBottom(H);
                }
                DrawScaled(to, part, place, out);
            }
            break;
        case Family::TwistIn:
            CopyFrame(from, out);
            DrawTurned(to, all, QPointF(W / 2, H / 2), t, -u * turn, out);
            break;
        case Family::TwistOut:
            CopyFrame(to, out);
            DrawTurned(from, all, QPointF(W / 2, H / 2), u, t * turn, out);
            break;
        case Family::MultipleTwistIn:
        case Family::MultipleTwistOut:
            multipleTwist(from, to, t, out);
            break;
        default:
            break;
        }
    }

private:
    void pushSqueeze(const QImage& from, const QImage& to, double t, QImage& out) const {
        const double W = w_, H = h_, u = 1.0 - t;
        const QRect all(0, 0, w_, h_);
        // The end frame moves in unscaled; the start frame keeps its far edge and is squeezed.
        if (dir_.dx < 0) {
            DrawScaled(from, all, QRectF(0, 0, u * W, H), out);
            DrawScaled(to, all, QRectF(u * W, 0, W, H), out);
        } else if (dir_.dx > 0) {
            DrawScaled(from, all, QRectF(t * W, 0, u * W, H), out);
            DrawScaled(to, all, QRectF(-u * W, 0, W, H), out);
        } else if (dir_.dy < 0) {
            DrawScaled(from, all, QRectF(0, 0, W, u * H), out);
            DrawScaled(to, all, QRectF(0, u * H, W, H), out);
        } else {
            DrawScaled(from, all, QRectF(0, t * H, W, u * H), out);
            DrawScaled(to, all, QRectF(0, -u * H, W, H), out);
        }
    }

    // Strips fly in from the far side one after another and land against the named edge, the
    // strip at that edge first.
    void buildUp(const QImage& from, const QImage& to, double t, QImage& out) const {
        constexpr int strips = 8;
        constexpr double flight = 1.5 / strips; // one or two strips in the air at a time
        CopyFrame(from, out);
        const bool across = dir_.dx != 0; // strips side by side along x
        const int length = across ? w_ : h_;
        for (int k = 0; k < strips; ++k) {
            const double begin = k * (1.0 - flight) / (strips - 1);
            const double p = std::clamp((t - begin) / flight, 0.0, 1.0);
            if (p <= 0.0) break;
            const double e = 1.0 - (1.0 - p) * (1.0 - p);
            // Strip k counted from the named edge.
            const int lo = k * length / strips, hi = (k + 1) * length / strips;
            const bool fromStart = (across ? dir_.dx : dir_.dy) < 0;
            const int a = fromStart ? lo : length - hi, b = fromStart ? hi : length - lo;
            const double start = fromStart ? length : -double(b - a);
            const double pos = start + (a - start) * e;
            if (across)
                DrawScaled(to, QRect(a, 0, b - a, h_), QRectF(pos, 0, b - a, h_), out);
            else
                DrawScaled(to, QRect(0, a, w_, b - a), QRectF(0, pos, w_, b - a), out);
        }
    }

    void multipleTwist(const QImage& from, const QImage& to, double t, QImage& out) const {
        constexpr int cols = 4, tileRows = 3;
        const bool in = family_ == Family::MultipleTwistIn;
        CopyFrame(in ? from : to, out);
        const QImage& moving = in ? to : from;
        const double scale = in ? t : 1.0 - t;
        const double angle = in ? -(1.0 - t) * turn / 2 : t * turn / 2;
        for (int r = 0; r < tileRows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const QRect tile(c * w_ / cols, r * h_ / tileRows, (c + 1) * w_ / cols - c * w_ / cols,
                                 (r + 1) * h_ / tileRows - r * h_ / tileRows);
                const QPointF centre(tile.x() + tile.width() / 2.0, tile.y() + tile.height() / 2.0);
                DrawTurned(moving, tile, centre, scale, angle, out);
            }
        }
    }

    Family family_;
    Direction dir_;
    int w_, h_;
};

} // namespace

std::unique_ptr<EffectDrawer> MakeMotionEffect(int effect, QSize size, quint32) {
    const auto it =
        std::find_if(rows.begin(), rows.end(), [effect](const Row& r) { return r.effect == effect; });
    if (it == rows.end() || size.isEmpty()) return nullptr;
    switch (it->family) {
    case Family::Unroll:
        return motion::MakeUnroll(it->dir, size);
    case Family::PageFlip:
        return motion::MakePageFlip(it->dir.dx > 0, it->dir.dy > 0, size);
    case Family::Cube:
    case Family::Cube3D:
        return motion::MakeCube(it->dir, it->family == Family::Cube3D, size);
    default:
        return std::make_unique<Placed>(it->family, it->dir, size);
    }
}

} // namespace velmora
