#pragma once
// A shape's size as seen from its centre: gauge(p) is the scale at which the shape's outline
// passes through p (1 on the outline of the unit shape, 2 twice as far out). A map of gauge
// values grows the shape without turning it; thresholds on it are the shape at any size.

#include <QPointF>
#include <QPolygonF>
#include <array>
#include <cmath>
#include <vector>

namespace velmora {

enum class Outline {
    Circle,
    Rectangle,
    Triangle,
    Diamond,
    Heart,
    Star5,
    Star6,
    Explosion,
    Bolt,
    Cross,
    DiagonalCross
};

// The outline around (0, 0), y pointing down, about one unit across; aspect stretches it in x
// (a frame-shaped rectangle or diamond).
QPolygonF OutlinePolygon(Outline outline, double aspect = 1.0);

class ShapeGauge {
public:
    explicit ShapeGauge(Outline outline, double aspect = 1.0);

    // p relative to the centre, in units of the unit shape.
    float operator()(float dx, float dy) const {
        const float ax = std::fabs(dx);
        const float ay = std::fabs(dy);
        // Homogeneous of degree one: the direction is looked up on the unit square's edge, so
        // there is no atan2 per pixel.
        if (ax >= ay) {
            if (ax == 0.0f) return 0.0f;
            const int i = index(dy / ax);
            return ax * table_[dx >= 0 ? 0 : 1][i];
        }
        const int i = index(dx / ay);
        return ay * table_[dy >= 0 ? 2 : 3][i];
    }

private:
    static constexpr int Steps = 4096;
    static int index(float q) { return int((q + 1.0f) * (0.5f * (Steps - 1)) + 0.5f); }
    std::array<std::vector<float>, 4> table_;
};

} // namespace velmora
