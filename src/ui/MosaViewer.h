#pragma once
// The mosaic viewer: the mosaic picture scaled to fit on the viewer's background colour, and over
// it the layer of the flying tile, placed in mosaic coordinates so it scales with the viewer.
// What it shows is kept in a ViewerScene; a surface filling it presents that, through OpenGL
// with vsync where it can be had, else painted into the window (see Presentation.h).

#include "ui/Presentation.h"
#include "ui/ViewerScene.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

namespace velmora {

class ComViewer;
class ViewerSurface;

class MosaViewer : public QWidget {
    Q_OBJECT
public:
    explicit MosaViewer(QWidget* parent = nullptr);
    // One way chosen by the caller (tests and benchmarks comparing both); OpenGL needs a context.
    MosaViewer(Presentation presentation, QWidget* parent = nullptr);
    ~MosaViewer() override;

    // The picture is kept as Format_RGB32; a new one ends a screen frame.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return scene_.picture(); }
    // A frame already drawn at pictureRect().size(), shown in the picture's place without
    // scaling (the cinema's steps); the picture stays as it is. A null image ends it.
    void setScreenFrame(const QImage& frame);
    const QImage& screenFrame() const { return scene_.screenFrame(); }
    // Draws a tile into the base picture (a landing) and repaints only that part.
    void drawIntoPicture(const QImage& tile, QPoint at);
    void setBackground(const QColor& colour);
    QColor background() const { return scene_.background(); }
    // Where the picture lands inside the widget: centred, at the viewer's scale.
    QRect pictureRect() const { return scene_.pictureRect(size()); }
    // Mosaic coordinates to widget coordinates.
    QRectF toWidget(const QRectF& mosaicRect) const { return scene_.toView(mosaicRect, size()); }

    // The flying tile: its picture, its place in mosaic coordinates, its master alpha 0..255.
    void setFlyTile(const QImage& tile);
    void setFlyRect(const QRectF& mosaicRect);
    void setFlyAlpha(int alpha);
    void clearFly();
    const QImage& flyTile() const { return scene_.flyTile(); }
    QRectF flyRect() const { return scene_.flyRect(); }
    int flyAlpha() const { return scene_.flyAlpha(); }

    // What the viewer shows, flying tile included, at the mosaic's own size (recording, tests);
    // the tile's edges are rounded to whole pixels. A screen frame is given as it is, at its size.
    QImage composed() const { return scene_.composed(); }

    // The commercials view: lies over the viewer, filling it; hidden while no commercial runs.
    ComViewer* comViewer() const { return comViewer_; }
    Presentation presentation() const { return presentation_; }

signals:
    // Once per frame of the viewer that reached the screen.
    void framePainted();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect flyDirtyRect(const QRectF& mosaicRect) const;
    void updateFly(const QRectF& before);

    ViewerScene scene_;
    Presentation presentation_;
    ViewerSurface* surface_ = nullptr; // a child widget, deleted with the viewer
    ComViewer* comViewer_ = nullptr;
};

} // namespace velmora
