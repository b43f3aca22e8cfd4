#include "ui/MosaViewer.h"

#include "engine/Composition.h"
#include "ui/ComViewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>
#include <cmath>

namespace velmora {

namespace {

bool allOpaque(const QImage& image) {
    if (!image.hasAlphaChannel()) return true;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

int roundEven(double v) {
    return int(std::nearbyint(v));
}

} // namespace

MosaViewer::MosaViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MosaViewer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMinimumSize(320, 240);

    comViewer_ = new ComViewer(this);
    comViewer_->hide();
    setBackground(background_);
}

void MosaViewer::setPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    screenFrame_ = QImage();
    scaledStale_ = true;
    update();
}

void MosaViewer::setScreenFrame(const QImage& frame) {
    if (frame.isNull() && screenFrame_.isNull()) return;
    screenFrame_ = frame;
    update(frame.isNull() ? rect() : pictureRect());
}

void MosaViewer::ensureScaled() {
    const QSize target = pictureRect().size();
    if (!scaledStale_ && scaled_.size() == target) return;
    scaledStale_ = false;
    // A cinema step hands over a whole new picture of the same size many times a second: the tap
    // tables and the scaled buffer stay, and the pass is shared out in bands.
    if (scaler_.sourceSize() != picture_.size() || scaler_.targetSize() != target)
        scaler_.setSizes(picture_.size(), target);
    if (scaler_.isEmpty()) {
        scaled_ = QImage();
        return;
    }
    if (scaled_.size() != target) scaled_ = QImage(target, QImage::Format_RGB32);
    // Small bands: a helper held up by other work then keeps this thread waiting only briefly.
    QThreadPool* pool = QThreadPool::globalInstance();
    scaler_.scaleInBands(picture_, scaled_, 8 * qMax(1, pool->maxThreadCount()), pool);
}

void MosaViewer::drawIntoPicture(const QImage& tile, QPoint at) {
    if (picture_.isNull() || tile.isNull()) return;
    {
        QPainter p(&picture_);
        p.drawImage(at, tile);
    }
    const QRect changed = QRect(at, tile.size()).intersected(picture_.rect());
    if (changed.isEmpty()) return;
    if (scaledStale_ || scaled_.size() != pictureRect().size()) {
        update();
        return;
    }
    const QRect target = scaler_.affected(changed);
    scaler_.scale(picture_, scaled_, target);
    update(target.translated(pictureRect().topLeft()));
}

void MosaViewer::setBackground(const QColor& colour) {
    background_ = colour;
    comViewer_->setBackground(colour);
    update();
}

QRect MosaViewer::pictureRect() const {
    if (picture_.isNull() || width() < 1 || height() < 1) return {};
    const double scale = ViewerScale(width(), height(), picture_.width(), picture_.height());
    const QSize fitted(qMax(1, roundEven(picture_.width() * scale)),
                       qMax(1, roundEven(picture_.height() * scale)));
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

bool MosaViewer::flyShown() const {
    return !flyTile_.isNull() && flyAlpha_ > 0 && !flyRect_.isEmpty();
}

QRect MosaViewer::flyDirtyRect(const QRectF& mosaicRect) const {
    if (mosaicRect.isEmpty()) return {};
    return toWidget(mosaicRect).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void MosaViewer::updateFly(const QRectF& before) {
    if (!flyTile_.isNull() || !before.isEmpty()) {
        update(flyDirtyRect(before));
        update(flyDirtyRect(flyRect_));
    }
}

void MosaViewer::setFlyTile(const QImage& tile) {
    const bool fast =
        tile.format() == QImage::Format_ARGB32_Premultiplied || tile.format() == QImage::Format_RGB32;
    flyTile_ = fast || tile.isNull() ? tile : tile.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    flyOpaque_ = allOpaque(flyTile_);
    update(flyDirtyRect(flyRect_));
}

void MosaViewer::setFlyRect(const QRectF& mosaicRect) {
    if (mosaicRect == flyRect_) return;
    const QRectF before = flyRect_;
    flyRect_ = mosaicRect;
    if (!flyTile_.isNull() && flyAlpha_ > 0) updateFly(before);
}

void MosaViewer::setFlyAlpha(int alpha) {
    alpha = qBound(0, alpha, 255);
    if (alpha == flyAlpha_) return;
    flyAlpha_ = alpha;
    if (!flyTile_.isNull()) update(flyDirtyRect(flyRect_));
}

void MosaViewer::clearFly() {
    const QRectF before = flyRect_;
    flyTile_ = QImage();
    flyRect_ = QRectF();
    update(flyDirtyRect(before));
}

QImage MosaViewer::composed() const {
    if (!screenFrame_.isNull()) return screenFrame_;
    QImage out = picture_.copy();
    if (flyShown() && !out.isNull()) {
        const QRect edges(QPoint(roundEven(flyRect_.left()), roundEven(flyRect_.top())),
                          QPoint(roundEven(flyRect_.right()) - 1, roundEven(flyRect_.bottom()) - 1));
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(flyAlpha_ / 255.0);
        p.drawImage(edges, flyTile_);
    }
    return out;
}

void MosaViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    comViewer_->setGeometry(rect());
    scaledStale_ = true;
}

void MosaViewer::paintEvent(QPaintEvent* event) {
    const bool screen = !screenFrame_.isNull();
    if (!screen) ensureScaled();
    const QImage& shown = screen ? screenFrame_ : scaled_;
    const QRect target = pictureRect();
    // A frame drawn for the size before a resize is stretched until the next one comes.
    const bool stretch = screen && screenFrame_.size() != target.size();
    const QRectF tileRect = flyShown() ? toWidget(flyRect_) : QRectF();
    // An opaque tile at full strength covers what lies under it; only its rim needs the mosaic.
    QRect covered;
    if (flyShown() && flyOpaque_ && flyAlpha_ == 255)
        covered =
            QRect(QPoint(int(std::ceil(tileRect.left())) + 1, int(std::ceil(tileRect.top())) + 1),
                  QPoint(int(std::floor(tileRect.right())) - 2, int(std::floor(tileRect.bottom())) - 2));

    QPainter p(this);
    for (const QRect& dirty : event->region()) {
        p.setClipRect(dirty);
        const QRegion base = QRegion(dirty) - QRegion(covered);
        for (const QRect& part : base) {
            const QRect inside = part.intersected(target);
            if (inside.isEmpty() || shown.isNull()) {
                p.fillRect(part, background_);
                continue;
            }
            if (inside != part) {
                const QRegion margin = QRegion(part) - QRegion(inside);
                for (const QRect& m : margin)
                    p.fillRect(m, background_);
            }
            if (stretch)
                p.drawImage(QRectF(target), shown);
            else
                p.drawImage(inside.topLeft(), shown, inside.translated(-target.topLeft()));
        }
        if (!tileRect.isEmpty() && tileRect.intersects(dirty)) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setOpacity(flyAlpha_ / 255.0);
            p.drawImage(tileRect, flyTile_);
            p.setOpacity(1.0);
        }
    }
    emit framePainted();
}

} // namespace velmora
