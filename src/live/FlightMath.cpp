/*
 * Works out where a flying tile is and how large, from elapsed time alone, with nothing kept
 * between calls. A tick turns the time into a fraction, eases the size with it, finds the point on
 * the path and decides whether the flight is over. The fly-out feeds the remaining time into the
 * same functions, so it retraces the path from target to start.
 */
#include "FlightMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

int EaseSize(int target, int start, float t) {
    // Subtracting exp(-3.33) makes ease exactly 0 at t = 1. At t = 0 it is about 0.964, so a
    // flight from 500 to 100 opens at 486, not 500.
    const double ease = std::exp(-3.33 * double(t)) - std::exp(-3.33);
    return int(std::nearbyint(double(target) - ease * double(target - start)));
}

namespace {

double logistic(double ratio) {
    return 1.0 / (std::exp(5.0 - 10.0 * ratio) + 1.0);
}

} // namespace

std::optional<QPointF> FlightPoint(const FlightPath& p, double elapsed, double duration) {
    const double ratio = duration > 0 ? elapsed / duration : 1.0;
    // The logistic curve alone starts 0.67 % along the way and stops 0.67 % short of it: stretched
    // so the tile leaves its start and reaches its target exactly.
    static const double from = logistic(0.0), span = logistic(1.0) - logistic(0.0);
    const float c = p.slow ? float((logistic(ratio) - from) / span) : float(ratio);
    const double dx = p.x1 - p.x0;
    const double dy = p.y1 - p.y0;
    constexpr double twoPi = 2.0 * std::numbers::pi;
    float x = 0, y = 0;
    switch (p.kind) {
    case LinearPath:
        x = float(p.x0 + c * dx);
        y = float(p.y0 + c * dy);
        break;
    case WobblePath: {
        // The sine vanishes at c = 0, 0.5 and 1, so the wobble leaves both ends and the midpoint
        // of the line in place.
        const double s = std::sin(twoPi * c);
        x = float(p.x0 + c * (dx + s * p.signX * dx / 4.0));
        y = float(p.y0 + c * (dy + s * p.signY * dy / 4.0));
        break;
    }
    case SpiralPath: {
        // The factor c cancels the swing at the start and phi, which falls to 0, cancels it at the
        // target.
        const double phi = (1.0 - c) * twoPi;
        x = float(p.x0 + c * (dx + phi * std::sin(phi) * dx / 6.0));
        y = float(p.y0 + c * (dy + phi * std::cos(phi) * dy / 6.0));
        break;
    }
    default:
        return std::nullopt;
    }
    return QPointF(x, y);
}

FlyInStep FlyInTick(const FlightPath& path, QSize startSize, QSize targetSize, qint64 elapsed,
                    qint64 duration) {
    const float t = duration > 0 ? float(elapsed) / float(duration) : 1.0f;
    const int w = EaseSize(targetSize.width(), startSize.width(), t);
    const int h = EaseSize(targetSize.height(), startSize.height(), t);
    FlyInStep step;
    // A tile noticeably smaller than its target in either dimension lands on its first tick, since
    // this flight only shrinks.
    if (w < targetSize.width() || h < targetSize.height() || elapsed >= duration) {
        step.land = true;
        step.location = QRectF(QPointF(path.x1, path.y1), QSizeF(targetSize));
        return step;
    }
    if (const auto p = FlightPoint(path, double(elapsed), double(duration)))
        step.location = QRectF(p->x(), p->y(), w, h);
    return step;
}

FlyOutStep FlyOutTick(const FlightPath& path, QSize startSize, QSize cellSize, qint64 elapsed,
                      qint64 duration) {
    FlyOutStep step;
    // A late tick counts as 0 left, so the tile cannot overshoot the start of the path.
    step.remaining = std::max<qint64>(duration - elapsed, 0);
    const float e = duration > 0 ? float(step.remaining) / float(duration) : 0.0f;
    const int w = EaseSize(cellSize.width(), startSize.width(), e);
    const int h = EaseSize(cellSize.height(), startSize.height(), e);
    const auto p = FlightPoint(path, double(step.remaining), double(duration));
    if (startSize.width() >= w && startSize.height() >= h && step.remaining > 0) {
        if (p) step.location = QRectF(p->x(), p->y(), w, h);
        return step;
    }
    step.finished = true;
    // The easing would stop about 3.6 % short of the start size, so the last tick sets that size
    // outright.
    if (p) step.location = QRectF(p->x(), p->y(), startSize.width(), startSize.height());
    return step;
}

} // namespace velmora
