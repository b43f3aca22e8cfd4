/*
 * Draws a push button with a patch of the current colour on it and signals when that colour
 * changes.
 */
#include "ui/panels/ColourSwatch.h"

#include <QPainter>

namespace velmora {

ColourSwatch::ColourSwatch(QWidget* parent, const char* name, const QColor& colour)
    : QPushButton(parent), colour_(colour) {
    if (name) setObjectName(QString::fromLatin1(name));
    setFixedSize(48, 22);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::setColour(const QColor& colour) {
    // Setting the same colour again neither repaints nor signals, which also ends a loop between
    // two synchronised controls.
    if (colour == colour_) return;
    colour_ = colour;
    update();
    emit colourChanged(colour_);
}

void ColourSwatch::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter p(this);
    // On the 48 x 22 button this leaves a patch of 38 x 12.
    const QRect inner = rect().adjusted(5, 5, -5, -5);
    p.fillRect(inner, colour_);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(inner.adjusted(0, 0, -1, -1));
}

} // namespace velmora
