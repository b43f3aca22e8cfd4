#include "ui/RasterSurface.h"

#include "engine/Parallel.h"
#include "ui/ViewerScene.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace velmora {

RasterSurface::RasterSurface(ViewerScene& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
    setObjectName(QStringLiteral("RasterSurface"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

// What one frame draws, worked out once for all its parts.
struct RasterSurface::Frame {
    const QImage* shown = nullptr;
    QRect target;
    bool stretch = false;
    QRectF tileRect;
    const QImage* tile = nullptr;
    bool smooth = true;
    QRect covered;
    QPoint placed;
    const QImage* steady = nullptr;
};

void RasterSurface::paintEvent(QPaintEvent* event) {
    const QSize view = size();
    Frame f;
    const bool screen = !scene_.screenFrame().isNull();
    f.shown = screen ? &scene_.screenFrame() : &scene_.scaled(view);
    f.target = scene_.pictureRect(view);
    // A frame drawn for the size before a resize is stretched until the next one comes.
    f.stretch = screen && f.shown->size() != f.target.size();
    const bool fly = scene_.flyShown();
    f.tileRect = fly ? scene_.toView(scene_.flyRect(), view) : QRectF();
    if (fly) {
        f.tile = &scene_.flyTileFor(f.tileRect.size());
        // Until its smaller copy is ready, a tile far larger than drawn is sampled coarsely:
        // smooth sampling of all its pixels would hold the window thread for several frames.
        f.smooth =
            f.tile->width() <= 2 * f.tileRect.width() + 1 && f.tile->height() <= 2 * f.tileRect.height() + 1;
    }
    // An opaque tile at full strength covers what lies under it; only its rim needs the mosaic.
    if (fly && scene_.flyOpaque() && scene_.flyAlpha() == 255)
        f.covered =
            QRect(QPoint(int(std::ceil(f.tileRect.left())) + 1, int(std::ceil(f.tileRect.top())) + 1),
                  QPoint(int(std::floor(f.tileRect.right())) - 2, int(std::floor(f.tileRect.bottom())) - 2));
    f.placed = f.tileRect.toAlignedRect().topLeft();
    f.steady = fly && scene_.flyAlpha() < 255 ? blendTile(*f.tile, f.tileRect, f.smooth) : nullptr;
    if (!f.steady) steadyKey_ = 0; // the buffer stays for the next blend

    QPainter p(this);
    if (!paintInBands(p, event->region(), f)) paintParts(p, event->region(), f);
    emit presented();
}

void RasterSurface::paintParts(QPainter& p, const QRegion& region, const Frame& f) const {
    for (const QRect& dirty : region) {
        p.setClipRect(dirty);
        const QRegion base = QRegion(dirty) - QRegion(f.covered);
        for (const QRect& part : base) {
            const QRect inside = part.intersected(f.target);
            if (inside.isEmpty() || f.shown->isNull()) {
                p.fillRect(part, scene_.background());
                continue;
            }
            if (inside != part) {
                const QRegion margin = QRegion(part) - QRegion(inside);
                for (const QRect& m : margin)
                    p.fillRect(m, scene_.background());
            }
            if (f.stretch)
                p.drawImage(QRectF(f.target), *f.shown);
            else
                p.drawImage(inside.topLeft(), *f.shown, inside.translated(-f.target.topLeft()));
        }
        if (!f.tileRect.isEmpty() && f.tileRect.intersects(dirty)) {
            p.setOpacity(scene_.flyAlpha() / 255.0);
            if (f.steady) {
                p.drawImage(f.placed, *f.steady);
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform, f.smooth);
                p.drawImage(f.tileRect, *f.tile);
            }
            p.setOpacity(1.0);
        }
    }
}

// A blend or a large flying tile repaints millions of pixels a frame. Painted straight into the
// window's buffer in bands, on this thread and the pool's, the window thread keeps only its share.
// Small frames, and painting into anything but a plain image (a grab), take the single pass.
bool RasterSurface::paintInBands(QPainter& p, const QRegion& region, const Frame& f) const {
    constexpr qint64 MinBandedPixels = 512 * 512;
    constexpr int MinBandRows = 32;
    qint64 pixels = 0;
    for (const QRect& r : region)
        pixels += qint64(r.width()) * r.height();
    if (pixels < MinBandedPixels || f.stretch) return false;
    QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    const QTransform t = p.deviceTransform();
    const bool plain =
        image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied;
    if (!plain || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()))
        return false;
    const QPoint offset(int(t.dx()), int(t.dy()));
    const QRect bounds = region.boundingRect().intersected(rect());
    if (bounds.isEmpty()) return true;

    QThreadPool* pool = QThreadPool::globalInstance();
    const int bands = std::clamp(bounds.height() / MinBandRows, 1, 4 * qMax(1, pool->maxThreadCount()));
    // Row addresses are taken here once: bits() on several threads would race in its detach.
    uchar* const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const QImage::Format format = image->format();
    const int width = image->width(), height = image->height();
    ShareJobs(bands, pool, [&](int b) {
        const int top = bounds.top() + int(qint64(bounds.height()) * b / bands);
        const int bottom = bounds.top() + int(qint64(bounds.height()) * (b + 1) / bands);
        const int deviceTop = std::clamp(top + offset.y(), 0, height);
        const int deviceBottom = std::clamp(bottom + offset.y(), 0, height);
        const QRegion part = region & QRect(bounds.left(), top, bounds.width(), bottom - top);
        if (part.isEmpty() || deviceBottom <= deviceTop) return;
        QImage slice(bits + deviceTop * stride, width, deviceBottom - deviceTop, stride, format);
        QPainter q(&slice);
        q.translate(offset.x(), offset.y() - deviceTop);
        paintParts(q, part, f);
    });
    return true;
}

// A blend redraws a large tile at a new strength every frame, in the same place: it is scaled once
// for that place, then only blended. The result depends on the tile and its place alone, so a
// frame painted in parts equals one painted whole.
const QImage* RasterSurface::blendTile(const QImage& tile, const QRectF& onScreen, bool smooth) {
    // Keyed by the picture drawn from: the smaller copy, once it comes, is drawn smoothly.
    const qint64 key = tile.cacheKey();
    if (key == steadyKey_ && onScreen == steadyRect_ && !steady_.isNull()) return &steady_;
    const QRect placed = onScreen.toAlignedRect();
    if (placed.isEmpty()) return nullptr;
    // A fresh buffer of this size costs more in page faults than the drawing itself: blends
    // mostly start at the same place, and keep it.
    if (steady_.size() != placed.size()) steady_ = QImage(placed.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter q(&steady_);
    // Only the rim is partly covered; every pixel inside is replaced whole.
    q.setCompositionMode(QPainter::CompositionMode_Source);
    const int w = placed.width(), h = placed.height();
    for (const QRect& edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        q.fillRect(edge, Qt::transparent);
    q.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    q.drawImage(onScreen.translated(-placed.topLeft()), tile);
    q.end();
    steadyKey_ = key;
    steadyRect_ = onScreen;
    return &steady_;
}

} // namespace velmora
