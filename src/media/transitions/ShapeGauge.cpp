/*
 * Turns an outline into a table that tells, for a direction from the centre, how large the unit
 * shape must be to touch a point there. The constructor takes the points from OutlinePolygon,
 * casts rays at them with reach and stores one ratio per direction along the four edges of a
 * square. The lookup in the header then needs only a division, an index and a multiplication, so
 * the side order and step spacing used here must match it.
 */
#include "media/transitions/ShapeGauge.h"

#include <algorithm>
#include <numbers>

namespace velmora {

namespace {

constexpr double Pi = std::numbers::pi;

// Even corners are tips and odd ones hollows, so five points give ten corners 36 degrees apart.
// Tip radii come from outer, which starts over when it is shorter than points; an empty list puts
// the tips at 1.
QPolygonF starPolygon(int points, double inner, const std::vector<double>& outer = {}) {
    QPolygonF p;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = -Pi / 2 + i * Pi / points; // first point straight up
        const double r = i % 2 ? inner : (outer.empty() ? 1.0 : outer[std::size_t(i / 2) % outer.size()]);
        p << QPointF(r * std::cos(a), r * std::sin(a));
    }
    return p;
}

QPolygonF heartPolygon() {
    QPolygonF p;
    constexpr int n = 160;
    for (int i = 0; i < n; ++i) {
        const double s = 2 * Pi * i / n;
        const double x = 16 * std::pow(std::sin(s), 3);
        // The leading minus turns the curve over for y pointing down: s = 0 gives the cleft at -5,
        // s = Pi the lower tip at 17.
        const double y = -(13 * std::cos(s) - 5 * std::cos(2 * s) - 2 * std::cos(3 * s) - std::cos(4 * s));
        // The curve spans y -12..17; centred on its middle so the cleft stays in view of the centre.
        p << QPointF(x / 17.0, (y - 2.5) / 17.0);
    }
    return p;
}

// Farthest crossing of the ray from the centre with the outline: the shape's reach that way.
double reach(const QPolygonF& poly, double dx, double dy) {
    double best = 0;
    const int n = int(poly.size());
    for (int i = 0; i < n; ++i) {
        const QPointF a = poly[i];
        // The index wraps to close the outline, so polygons must not repeat their first point for
        // that.
        const QPointF b = poly[(i + 1) % n];
        const double ex = b.x() - a.x();
        const double ey = b.y() - a.y();
        const double det = ex * dy - dx * ey; // solves s*d = a + u*e
        // An edge parallel to the ray has no single crossing, and its det is too near zero to
        // divide by.
        if (std::fabs(det) < 1e-12) continue;
        const double s = (a.x() * (-ey) + ex * a.y()) / det;
        const double u = (dx * a.y() - dy * a.x()) / det;
        // Crossings behind the centre have a negative s. The slack on u keeps a ray through a
        // corner from slipping between two edges by rounding.
        if (s > 0 && u >= -1e-9 && u <= 1 + 1e-9) best = std::max(best, s);
    }
    return best;
}

} // namespace

QPolygonF OutlinePolygon(Outline outline, double aspect) {
    QPolygonF p;
    switch (outline) {
    case Outline::Circle:
        for (int i = 0; i < 128; ++i)
            p << QPointF(std::cos(2 * Pi * i / 128), std::sin(2 * Pi * i / 128));
        break;
    case Outline::Rectangle:
        p << QPointF(-1, -1) << QPointF(1, -1) << QPointF(1, 1) << QPointF(-1, 1);
        break;
    case Outline::Triangle: // pointing up, centred on its middle
        p << QPointF(0, -1) << QPointF(0.866, 0.5) << QPointF(-0.866, 0.5);
        break;
    case Outline::Diamond:
        p << QPointF(0, -1) << QPointF(1, 0) << QPointF(0, 1) << QPointF(-1, 0);
        break;
    case Outline::Heart:
        p = heartPolygon();
        break;
    case Outline::Star5:
        p = starPolygon(5, 0.382);
        break;
    case Outline::Star6:
        p = starPolygon(6, 0.577);
        break;
    case Outline::Explosion: // uneven spikes read as a burst, not as a star
        p = starPolygon(12, 0.5, {1.0, 0.72, 0.93, 0.66, 0.98, 0.78, 0.7, 0.95, 0.68, 0.9, 0.75, 0.85});
        break;
    case Outline::Bolt:
        p << QPointF(0.18, -1.0) << QPointF(-0.5, 0.16) << QPointF(-0.06, 0.16) << QPointF(-0.22, 1.0)
          << QPointF(0.5, -0.16) << QPointF(0.06, -0.16);
        break;
    case Outline::Cross: {
        const double w = 0.3;
        p << QPointF(-w, -1) << QPointF(w, -1) << QPointF(w, -w) << QPointF(1, -w) << QPointF(1, w)
          << QPointF(w, w) << QPointF(w, 1) << QPointF(-w, 1) << QPointF(-w, w) << QPointF(-1, w)
          << QPointF(-1, -w) << QPointF(-w, -w);
        break;
    }
    case Outline::DiagonalCross: {
        // Fetched at the default aspect of 1, so the stretch below is applied once, after the 45
        // degree turn.
        QPolygonF plus = OutlinePolygon(Outline::Cross);
        for (const QPointF& q : plus)
            p << QPointF((q.x() - q.y()) * std::numbers::sqrt2 / 2,
                         (q.x() + q.y()) * std::numbers::sqrt2 / 2);
        break;
    }
    }
    for (QPointF& q : p)
        q.setX(q.x() * aspect);
    return p;
}

ShapeGauge::ShapeGauge(Outline outline, double aspect) {
    const QPolygonF poly = OutlinePolygon(outline, aspect);
    for (int side = 0; side < 4; ++side) {
        auto& row = table_[std::size_t(side)];
        row.resize(Steps);
        for (int i = 0; i < Steps; ++i) {
            // Both ends are included, i = 0 giving -1 and i = 4095 giving 1; index() in the header
            // is the inverse.
            const double q = -1.0 + 2.0 * i / (Steps - 1);
            // Sides 0 to 3 are right, left, down and up, the order in which operator() picks its
            // row.
            const double ux = side == 0 ? 1 : side == 1 ? -1 : q;
            const double uy = side == 2 ? 1 : side == 3 ? -1 : q;
            const double len = std::hypot(ux, uy);
            const double r = reach(poly, ux / len, uy / len);
            // For the diamond towards (1, 1), len is 1.414 and r 0.707, so 2 is stored and the
            // point (0.5, 0.5) reads 0.5 * 2 = 1, on the outline. A ray that meets no edge reads
            // as very far out instead of dividing by zero.
            row[std::size_t(i)] = float(r > 0 ? len / r : 1e6);
        }
    }
}

} // namespace velmora
