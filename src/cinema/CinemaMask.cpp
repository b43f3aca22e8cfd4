/*
 * Turns a mask picture into farthest points for the tiles. FitMask brings the mask to the mosaic's
 * size, MaskPoints counts its dark pixels row by row, and PlaceByMask first scatters all tiles
 * over those points and then moves some of them to fill the dark cells exactly.
 */
#include "CinemaMask.h"

#include "cinema/CinemaMotion.h"
#include "engine/Resample.h"

#include <QPainter>
#include <algorithm>

namespace velmora {

namespace {

// Reads the first of three bytes a pixel, so the image must be Format_RGB888 as FitMask returns
// it.
bool dark(const QImage& fitted, int x, int y) {
    return fitted.constScanLine(y)[3 * x] <= MaskDarkLimit;
}

} // namespace

QImage FitMask(const QImage& mask, int width, int height) {
    const qint64 pw = mask.width(), ph = mask.height();
    int cw = int(pw), ch = int(ph);
    // The canvas only grows, so the mask is never cropped. An 800x200 mask for a 400x300 mosaic
    // gets an 800x600 canvas and lies 200 pixels down.
    if (pw * height >= ph * width)
        ch = std::max(1, CinemaRound(float(pw) * float(height) / float(width)));
    else
        cw = std::max(1, CinemaRound(float(ph) * float(width) / float(height)));
    QImage canvas(cw, ch, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.drawImage(QPoint(int((cw - pw) / 2), int((ch - ph) / 2)), mask);
    }
    return ResizePicture(canvas, width, height, LinearFilter);
}

MaskPoints::MaskPoints(const QImage& fitted, const MosaicGrid& grid) : fitted_(fitted) {
    const int W = fitted.width(), H = fitted.height();
    // Random(n) gives 0 for n <= 0, so a narrow mosaic still has one column of candidates.
    x0_ = grid.cellWidth;
    // The end is exclusive: W = 400 and cells of 40 give 40 to 359.
    x1_ = std::min(W, x0_ + std::max(1, W - 2 * grid.cellWidth));
    y0_ = grid.cellHeight;
    const int y1 = std::min(H, y0_ + std::max(1, H - 2 * grid.cellHeight));
    qint64 total = 0;
    for (int y = y0_; y < y1; ++y) {
        for (int x = x0_; x < x1_; ++x)
            total += dark(fitted, x, y) ? 1 : 0;
        rowEnd_.push_back(total);
    }
}

QPoint MaskPoints::at(qint64 k) const {
    // Finds the first row whose running total exceeds k. With totals 2, 2, 5 and k = 2 that is the
    // third row, and left = 0 picks its first dark point; a row without dark points is skipped.
    const auto row = std::upper_bound(rowEnd_.begin(), rowEnd_.end(), k);
    const int y = y0_ + int(row - rowEnd_.begin());
    qint64 left = k - (row == rowEnd_.begin() ? 0 : *(row - 1));
    for (int x = x0_; x < x1_; ++x)
        if (dark(fitted_, x, y) && left-- == 0) return {x, y};
    return {x0_, y}; // not reached for k < count()
}

void PlaceByMask(CinemaTables& c, const QImage& fitted, const MaskPoints& points, const MosaicGrid& grid,
                 RandomGenerator& rng) {
    const int n = grid.cellCount(), cw = grid.cellWidth, ch = grid.cellHeight;
    const float halfW = float(cw) / 2.0f, halfH = float(ch) / 2.0f;
    const qint64 total = points.count();
    for (int i = 1; i <= n; ++i) {
        // The generator draws below 2^31; a larger count would only ever be reached in part.
        const QPoint p = points.at(rng.next(int(std::min<qint64>(total, INT32_MAX))));
        c.away[std::size_t(i)].column = CinemaRound(float(p.x() - cw) + halfW);
        c.away[std::size_t(i)].row = CinemaRound(float(p.y() - ch) + halfH);
    }

    // Each dark cell gets a visible tile of its own: a tile drawn twice would leave a hole, and a
    // hidden one is never drawn.
    std::vector<char> taken(std::size_t(n) + 1, 0);
    // Counts the visible tiles not yet given a cell. Both loops stop at 0, because the search for
    // a free tile below would otherwise never end.
    int left = 0;
    for (int i = 1; i <= n; ++i)
        left += c.home[std::size_t(i)].hidden ? 0 : 1;
    for (int col = 1; col <= grid.columns && left > 0; ++col)
        for (int r = 1; r <= grid.rows && left > 0; ++r) {
            const int cx = CinemaRound((float(col) - 0.5f) * float(cw));
            const int cy = CinemaRound((float(r) - 0.5f) * float(ch));
            if (!dark(fitted, cx, cy)) continue;
            // Starts at a random tile and steps on to the next free visible one, going from n back
            // to 1.
            int j = 1 + rng.next(n);
            while (taken[std::size_t(j)] || c.home[std::size_t(j)].hidden)
                j = j % n + 1;
            taken[std::size_t(j)] = 1;
            --left;
            c.away[std::size_t(j)].column = (col - 1) * cw;
            c.away[std::size_t(j)].row = (r - 1) * ch;
        }
}

} // namespace velmora
