#include "ui/MosaViewer.h"

#include <QPaintEvent>
#include <QPainter>

namespace velmora {

MosaViewer::MosaViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MosaViewer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
}

void MosaViewer::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void MosaViewer::drawIntoPicture(const QImage& tile, QPoint at) {
    if (picture_.isNull()) return;
    {
        QPainter p(&picture_);
        p.drawImage(at, tile);
    }
    update(toWidget(QRectF(at, tile.size())).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void MosaViewer::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

QRect MosaViewer::pictureRect() const {
    if (picture_.isNull()) return {};
    const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QRectF MosaViewer::toWidget(const QRectF& r) const {
    const QRect target = pictureRect();
    if (target.isEmpty()) return {};
    const qreal sx = qreal(target.width()) / picture_.width();
    const qreal sy = qreal(target.height()) / picture_.height();
    return QRectF(target.left() + r.left() * sx, target.top() + r.top() * sy, r.width() * sx,
                  r.height() * sy);
}

void MosaViewer::updateFly(const QRectF& before) {
    update(toWidget(before).toAlignedRect().adjusted(-2, -2, 2, 2));
    update(toWidget(flyRect_).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void MosaViewer::setFlyTile(const QImage& tile) {
    flyTile_ = tile;
    updateFly(flyRect_);
}

void MosaViewer::setFlyRect(const QRectF& mosaicRect) {
    const QRectF before = flyRect_;
    flyRect_ = mosaicRect;
    updateFly(before);
}

void MosaViewer::setFlyAlpha(int alpha) {
    flyAlpha_ = qBound(0, alpha, 255);
    updateFly(flyRect_);
}

void MosaViewer::clearFly() {
    const QRectF before = flyRect_;
    flyTile_ = QImage();
    flyRect_ = QRectF();
    updateFly(before);
}

QImage MosaViewer::composed() const {
    QImage out = picture_.convertToFormat(QImage::Format_RGB32);
    if (!flyTile_.isNull() && flyAlpha_ > 0 && !flyRect_.isEmpty()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(flyAlpha_ / 255.0);
        p.drawImage(flyRect_, flyTile_);
    }
    return out;
}

void MosaViewer::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.fillRect(rect(), background_);
    if (picture_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), picture_);
    if (!flyTile_.isNull() && flyAlpha_ > 0 && !flyRect_.isEmpty()) {
        p.setOpacity(flyAlpha_ / 255.0);
        p.drawImage(toWidget(flyRect_), flyTile_);
    }
    emit framePainted();
}

} // namespace velmora
