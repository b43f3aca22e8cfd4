/*
 * Draws the three player buttons into a transparent picture and tells which of them a point in
 * that picture falls on. Both halves share the rows Top to Bottom, but the columns are written out
 * in PlayerControlsPicture() and again in PlayerZoneAt(), so a button that moves has to be changed
 * in both.
 */
#include "ui/PlayerControls.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

constexpr int Top = 92;
constexpr int Bottom = 120; // exclusive

void drawButton(QPainter& p, const QRectF& zone, PlayerZone which, bool active) {
    p.setPen(Qt::NoPen);
    p.setBrush(active ? QColor(150, 20, 20, 230) : QColor(255, 255, 255, 40));
    p.drawRoundedRect(zone.adjusted(1, 1, -1, -1), 5, 5);
    p.setBrush(QColor(245, 245, 245));
    // The symbols are placed by offsets from the centre. For Play, x 80 to 105 and y 92 to 120
    // give the centre (92.5, 106), so the triangle runs from x 87.5 to its tip at 99.5.
    const QPointF c = zone.center();
    switch (which) {
    case PlayerZone::Stop:
        p.drawRect(QRectF(c.x() - 6, c.y() - 6, 12, 12));
        break;
    case PlayerZone::Play: {
        QPainterPath triangle;
        triangle.moveTo(c.x() - 5, c.y() - 7);
        triangle.lineTo(c.x() - 5, c.y() + 7);
        triangle.lineTo(c.x() + 7, c.y());
        triangle.closeSubpath();
        p.drawPath(triangle);
        break;
    }
    case PlayerZone::Pause:
        p.drawRect(QRectF(c.x() - 6, c.y() - 7, 4, 14));
        p.drawRect(QRectF(c.x() + 2, c.y() - 7, 4, 14));
        break;
    case PlayerZone::None:
        break;
    }
}

} // namespace

PlayerZone PlayerZoneAt(int x, int y) {
    // Rows 92 to 119 count; 120 is already outside.
    if (y < Top || y >= Bottom) return PlayerZone::None;
    // In whole pixels Stop is 45 to 70, Play 81 to 104 and Pause 114 to 139. The gaps between
    // them, such as x = 75, give None.
    if (x > 44 && x <= 70) return PlayerZone::Stop;
    if (x > 80 && x < 105) return PlayerZone::Play;
    if (x > 113 && x < 140) return PlayerZone::Pause;
    return PlayerZone::None;
}

QImage PlayerControlsPicture(int index) {
    QImage picture(186, 128, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 24, 170));
    // The backing plate reaches 4 pixels above and below the buttons: y 88 to 124, inside the 128
    // rows of the picture.
    p.drawRoundedRect(QRectF(38, Top - 4, 110, Bottom - Top + 8), 8, 8);
    // An index other than 1, 2 or 3 highlights no button.
    drawButton(p, QRectF(45, Top, 26, Bottom - Top), PlayerZone::Stop, index == 1);
    drawButton(p, QRectF(80, Top, 25, Bottom - Top), PlayerZone::Play, index == 2);
    drawButton(p, QRectF(114, Top, 26, Bottom - Top), PlayerZone::Pause, index == 3);
    return picture;
}

} // namespace velmora
