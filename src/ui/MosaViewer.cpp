/*
 * Keeps the picture, the flying tile and the background in one scene and has a surface, OpenGL or
 * raster, present them. The setters change the scene first and then ask the surface to repaint,
 * limited to the touched area where that is known. Tile positions arrive in mosaic coordinates and
 * become widget coordinates only when a repaint area is worked out.
 */
#include "ui/MosaViewer.h"

#include "ui/ComViewer.h"
#include "ui/GlSurface.h"
#include "ui/RasterSurface.h"

namespace velmora {

MosaViewer::MosaViewer(QWidget* parent) : MosaViewer(ChoosePresentation(), parent) {}

MosaViewer::MosaViewer(Presentation presentation, QWidget* parent)
    : QWidget(parent), presentation_(presentation) {
    setObjectName(QStringLiteral("MosaViewer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMinimumSize(320, 240);

    if (presentation_ == Presentation::Gl) {
        auto* gl = new GlSurface(scene_, this);
        connect(gl, &GlSurface::presented, this, &MosaViewer::framePainted);
        surface_ = gl;
    } else {
        auto* raster = new RasterSurface(scene_, this);
        connect(raster, &RasterSurface::presented, this, &MosaViewer::framePainted);
        surface_ = raster;
    }
    comViewer_ = new ComViewer(this); // made after the surface, so it lies over it
    comViewer_->hide();
    // Must come last, since it uses both the surface and the commercials view.
    setBackground(scene_.background());
}

MosaViewer::~MosaViewer() = default;

void MosaViewer::setPicture(const QImage& picture) {
    scene_.setPicture(picture);
    surface_->screenFrameReplaced();
    surface_->repaintAll();
}

void MosaViewer::setScreenFrame(const QImage& frame) {
    if (frame.isNull() && scene_.screenFrame().isNull()) return;
    scene_.setScreenFrame(frame);
    surface_->screenFrameReplaced();
    // Ending a frame repaints everything, while a new one covers only the picture's area.
    if (frame.isNull())
        surface_->repaintAll();
    else
        surface_->repaint(pictureRect());
}

void MosaViewer::drawIntoPicture(const QImage& tile, QPoint at) {
    if (scene_.picture().isNull() || tile.isNull()) return;
    // A 50 by 50 tile at (-50, 0) ends at column -1 and is dropped; at (-49, 0) it still touches
    // column 0 and is drawn.
    if (!QRect(at, tile.size()).intersects(scene_.picture().rect())) return;
    const QRect redone = scene_.drawIntoPicture(tile, at, size());
    if (redone.isEmpty()) {
        surface_->repaintAll();
        return;
    }
    surface_->scaledPatched(redone);
    // The area counts from the picture's corner: with the picture at (0, 40), (10, 20) becomes
    // (10, 60) in the widget.
    surface_->repaint(redone.translated(pictureRect().topLeft()));
}

void MosaViewer::setBackground(const QColor& colour) {
    scene_.setBackground(colour);
    comViewer_->setBackground(colour);
    surface_->repaintAll();
}

QRect MosaViewer::flyDirtyRect(const QRectF& mosaicRect) const {
    if (mosaicRect.isEmpty()) return {};
    // Rounds outwards, then adds a pixel per side: a span from 10.4 to 20.6 covers pixels 10 to
    // 20, widened to 9 to 21.
    return toWidget(mosaicRect).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Expects the scene to hold the new place already; the old one is repainted too, or the tile would
// leave a trail.
void MosaViewer::updateFly(const QRectF& before) {
    if (!scene_.flyTile().isNull() || !before.isEmpty()) {
        surface_->repaint(flyDirtyRect(before));
        surface_->repaint(flyDirtyRect(scene_.flyRect()));
    }
}

void MosaViewer::setFlyTile(const QImage& tile) {
    scene_.setFlyTile(tile);
    surface_->repaint(flyDirtyRect(scene_.flyRect()));
}

void MosaViewer::setFlyRect(const QRectF& mosaicRect) {
    // A tile placed far below its size has its smaller copy started here, while it may still be
    // hidden, so that it is ready when the tile shows.
    if (!scene_.flyTile().isNull() && !mosaicRect.isEmpty()) scene_.flyTileFor(toWidget(mosaicRect).size());
    if (mosaicRect == scene_.flyRect()) return;
    const QRectF before = scene_.flyRect();
    scene_.setFlyRect(mosaicRect);
    if (!scene_.flyTile().isNull() && scene_.flyAlpha() > 0) updateFly(before);
}

void MosaViewer::setFlyAlpha(int alpha) {
    // Clamped before comparing, so 300 on a tile already at 255 causes no repaint.
    alpha = qBound(0, alpha, 255);
    if (alpha == scene_.flyAlpha()) return;
    scene_.setFlyAlpha(alpha);
    if (!scene_.flyTile().isNull()) surface_->repaint(flyDirtyRect(scene_.flyRect()));
}

void MosaViewer::clearFly() {
    // Saved first, because the area to erase is lost once the scene's rectangle is emptied.
    const QRectF before = scene_.flyRect();
    scene_.setFlyTile(QImage());
    scene_.setFlyRect(QRectF());
    surface_->repaint(flyDirtyRect(before));
}

void MosaViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages these children, so both are sized by hand, the commercials view even while
    // hidden.
    surface_->widget()->setGeometry(rect());
    comViewer_->setGeometry(rect());
}

} // namespace velmora
