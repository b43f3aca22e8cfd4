/*
 * Draws the animation at screen size in two stages. Preparing scales each visible cell of the
 * snapshot into its home place in one tile picture and keeps the scales and cell edges. Each draw
 * then works out where the tiles are, lists those in view and copies their rows into the frame in
 * parallel bands. A draw relies on the edges of the last prepare, so the same grid must be passed
 * to both, and a new size needs a new prepare.
 */
#include "ui/CinemaScreen.h"

#include "cinema/CinemaMotion.h"
#include "engine/Parallel.h"

#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

namespace {

// The same rounding for a tile's home edge and its place in flight, so a tile at home sits
// exactly on its scaled cell.
int scaled(int v, double scale) {
    return int(std::nearbyint(double(v) * scale));
}

// Neighbouring cells share an edge, so rounding leaves no gap or overlap between them. Four cells
// of 10 at scale 0.25 get the edges 0, 2, 5, 8, 10 and so the widths 2, 3, 3, 2. The clamp keeps
// the last edge inside the picture.
std::vector<int> edges(int count, int step, double scale, int limit) {
    std::vector<int> e(size_t(count) + 1);
    for (int k = 0; k <= count; ++k)
        e[size_t(k)] = std::clamp(scaled(k * step, scale), 0, limit);
    return e;
}

// Tile scalers by size: a mosaic's scaled cells come in at most four sizes.
class Scalers {
public:
    // The reference holds until the next call, which may grow the list and move its entries.
    const FitScaler& get(QSize source, QSize target) {
        for (const FitScaler& s : list_)
            if (s.sourceSize() == source && s.targetSize() == target) return s;
        list_.emplace_back().setSizes(source, target);
        return list_.back();
    }

private:
    std::vector<FitScaler> list_;
};

} // namespace

// Leaves size() empty, so draw() returns at once and a caller comparing sizes prepares again.
void CinemaScreen::clear() {
    tiles_ = QImage();
    step_.clear();
}

void CinemaScreen::prepare(const CinemaTables& c, const MosaicGrid& grid, QSize size, QThreadPool* pool) {
    const QImage& snapshot = c.snapshot;
    // Cell sizes are divisors below, and the rows are addressed as four bytes per pixel, hence the
    // format check.
    if (size.isEmpty() || snapshot.isNull() || grid.cellWidth < 1 || grid.cellHeight < 1 ||
        snapshot.format() != QImage::Format_RGB32) {
        clear();
        return;
    }
    if (tiles_.size() != size) tiles_ = QImage(size, QImage::Format_RGB32);
    // Places without a tile would otherwise keep pixels of an earlier run.
    tiles_.fill(0xff000000u);
    scaleX_ = double(size.width()) / snapshot.width();
    scaleY_ = double(size.height()) / snapshot.height();
    const int cw = grid.cellWidth, ch = grid.cellHeight;
    columnEdge_ = edges(grid.columns, cw, scaleX_, size.width());
    rowEdge_ = edges(grid.rows, ch, scaleY_, size.height());

    const uchar* in = snapshot.constBits();
    const qsizetype inStride = snapshot.bytesPerLine();
    uchar* out = tiles_.bits();
    const qsizetype outStride = tiles_.bytesPerLine();
    const QRect whole = snapshot.rect();
    const int n = grid.cellCount();
    constexpr int Chunk = 128;
    // Cells count from 1: with 300 cells there are three jobs, 1 to 128, 129 to 256 and 257 to
    // 300. Each job has its own scalers and writes only to the home places of its cells, so no
    // lock is needed as long as visible tiles have different homes.
    ShareJobs((n + Chunk - 1) / Chunk, pool, [&](int job) {
        Scalers scalers;
        for (int i = 1 + job * Chunk; i <= std::min(n, (job + 1) * Chunk); ++i) {
            const TPlaced& home = c.home[size_t(i)];
            if (home.hidden) continue;
            const int k = home.column / cw, r = home.row / ch;
            if (k < 0 || r < 0 || k >= grid.columns || r >= grid.rows) continue;
            const QRect from = QRect(home.column, home.row, cw, ch).intersected(whole);
            // A QRect made from two points includes the second one, hence the -1. When two edges
            // round to the same pixel the rectangle is empty and the tile is skipped.
            const QRect to(QPoint(columnEdge_[size_t(k)], rowEdge_[size_t(r)]),
                           QPoint(columnEdge_[size_t(k) + 1] - 1, rowEdge_[size_t(r) + 1] - 1));
            if (from.isEmpty() || to.isEmpty()) continue;
            // Both images wrap existing memory without copying; the stride of the whole picture
            // leads from row to row.
            const QImage source(in + from.top() * inStride + qsizetype(from.left()) * 4, from.width(),
                                from.height(), inStride, QImage::Format_RGB32);
            QImage target(out + to.top() * outStride + qsizetype(to.left()) * 4, to.width(), to.height(),
                          outStride, QImage::Format_RGB32);
            scalers.get(from.size(), to.size()).scale(source, target, target.rect());
        }
    });
}

void CinemaScreen::draw(const CinemaTables& c, const MosaicGrid& grid, QRgb background, QImage& frame,
                        QThreadPool* pool) {
    const QSize size = tiles_.size();
    if (size.isEmpty()) return;
    if (frame.size() != size || frame.format() != QImage::Format_RGB32)
        frame = QImage(size, QImage::Format_RGB32);

    // Keeps its capacity, so later steps seldom allocate.
    step_.clear();
    const int n = grid.cellCount(), cw = grid.cellWidth, ch = grid.cellHeight;
    for (int i = 1; i <= n; ++i) {
        const TPlaced& home = c.home[size_t(i)];
        if (home.hidden) continue;
        const int k = home.column / cw, r = home.row / ch;
        if (k < 0 || r < 0 || k >= grid.columns || r >= grid.rows) continue;
        const int sx = columnEdge_[size_t(k)], sy = rowEdge_[size_t(r)];
        const int w = columnEdge_[size_t(k) + 1] - sx, h = rowEdge_[size_t(r) + 1] - sy;
        const QPoint at = CinemaPosition(c, i, c.t, grid.mosaicWidth, grid.mosaicHeight);
        const int x = scaled(at.x(), scaleX_), y = scaled(at.y(), scaleY_);
        // Tiles wholly outside the frame are dropped here; those partly outside are cut in
        // drawBand().
        if (w < 1 || h < 1 || x >= size.width() || y >= size.height() || x + w <= 0 || y + h <= 0) continue;
        step_.push_back({x, y, sx, sy, w, h});
    }

    // Row addresses are taken here: bits() on several threads would race in its detach.
    uchar* out = frame.bits();
    const qsizetype stride = frame.bytesPerLine();
    // Four bands per thread even out rows with many and few tiles; 8 threads give 32. The clamp
    // leaves each band at least one row. A band ends where the next begins, so no row is missed or
    // written twice.
    const int bands = std::clamp(4 * (pool ? pool->maxThreadCount() : 1), 1, size.height());
    ShareJobs(bands, pool, [&](int b) {
        drawBand(step_.data(), step_.size(), out, stride, int(qint64(size.height()) * b / bands),
                 int(qint64(size.height()) * (b + 1) / bands), background);
    });
}

// Fills its rows with the background, then copies the tiles in list order, so a later tile covers
// an earlier one.
void CinemaScreen::drawBand(const Tile* tiles, size_t count, uchar* out, qsizetype stride, int top,
                            int bottom, QRgb background) const {
    const int width = tiles_.width();
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out + y * stride);
        std::fill(row, row + width, background);
    }
    const uchar* in = tiles_.constBits();
    const qsizetype inStride = tiles_.bytesPerLine();
    for (size_t i = 0; i < count; ++i) {
        const Tile& t = tiles[i];
        const int y0 = std::max(top, t.y), y1 = std::min(bottom, t.y + t.h);
        const int x0 = std::max(0, t.x), x1 = std::min(width, t.x + t.w);
        if (y0 >= y1 || x0 >= x1) continue;
        const size_t bytes = size_t(x1 - x0) * 4;
        // Skips what was cut off: a tile at x = -3 starts at x0 = 0, three pixels into its own
        // row.
        const uchar* from = in + (t.sy + y0 - t.y) * inStride + qsizetype(t.sx + x0 - t.x) * 4;
        uchar* to = out + y0 * stride + qsizetype(x0) * 4;
        for (int y = y0; y < y1; ++y, from += inStride, to += stride)
            std::memcpy(to, from, bytes);
    }
}

} // namespace velmora
