#pragma once
// What the mosaic viewer shows, apart from how it reaches the screen: the mosaic, its copy scaled
// to fit the view, a frame drawn at the view's size (the cinema's), the background and the flying
// tile in mosaic coordinates. Both presentations read it; composed() is what a recording takes.

#include "ui/FitScaler.h"
#include "ui/ReducedTile.h"

#include <QColor>
#include <QImage>
#include <QRectF>

namespace velmora {

class ViewerScene {
public:
    // The picture is kept as Format_RGB32; a new one ends a screen frame.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void setScreenFrame(const QImage& frame) { screenFrame_ = frame; }
    const QImage& screenFrame() const { return screenFrame_; }
    // Draws a tile into the picture; returns the part of the scaled copy redone to match, or an
    // empty rectangle when the copy is to be made again as a whole anyway.
    QRect drawIntoPicture(const QImage& tile, QPoint at, QSize view);
    void setBackground(const QColor& colour) { background_ = colour; }
    QColor background() const { return background_; }

    // Centred at the viewer's scale inside a view of that size.
    QRect pictureRect(QSize view) const;
    QRectF toView(const QRectF& mosaicRect, QSize view) const;

    // The picture at pictureRect(view).size(), made again only when the picture or size changed.
    const QImage& scaled(QSize view);
    // Counts whole remakes of the scaled copy, so a presentation holding its own copy knows when
    // to take all of it again.
    quint64 scaledGeneration() const { return scaledGeneration_; }

    void setFlyTile(const QImage& tile);
    void setFlyRect(const QRectF& mosaicRect) { flyRect_ = mosaicRect; }
    void setFlyAlpha(int alpha) { flyAlpha_ = alpha; }
    const QImage& flyTile() const { return flyTile_; }
    // What to draw the tile from at `onScreen` pixels: the tile, or a copy scaled down for it.
    const QImage& flyTileFor(QSizeF onScreen) { return flyReduced_.forSize(onScreen); }
    QRectF flyRect() const { return flyRect_; }
    int flyAlpha() const { return flyAlpha_; }
    bool flyShown() const { return !flyTile_.isNull() && flyAlpha_ > 0 && !flyRect_.isEmpty(); }
    // Every pixel of the tile opaque: at full strength it hides what lies under it.
    bool flyOpaque() const { return flyOpaque_; }

    QImage composed() const;

private:
    QImage picture_;
    QImage screenFrame_;
    QColor background_ = Qt::black;
    QImage flyTile_;
    ReducedTile flyReduced_;
    QRectF flyRect_;
    int flyAlpha_ = 255;
    bool flyOpaque_ = false;

    FitScaler scaler_;
    QImage scaled_;
    bool scaledStale_ = true;
    quint64 scaledGeneration_ = 0;
};

} // namespace velmora
