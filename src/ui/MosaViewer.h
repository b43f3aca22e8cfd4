#pragma once
// The mosaic viewer: the mosaic picture scaled to fit on the viewer's background colour, and over
// it the layer of the flying tile, placed in mosaic coordinates so it scales with the viewer.
// A scaled copy of the mosaic for the current size is kept, so a frame of a moving tile repaints
// only the tile's old and new rectangles from that copy.

#include "ui/FitScaler.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

namespace velmora {

class ComViewer;

class MosaViewer : public QWidget {
    Q_OBJECT
public:
    explicit MosaViewer(QWidget* parent = nullptr);

    // The picture is kept as Format_RGB32; a new one ends a screen frame.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // A frame already drawn at pictureRect().size(), shown in the picture's place without
    // scaling (the cinema's steps); the picture stays as it is. A null image ends it.
    void setScreenFrame(const QImage& frame);
    const QImage& screenFrame() const { return screenFrame_; }
    // Draws a tile into the base picture (a landing) and repaints only that part.
    void drawIntoPicture(const QImage& tile, QPoint at);
    void setBackground(const QColor& colour);
    QColor background() const { return background_; }
    // Where the picture lands inside the widget: centred, at the viewer's scale.
    QRect pictureRect() const;
    // Mosaic coordinates to widget coordinates.
    QRectF toWidget(const QRectF& mosaicRect) const;

    // The flying tile: its picture, its place in mosaic coordinates, its master alpha 0..255.
    void setFlyTile(const QImage& tile);
    void setFlyRect(const QRectF& mosaicRect);
    void setFlyAlpha(int alpha);
    void clearFly();
    const QImage& flyTile() const { return flyTile_; }
    QRectF flyRect() const { return flyRect_; }
    int flyAlpha() const { return flyAlpha_; }

    // What the viewer shows, flying tile included, at the mosaic's own size (recording, tests);
    // the tile's edges are rounded to whole pixels. A screen frame is given as it is, at its size.
    QImage composed() const;

    // The commercials view: lies over the viewer, filling it; hidden while no commercial runs.
    ComViewer* comViewer() const { return comViewer_; }

signals:
    void framePainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool flyShown() const;
    QRect flyDirtyRect(const QRectF& mosaicRect) const;
    void updateFly(const QRectF& before);
    void ensureScaled();

    QImage picture_;
    QImage screenFrame_;
    QColor background_ = Qt::black;
    QImage flyTile_;
    QRectF flyRect_;
    int flyAlpha_ = 255;
    bool flyOpaque_ = false;

    FitScaler scaler_;
    QImage scaled_; // picture_ at pictureRect().size()
    bool scaledStale_ = true;
    ComViewer* comViewer_ = nullptr;
};

} // namespace velmora
