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
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setOpacity(scene_.flyAlpha() / 255.0);
            p.drawImage(tileRect, scene_.flyTile());
            p.setOpacity(1.0);
        }
    }
    emit presented();
}

} // namespace velmora
