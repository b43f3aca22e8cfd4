#include "ui/RasterSurface.h"

#include "ui/ViewerScene.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace velmora {

RasterSurface::RasterSurface(ViewerScene& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
    setObjectName(QStringLiteral("RasterSurface"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void RasterSurface::paintEvent(QPaintEvent* event) {
    const QSize view = size();
    const bool screen = !scene_.screenFrame().isNull();
    const QImage& shown = screen ? scene_.screenFrame() : scene_.scaled(view);
    const QRect target = scene_.pictureRect(view);
    // A frame drawn for the size before a resize is stretched until the next one comes.
    const bool stretch = screen && shown.size() != target.size();
    const bool fly = scene_.flyShown();
    const QRectF tileRect = fly ? scene_.toView(scene_.flyRect(), view) : QRectF();
    // An opaque tile at full strength covers what lies under it; only its rim needs the mosaic.
    QRect covered;
    if (fly && scene_.flyOpaque() && scene_.flyAlpha() == 255)
        covered =
            QRect(QPoint(int(std::ceil(tileRect.left())) + 1, int(std::ceil(tileRect.top())) + 1),
                  QPoint(int(std::floor(tileRect.right())) - 2, int(std::floor(tileRect.bottom())) - 2));

    const QRect placed = tileRect.toAlignedRect();
    const QImage* steady = fly && scene_.flyAlpha() < 255 ? blendTile(tileRect) : nullptr;
    if (!steady) steady_ = QImage();

    QPainter p(this);
    for (const QRect& dirty : event->region()) {
        p.setClipRect(dirty);
        const QRegion base = QRegion(dirty) - QRegion(covered);
        for (const QRect& part : base) {
            const QRect inside = part.intersected(target);
            if (inside.isEmpty() || shown.isNull()) {
                p.fillRect(part, scene_.background());
                continue;
            }
            if (inside != part) {
                const QRegion margin = QRegion(part) - QRegion(inside);
                for (const QRect& m : margin)
                    p.fillRect(m, scene_.background());
            }
            if (stretch)
                p.drawImage(QRectF(target), shown);
            else
                p.drawImage(inside.topLeft(), shown, inside.translated(-target.topLeft()));
        }
        if (!tileRect.isEmpty() && tileRect.intersects(dirty)) {
            p.setOpacity(scene_.flyAlpha() / 255.0);
            if (steady) {
                p.drawImage(placed.topLeft(), *steady);
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(tileRect, scene_.flyTile());
            }
            p.setOpacity(1.0);
        }
    }
    emit presented();
}

// A blend redraws a large tile at a new strength every frame, in the same place: it is scaled once
// for that place, then only blended. The result depends on the tile and its place alone, so a
// frame painted in parts equals one painted whole.
const QImage* RasterSurface::blendTile(const QRectF& onScreen) {
    const qint64 key = scene_.flyTile().cacheKey();
    if (key == steadyKey_ && onScreen == steadyRect_ && !steady_.isNull()) return &steady_;
    const QRect placed = onScreen.toAlignedRect();
    if (placed.isEmpty()) return nullptr;
    steady_ = QImage(placed.size(), QImage::Format_ARGB32_Premultiplied);
    steady_.fill(Qt::transparent);
    QPainter q(&steady_);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    q.drawImage(onScreen.translated(-placed.topLeft()), scene_.flyTile());
    q.end();
    steadyKey_ = key;
    steadyRect_ = onScreen;
    return &steady_;
}

} // namespace velmora
