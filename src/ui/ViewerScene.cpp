/*
 * Keeps the mosaic at full size in picture_ and a copy fitted to the view in scaled_, which is
 * remade lazily: setPicture() only marks it stale and scaled() does the work when asked. While
 * that copy is current, drawIntoPicture() patches both in place and leaves the generation count
 * alone. The flying tile is held apart from both; here only composed() blends it in, at mosaic
 * size. pictureRect() gives the one placement that scaling and toView() share.
 */
#include "ui/ViewerScene.h"

#include "engine/Composition.h"

#include <QPainter>
#include <QThreadPool>
#include <cmath>

namespace velmora {

namespace {

bool allOpaque(const QImage& image) {
    if (!image.hasAlphaChannel()) return true;
    for (int y = 0; y < image.height(); ++y) {
        // Reads four bytes per pixel, so an image with alpha must be in a 32-bit format;
        // setFlyTile() converts before it calls.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

int roundEven(double v) {
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

} // namespace

void ViewerScene::setPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    screenFrame_ = QImage();
    scaledStale_ = true;
}

QRect ViewerScene::drawIntoPicture(const QImage& tile, QPoint at, QSize view) {
    {
        // The inner scope ends the painter before the scaler reads picture_.
        QPainter p(&picture_);
        p.drawImage(at, tile);
    }
    const QRect changed = QRect(at, tile.size()).intersected(picture_.rect());
    if (changed.isEmpty() || scaledStale_ || scaled_.size() != pictureRect(view).size()) return {};
    const QRect target = scaler_.affected(changed);
    scaler_.scale(picture_, scaled_, target);
    return target;
}

QRect ViewerScene::pictureRect(QSize view) const {
    if (picture_.isNull() || view.width() < 1 || view.height() < 1) return {};
    const double scale = ViewerScale(view.width(), view.height(), picture_.width(), picture_.height());
    const QSize fitted(qMax(1, roundEven(picture_.width() * scale)),
                       qMax(1, roundEven(picture_.height() * scale)));
    return QRect(QPoint((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2), fitted);
}

QRectF ViewerScene::toView(const QRectF& r, QSize view) const {
    const QRect target = pictureRect(view);
    if (target.isEmpty()) return {};
    // Taken from the rounded rectangle, not from ViewerScale(), so the mosaic's edges land exactly
    // on those of the scaled copy.
    const qreal sx = qreal(target.width()) / picture_.width();
    const qreal sy = qreal(target.height()) / picture_.height();
    return QRectF(target.left() + r.left() * sx, target.top() + r.top() * sy, r.width() * sx,
                  r.height() * sy);
}

const QImage& ViewerScene::scaled(QSize view) {
    const QSize target = pictureRect(view).size();
    if (!scaledStale_ && scaled_.size() == target) return scaled_;
    scaledStale_ = false;
    ++scaledGeneration_;
    // A cinema step hands over a whole new picture of the same size many times a second: the tap
    // tables and the scaled buffer stay, and the pass is shared out in bands.
    if (scaler_.sourceSize() != picture_.size() || scaler_.targetSize() != target)
        scaler_.setSizes(picture_.size(), target);
    if (scaler_.isEmpty()) {
        scaled_ = QImage();
        return scaled_;
    }
    if (scaled_.size() != target) scaled_ = QImage(target, QImage::Format_RGB32);
    // Small bands: a helper held up by other work then keeps this thread waiting only briefly.
    QThreadPool* pool = QThreadPool::globalInstance();
    scaler_.scaleInBands(picture_, scaled_, 8 * qMax(1, pool->maxThreadCount()), pool);
    return scaled_;
}

void ViewerScene::setFlyTile(const QImage& tile) {
    const bool fast =
        tile.format() == QImage::Format_ARGB32_Premultiplied || tile.format() == QImage::Format_RGB32;
    flyTile_ = fast || tile.isNull() ? tile : tile.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null tile has no alpha channel and so counts as opaque; flyShown() keeps it from being
    // drawn.
    flyOpaque_ = allOpaque(flyTile_);
    flyReduced_.setTile(flyTile_);
}

QImage ViewerScene::composed() const {
    if (!screenFrame_.isNull()) return screenFrame_;
    QImage out = picture_.copy();
    if (flyShown() && !out.isNull()) {
        // QRect's second corner is inclusive, hence the - 1: from 10.4 to 20.6 the tile covers
        // columns 10 to 20. Rounding each edge by itself lets neighbours that share an edge meet
        // without a gap.
        const QRect edges(QPoint(roundEven(flyRect_.left()), roundEven(flyRect_.top())),
                          QPoint(roundEven(flyRect_.right()) - 1, roundEven(flyRect_.bottom()) - 1));
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(flyAlpha_ / 255.0);
        p.drawImage(edges, flyTile_);
    }
    return out;
}

} // namespace velmora
