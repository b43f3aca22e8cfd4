/*
 * Paints a picture in layers inside a frame: background, optional chessboard, then the image. The
 * setters only store a value and ask for a repaint, and paintEvent() works out size and position
 * afresh each time, so a resize needs no extra handling.
 */
#include "ui/panels/PicturePreview.h"

#include <QPainter>

namespace velmora {

PicturePreview::PicturePreview(QWidget* parent, const char* name) : QFrame(parent) {
    if (name) setObjectName(QString::fromLatin1(name));
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(40, 30);
}

void PicturePreview::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void PicturePreview::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

void PicturePreview::setChessboard(bool on) {
    chessboard_ = on;
    update();
}

void PicturePreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect area = contentsRect();
    // A transparent colour is valid and paints nothing, which lets a preview laid over another
    // widget show what is behind it.
    p.fillRect(area, background_.isValid() ? background_ : palette().color(QPalette::Base));
    if (chessboard_) {
        constexpr int square = 8;
        p.save();
        // Squares at the right and bottom edges may reach past the area and would paint over the
        // frame. A square is grey when its column plus row is odd: offset (8, 0) gives 1 and is
        // grey, (8, 8) gives 2 and keeps the background.
        p.setClipRect(area);
        for (int y = area.top(); y <= area.bottom(); y += square)
            for (int x = area.left(); x <= area.right(); x += square)
                if (((x - area.left()) / square + (y - area.top()) / square) % 2)
                    p.fillRect(x, y, square, square, QColor(160, 160, 160));
        p.restore();
    }
    if (picture_.isNull() || area.isEmpty()) return;
    // A 400 x 300 picture in a 186 x 128 area becomes 170 x 128 and starts 8 pixels from the left;
    // a 100 x 50 one keeps its size.
    QSize size = picture_.size();
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - size.width()) / 2,
                       area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture_);
}

void PicturePreview::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class leaves the event ignored, so Qt also offers it to the parent widget; a
    // preview inside another preview makes both emit.
    QFrame::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace velmora
