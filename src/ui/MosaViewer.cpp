#include "ui/MosaViewer.h"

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

void MosaViewer::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

QRect MosaViewer::pictureRect() const {
    if (picture_.isNull()) return {};
    const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void MosaViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    if (picture_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), picture_);
}

} // namespace velmora
