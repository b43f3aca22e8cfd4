#pragma once
// The cinema drawn at the viewer's size. Every tile is scaled once when the animation starts, on
// its own, into the place its cell takes on the screen; each step then only copies rows of those
// tiles to where they fly, instead of drawing the whole mosaic and scaling it down again.

#include "cinema/CinemaTables.h"
#include "ui/FitScaler.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <vector>

class QThreadPool;

namespace velmora {

class CinemaScreen {
public:
    // Scales every visible tile of the tables' snapshot for a picture of `size` (the viewer's
    // picture rectangle); the work is shared with `pool`.
    void prepare(const CinemaTables& c, const MosaicGrid& grid, QSize size, QThreadPool* pool);
    QSize size() const { return tiles_.size(); }
    void clear();

    // Draws the frame at the tables' progress into `frame` (made or resized as needed), in bands
    // shared with `pool`. Tiles land at their mosaic position times the scale, rounded, in the
    // order the mosaic-size frame draws them.
    void draw(const CinemaTables& c, const MosaicGrid& grid, QRgb background, QImage& frame,
              QThreadPool* pool);

private:
    struct Tile {
        int x, y;   // where it lands in this step
        int sx, sy; // its pixels in tiles_
        int w, h;
    };
    void drawBand(const Tile* tiles, size_t count, uchar* out, qsizetype stride, int top, int bottom,
                  QRgb background) const;

    QImage tiles_; // each cell scaled on its own, at its home place
    double scaleX_ = 1, scaleY_ = 1;
    std::vector<int> columnEdge_, rowEdge_; // column k spans [columnEdge_[k], columnEdge_[k + 1])
    std::vector<Tile> step_;                // reused every step
};

} // namespace velmora
