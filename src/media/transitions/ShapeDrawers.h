#pragma once
// The shape effects drawn anew for every frame: shapes that turn while they grow, and pacmen.

#include "media/transitions/EffectDrawer.h"
#include "media/transitions/ShapeGauge.h"

#include <QPolygonF>
#include <vector>

namespace velmora {

// A shape at the centre turning by `turn` degrees (positive: clockwise on screen) while it grows
// from nothing until it covers the frame; the end frame shows inside it.
class TurningShape : public EffectDrawer {
public:
    TurningShape(Outline outline, QSize size, double turn, double growthPower);
    void draw(const QImage& from, const QImage& to, double t, QImage& out) override;

private:
    double coverScale(double degrees) const;

    QPolygonF outline_;
    ShapeGauge gauge_;
    std::vector<QPointF> border_; // frame border points, relative to the centre
    double turn_;
    double power_;
    std::vector<QPointF> corners_;  // the outline on the frame, this frame
    std::vector<double> crossings_; // of one row with the outline
};

// Pacmen eat along rows of the frame; the end frame shows where they have passed. Rows are
// eaten one after the other (turning at each end) or all at once (alternating direction).
class PacmanRows : public EffectDrawer {
public:
    PacmanRows(int rows, bool simultaneous, bool firstFromLeft);
    void draw(const QImage& from, const QImage& to, double t, QImage& out) override;

private:
    int rows_;
    bool simultaneous_;
    bool firstFromLeft_;
};

} // namespace velmora
