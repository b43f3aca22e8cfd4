#include "media/transitions/ShapeDrawers.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velmora {

namespace {

// The end points must be the pictures themselves, whatever the antialiasing leaves at an edge.
bool copyEnds(const QImage& from, const QImage& to, double t, QImage& out) {
    if (t > 0 && t < 1) return false;
    const QImage& src = t <= 0 ? from : to;
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.scanLine(y), src.constScanLine(y), std::size_t(out.width()) * 4);
    return true;
}

} // namespace

TurningShape::TurningShape(Outline outline, QSize size, double turn, double growthPower)
    : outline_(OutlinePolygon(
          outline, outline == Outline::Rectangle ? double(size.width()) / std::max(size.height(), 1) : 1.0)),
      gauge_(outline,
             outline == Outline::Rectangle ? double(size.width()) / std::max(size.height(), 1) : 1.0),
      turn_(turn), power_(growthPower) {
    const double hw = size.width() / 2.0;
    const double hh = size.height() / 2.0;
    constexpr int n = 64;
    for (int i = 0; i <= n; ++i) {
        const double f = -1.0 + 2.0 * i / n;
        border_.push_back({f * hw, -hh});
        border_.push_back({f * hw, hh});
        border_.push_back({-hw, f * hh});
        border_.push_back({hw, f * hh});
    }
}

// The scale (pixels per outline unit) at which the turned outline just covers the frame.
double TurningShape::coverScale(double degrees) const {
    const double a = degrees * std::numbers::pi / 180;
    const double c = std::cos(a);
    const double s = std::sin(a);
    double cover = 0;
    for (const QPointF& p : border_)
        cover = std::max(cover, double(gauge_(float(c * p.x() + s * p.y()), float(-s * p.x() + c * p.y()))));
    return cover * 1.01 + 2;
}

void TurningShape::draw(const QImage& from, const QImage& to, double t, QImage& out) {
    if (copyEnds(from, to, t, out)) return;
    const double degrees = turn_ * t;
    const double a = degrees * std::numbers::pi / 180;
    const double scale = std::pow(t, power_) * coverScale(degrees);
    const double c = std::cos(a) * scale;
    const double s = std::sin(a) * scale;
    const double cx = out.width() / 2.0;
    const double cy = out.height() / 2.0;
    corners_.clear();
    for (const QPointF& q : outline_) // y points down, so a positive turn is clockwise on screen
        corners_.push_back({cx + c * q.x() - s * q.y(), cy + s * q.x() + c * q.y()});
    // A scanline fill of our own: whole rows are copied in runs, no mask and no per-pixel test.
    const int w = out.width();
    const std::size_t n = corners_.size();
    for (int y = 0; y < out.height(); ++y) {
        const double ys = y + 0.5;
        crossings_.clear();
        for (std::size_t k = 0; k < n; ++k) {
            const QPointF& p = corners_[k];
            const QPointF& q = corners_[(k + 1) % n];
            if ((p.y() <= ys) != (q.y() <= ys))
                crossings_.push_back(p.x() + (ys - p.y()) * (q.x() - p.x()) / (q.y() - p.y()));
        }
        std::sort(crossings_.begin(), crossings_.end());
        auto* o = out.scanLine(y);
        const auto* fa = from.constScanLine(y);
        const auto* tb = to.constScanLine(y);
        int done = 0;
        for (std::size_t k = 0; k + 1 < crossings_.size(); k += 2) {
            const int x0 = std::clamp(int(std::ceil(crossings_[k] - 0.5)), done, w);
            const int x1 = std::clamp(int(std::ceil(crossings_[k + 1] - 0.5)), x0, w);
            std::memcpy(o + done * 4, fa + done * 4, std::size_t(x0 - done) * 4);
            std::memcpy(o + x0 * 4, tb + x0 * 4, std::size_t(x1 - x0) * 4);
            done = x1;
        }
        std::memcpy(o + done * 4, fa + done * 4, std::size_t(w - done) * 4);
    }
}

PacmanRows::PacmanRows(int rows, bool simultaneous, bool firstFromLeft)
    : rows_(std::max(rows, 1)), simultaneous_(simultaneous), firstFromLeft_(firstFromLeft) {}

namespace {

struct Pacman {
    QPointF centre;
    double radius;
    QPointF heading; // unit step of travel
    double travel;
};

void drawPacmen(QImage& out, const std::vector<Pacman>& pacmen) {
    if (pacmen.empty()) return;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Pacman& m : pacmen) {
        // The mouth opens and closes about once for every radius and a half travelled.
        const double mouth = 4 + 40 * std::fabs(std::sin(m.travel / m.radius * 2.1));
        // Qt counts angles counter-clockwise from three o'clock, with y down on screen.
        const double facing = std::atan2(-m.heading.y(), m.heading.x()) * 180 / std::numbers::pi;
        const QRectF body(m.centre.x() - m.radius, m.centre.y() - m.radius, 2 * m.radius, 2 * m.radius);
        p.setBrush(QColor(255, 214, 0));
        p.drawPie(body, int(std::lround((facing + mouth) * 16)), int(std::lround((360 - 2 * mouth) * 16)));
        // The eye sits above the mouth whichever way it runs along a row.
        const QPointF side = m.heading.x() >= 0 ? QPointF(m.heading.y(), -m.heading.x())
                                                : QPointF(-m.heading.y(), m.heading.x());
        const QPointF eye = m.centre + m.radius * (0.12 * m.heading + 0.5 * side);
        p.setBrush(QColor(20, 20, 20));
        p.drawEllipse(eye, m.radius * 0.11, m.radius * 0.11);
    }
}

// Columns [0, cut) from one picture and the rest from the other, for rows [y0, y1).
void splitRows(const QImage& left, const QImage& right, int y0, int y1, int cut, QImage& out) {
    const int w = out.width();
    cut = std::clamp(cut, 0, w);
    for (int y = y0; y < y1; ++y) {
        auto* o = out.scanLine(y);
        std::memcpy(o, left.constScanLine(y), std::size_t(cut) * 4);
        std::memcpy(o + cut * 4, right.constScanLine(y) + cut * 4, std::size_t(w - cut) * 4);
    }
}

} // namespace

void PacmanRows::draw(const QImage& from, const QImage& to, double t, QImage& out) {
    if (copyEnds(from, to, t, out)) return;
    const int w = out.width();
    const int h = out.height();
    const int rows = std::min(rows_, std::max(h, 1));
    auto bandTop = [&](int r) { return r * h / rows; };
    auto goesRight = [&](int r) { return (r % 2 == 0) == firstFromLeft_; };
    // Everything left of cut is eaten when going right, everything right of it when going left.
    auto eatRow = [&](int r, double cx) {
        const int cut = int(std::ceil(cx));
        if (goesRight(r))
            splitRows(to, from, bandTop(r), bandTop(r + 1), cut, out);
        else
            splitRows(from, to, bandTop(r), bandTop(r + 1), cut, out);
    };
    std::vector<Pacman> pacmen;
    if (simultaneous_) {
        for (int r = 0; r < rows; ++r) {
            const double radius = (bandTop(r + 1) - bandTop(r)) / 2.0;
            const double path =
                w + 2 * radius; // from one radius outside the frame to one outside the other side
            const double cx = goesRight(r) ? -radius + t * path : w + radius - t * path;
            eatRow(r, cx);
            pacmen.push_back(
                {QPointF(cx, bandTop(r) + radius), radius, QPointF(goesRight(r) ? 1 : -1, 0), t * path});
        }
        drawPacmen(out, pacmen);
        return;
    }
    // One pacman: it comes in from outside, runs along each row, turns down inside the frame at
    // its end, and leaves the frame after the last row, so it is always in sight.
    const double radius = h / (2.0 * rows);
    const double near = std::min(radius, w / 2.0);
    const double far = std::max(w - radius, w / 2.0);
    struct Leg {
        QPointF a, b;
        int row; // -1 while turning down between rows
    };
    std::vector<Leg> legs;
    for (int r = 0; r < rows; ++r) {
        const double cy = (bandTop(r) + bandTop(r + 1)) / 2.0;
        const double start = r == 0 ? (goesRight(r) ? -radius : w + radius) : (goesRight(r) ? near : far);
        const double end =
            r == rows - 1 ? (goesRight(r) ? w + radius : -radius) : (goesRight(r) ? far : near);
        legs.push_back({QPointF(start, cy), QPointF(end, cy), r});
        if (r + 1 < rows)
            legs.push_back({QPointF(end, cy), QPointF(end, (bandTop(r + 1) + bandTop(r + 2)) / 2.0), -1});
    }
    double total = 0;
    for (const Leg& l : legs)
        total += std::hypot(l.b.x() - l.a.x(), l.b.y() - l.a.y());
    double left = t * total;
    int lastDone = -1; // rows before this one are eaten whole
    for (const Leg& l : legs) {
        const double len = std::hypot(l.b.x() - l.a.x(), l.b.y() - l.a.y());
        if (left > len) {
            left -= len;
            if (l.row >= 0) lastDone = l.row;
            continue;
        }
        const double f = len > 0 ? left / len : 1.0;
        const QPointF at = l.a + f * (l.b - l.a);
        const QPointF heading = len > 0 ? (l.b - l.a) / len : QPointF(1, 0);
        for (int r = 0; r < rows; ++r) {
            if (r <= lastDone)
                splitRows(to, to, bandTop(r), bandTop(r + 1), w, out);
            else if (r == l.row)
                eatRow(r, at.x());
            else
                splitRows(from, from, bandTop(r), bandTop(r + 1), w, out);
        }
        pacmen.push_back({at, radius, heading, t * total});
        break;
    }
    drawPacmen(out, pacmen);
}

} // namespace velmora
