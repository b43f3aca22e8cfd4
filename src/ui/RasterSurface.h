#pragma once
// The viewer painted with QPainter into the window's backing store: a moving tile repaints only
// its old and new rectangles from the scaled copy. For machines without OpenGL.

#include "ui/ViewerSurface.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QWidget>

namespace velmora {

class ViewerScene;

class RasterSurface : public QWidget, public ViewerSurface {
    Q_OBJECT
public:
    RasterSurface(ViewerScene& scene, QWidget* parent);

    QWidget* widget() override { return this; }
    void repaint(const QRect& viewRect) override { update(viewRect); }
    void repaintAll() override { update(); }
    void scaledPatched(const QRect&) override {}
    void screenFrameReplaced() override {}

signals:
    void presented();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame;
    void paintParts(QPainter& p, const QRegion& region, const Frame& f) const;
    bool paintInBands(QPainter& p, const QRegion& region, const Frame& f) const;
    // The blending tile drawn once for its place on screen; blends keep it where it is.
    const QImage* blendTile(const QImage& tile, const QRectF& onScreen, bool smooth);

    ViewerScene& scene_;
    QImage steady_;
    qint64 steadyKey_ = 0;
    QRectF steadyRect_;
};

} // namespace velmora
