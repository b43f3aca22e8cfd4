/*
 * Prepares and draws one animation in which the tiles of a mosaic leave their places and come
 * back. PrepareCinema must run first: it fixes the step count, takes a snapshot of the picture and
 * gives each tile a home and a farthest point. Each CinemaTick then lets CinemaAdvance set the
 * progress t and DrawCinemaFrame copy the tiles from the snapshot to their places for that t. All
 * state between steps lives in CinemaTables, whose tile entries count from 1.
 */
#include "Cinema.h"

#include "cinema/CinemaMask.h"
#include "cinema/CinemaMotion.h"
#include "engine/PictureRead.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace velmora {

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) {
    return int(std::nearbyint(v));
}

QString fallback(const QString& why) {
    return QStringLiteral("Cinema: %1; the tiles move by \"Random linear\" instead").arg(why);
}

// The fitted mask for a mask item, or nothing (with the reason logged) when it cannot be used.
std::optional<QImage> chooseMask(const CinemaTables& c, const MosaicGrid& grid, const CinemaMasks& masks,
                                 RandomGenerator& rng, const std::function<void(const QString&)>& log) {
    auto refuse = [&](const QString& why) {
        if (log) log(fallback(why));
        return std::nullopt;
    };
    if (masks.files.isEmpty()) return refuse(QStringLiteral("the masks folder holds no picture"));
    // Item 0 takes the selected mask, other mask items draw one at random. A selection outside the
    // list falls back to the first file.
    int index = c.item == 0 ? masks.selected : rng.next(int(masks.files.size()));
    if (index < 0 || index >= masks.files.size()) index = 0;
    const QString& file = masks.files[index];
    QString error;
    const QImage mask = ReadPictureFile(file, &error);
    if (mask.isNull())
        return refuse(
            QStringLiteral("the mask %1 cannot be read (%2)").arg(QFileInfo(file).fileName(), error));
    QImage fitted = FitMask(mask, grid.mosaicWidth, grid.mosaicHeight);
    if (MaskPoints(fitted, grid).count() == 0)
        return refuse(QStringLiteral("the mask %1 has no dark part where a tile can land")
                          .arg(QFileInfo(file).fileName()));
    return fitted;
}

} // namespace

void PrepareCinema(CinemaTables& c, const CinemaSettings& settings, const MosaicGrid& grid,
                   const PlacementList& placements, const QImage& mosaic, const CinemaMasks& masks,
                   RandomGenerator& rng, const std::function<void(const QString&)>& log) {
    // Reseeding comes before chooseMask, which may already draw a number.
    rng.seedFromClock();
    c.fps = roundEven(settings.frameRate);
    // At 15 frames and 8 seconds this is 60, so the whole animation takes 120 steps.
    c.halfFrames = roundEven(double(c.fps) * settings.duration / 2.0);
    c.halfSeconds = roundEven(settings.duration / 2.0);
    c.item = std::clamp(settings.item, 0, CinemaItemCount - 1);
    const CinemaItem item = DecodeCinemaItem(c.item);
    c.path = item.path;
    c.movement = item.movement;
    // DrawCinemaFrame copies raw rows at four bytes a pixel, so the snapshot must have the same
    // format as the canvas.
    c.snapshot = mosaic.convertToFormat(QImage::Format_RGB32);

    std::optional<QImage> fitted;
    if (item.mask()) {
        fitted = chooseMask(c, grid, masks, rng, log);
        if (!fitted) c.movement = 0;
    }

    const int W = grid.mosaicWidth, H = grid.mosaicHeight;
    for (int i = 1; i <= grid.cellCount(); ++i) {
        const TPlaced& placed = placements[std::size_t(i)];
        TPlaced& home = c.home[std::size_t(i)];
        TPlaced& away = c.away[std::size_t(i)];
        // The placement counts in cells, the tables in pixels: column 3 with cells 40 wide becomes
        // 120.
        home.column = placed.column * grid.cellWidth;
        home.row = placed.row * grid.cellHeight;
        home.cell = placed.cell;
        home.hidden = placed.hidden;
        away.phase = rng.next(255);
        away.angle = rng.next(360);
        const QPoint target = MovementTarget(c.movement, home.column, home.row, grid, rng);
        away.column = target.x();
        away.row = target.y();
        // These two paths swing about home, so the target just computed is replaced by a small
        // offset. With W = 1000 it stays below 20 pixels for the wave and below 13 for the
        // vibration.
        if (c.path == CinemaWave || c.path == CinemaVibrate) {
            const double share = c.path == CinemaWave ? 50.0 : 75.0;
            const int s1 = rng.next(100) <= 50 ? -1 : 1, s2 = rng.next(100) <= 50 ? -1 : 1;
            away.column = home.column + rng.next(roundEven(W / share)) * s1;
            away.row = home.row + rng.next(roundEven(H / share)) * s2;
        }
    }
    // This must follow the loop: it needs the hidden flags of all tiles and overwrites the targets
    // set there, while phase and angle stay.
    if (fitted) PlaceByMask(c, *fitted, MaskPoints(*fitted, grid), grid, rng);
    c.t = 0.0f;
    c.frame = 0;
}

void DrawCinemaFrame(CinemaTables& c, const MosaicGrid& grid, QRgb background) {
    QImage& canvas = c.canvas;
    if (canvas.size() != QSize(grid.mosaicWidth, grid.mosaicHeight) ||
        canvas.format() != QImage::Format_RGB32)
        canvas = QImage(grid.mosaicWidth, grid.mosaicHeight, QImage::Format_RGB32);
    canvas.fill(background);
    const int W = canvas.width(), H = canvas.height(), cw = grid.cellWidth, ch = grid.cellHeight;
    uchar* out = canvas.bits();
    const qsizetype outStride = canvas.bytesPerLine();
    const uchar* in = c.snapshot.constBits();
    const qsizetype inStride = c.snapshot.bytesPerLine();
    const int n = grid.cellCount();
    for (int i = 1; i <= n; ++i) {
        const TPlaced& home = c.home[std::size_t(i)];
        if (home.hidden) continue;
        const QPoint at = CinemaPosition(c, i, c.t, grid.mosaicWidth, grid.mosaicHeight);
        const int x0 = std::max(0, at.x()), x1 = std::min(W, at.x() + cw);
        const int y0 = std::max(0, at.y()), y1 = std::min(H, at.y() + ch);
        if (x0 >= x1 || y0 >= y1) continue;
        const std::size_t bytes = std::size_t(x1 - x0) * 4;
        // A tile cut off at the left or top starts as far inside its source: at x = -10 the copy
        // begins 10 pixels into the tile. Only the destination is clipped, so the snapshot must
        // cover the whole grid.
        const int sx = home.column + (x0 - at.x());
        for (int y = y0; y < y1; ++y) {
            const int sy = home.row + (y - at.y());
            std::memcpy(out + y * outStride + std::size_t(x0) * 4, in + sy * inStride + std::size_t(sx) * 4,
                        bytes);
        }
    }
}

// With N = 60, steps 0 to 59 go out, step 60 only pauses with t unchanged, and steps 61 to 119
// return; the last sets finished. With N = 0 the first step pauses and finishes, so CinemaProgress
// never divides by zero.
CinemaStep CinemaAdvance(CinemaTables& c) {
    CinemaStep step;
    const int n = c.frame, N = c.halfFrames;
    if (n == N) {
        step.pause = true;
    } else {
        c.t = CinemaProgress(n, N);
        step.drawn = true;
    }
    c.frame = n + 1;
    step.finished = c.frame >= 2 * N;
    return step;
}

CinemaStep CinemaTick(CinemaTables& c, const MosaicGrid& grid, QRgb background) {
    const CinemaStep step = CinemaAdvance(c);
    if (step.drawn) DrawCinemaFrame(c, grid, background);
    return step;
}

} // namespace velmora
