#pragma once
// The mosaic viewer: the mosaic picture scaled to fit on the viewer's background colour, and over
// it the layer of the flying tile, placed in mosaic coordinates so it scales with the viewer.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

namespace velmora {

class MosaViewer : public QWidget {
    Q_OBJECT
public:
    explicit MosaViewer(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // Draws a tile into the base picture (a landing) and repaints only that part.
    void drawIntoPicture(const QImage& tile, QPoint at);
    void setBackground(const QColor& colour);
    QColor background() const { return background_; }
    // Where the picture lands inside the widget.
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

    // What the viewer shows, flying tile included, at the mosaic's own size (recording, tests).
    QImage composed() const;

signals:
    void framePainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateFly(const QRectF& before);

    QImage picture_;
    QColor background_ = Qt::black;
    QImage flyTile_;
    QRectF flyRect_;
    int flyAlpha_ = 255;
};

} // namespace velmora
