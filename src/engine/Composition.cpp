/*
 * Builds the finished mosaic picture from sorted, decoded and drawn cells. ComposeMosaic groups
 * the cells by picture, decodes the files in batches on workers, draws on its own thread, then
 * fits the mask and runs correction, grey and mix over the whole picture. The blurred source must
 * be prepared beforehand at the mosaic's exact size, as PrepareBlurredSource does. The mask passed
 * in is replaced by its fitted version, which later ComposeTile calls can use without another
 * resize.
 */
#include "Composition.h"

#include "Blur.h"
#include "CellPicture.h"
#include "ColourOps.h"
#include "Parallel.h"
#include "Resample.h"
#include "SortPairs.h"
#include "WorkerPump.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace velmora {

namespace {

// The settings, clamped and worked out once per call, so that the pixel loop needs no percentages
// for blending. blendWeight is the tile's share out of 255; the source gets the rest.
struct MixParams {
    int colorize = 0;
    bool blend = false;
    int blendWeight = 255;
    bool cut = false;
    uchar background[3] = {0, 0, 0};
};

MixParams ParamsFor(const MixSettings& s) {
    MixParams k;
    k.colorize = std::clamp(s.colorize, 0, 100);
    const int original = std::clamp(s.original, 0, 100);
    k.blend = original > 0;
    // original = 15 gives 21675 / 100, rounded to 217, so the source's share is 38 of 255.
    k.blendWeight = DivRoundEven(25500 - 255 * original, 100); // round(255 - 2.55 O), exactly
    k.cut = s.transparency > 0;
    k.background[0] = uchar(qRed(s.background));
    k.background[1] = uchar(qGreen(s.background));
    k.background[2] = uchar(qBlue(s.background));
    return k;
}

// The one per-pixel routine of the mix: n pixels of p (RGB888) against the blurred source a and
// the mask m, both advancing by `step` bytes per pixel (0 repeats one edge pixel).
inline void MixSpan(uchar* p, const uchar* a, const uchar* m, int n, int step, const MixParams& k) {
    for (int i = 0; i < n; ++i, p += 3, a += step, m += step) {
        if (k.colorize > 0) {
            const int c = k.colorize;
            // The mix goes into separate variables because the lightness below still needs the
            // tile's original channels. At c = 15, a tile value of 200 and a source value of 100
            // give 185.
            const int r = DivRoundEven((100 - c) * p[0] + c * a[0], 100);
            const int g = DivRoundEven((100 - c) * p[1] + c * a[1], 100);
            const int b = DivRoundEven((100 - c) * p[2] + c * a[2], 100);
            Hsl hsl = RgbToHsl(r, g, b);
            // Only hue and saturation come from the mixed colour; the tile's own lightness is put
            // back, so its light and dark structure survives colourising.
            hsl.l = (std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) / 510.0;
            HslToRgb(hsl, &p[0], &p[1], &p[2]);
        }
        // Blending applies only where the mask is pure white. Any other mask pixel is left
        // unblended, and fades into the background when cutting is on.
        const bool opaqueWhite = m[0] == 255 && m[1] == 255 && m[2] == 255;
        if (opaqueWhite) {
            if (k.blend)
                for (int ch = 0; ch < 3; ++ch)
                    p[ch] = WeightedMix(p[ch], a[ch], k.blendWeight);
        } else if (k.cut) {
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = WeightedMix(p[ch], k.background[ch], m[2]);
        }
    }
}

QImage As24(const QImage& img) {
    return img.format() == QImage::Format_RGB888 ? img : img.convertToFormat(QImage::Format_RGB888);
}

void CopyCell(QImage& mosaic, const QImage& cellPicture, int left, int top) {
    const int w = cellPicture.width(), h = cellPicture.height();
    // Rows are copied one by one because QImage pads lines, so the two pictures differ in stride.
    // Both must hold three bytes per pixel, and the cell must lie inside the mosaic.
    for (int y = 0; y < h; ++y)
        std::memcpy(mosaic.scanLine(top + y) + 3 * left, cellPicture.constScanLine(y), std::size_t(w) * 3);
}

void FillCell(QImage& mosaic, int left, int top, int w, int h, QRgb colour) {
    const uchar rgb[3] = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour))};
    for (int y = 0; y < h; ++y) {
        uchar* p = mosaic.scanLine(top + y) + 3 * left;
        for (int x = 0; x < w; ++x, p += 3)
            std::memcpy(p, rgb, 3);
    }
}

// Pictures decoded together before their cells are drawn; bounds the memory held at once.
constexpr int DecodeBatch = 32;

} // namespace

QImage BlurSourcePicture(const QImage& sourcePicture, bool forceGray, const EngineHooks& hooks, int threads) {
    if (sourcePicture.isNull()) throw std::runtime_error("No source picture to prepare the mosaic from");
    // Alpha plays no part in the mix, so only the three colours are blurred.
    QImage blurred = GaussianBlurRgb(sourcePicture, SourceBlurRadius, hooks, threads);
    // ToIntensity returns ARGB32, so a grey result has four bytes per pixel; the mixing functions
    // convert through As24 before reading it.
    if (forceGray) RunPumped(hooks, [&] { blurred = ToIntensity(blurred); });
    return blurred;
}

QImage PrepareBlurredSource(const QImage& sourcePicture, const MosaicGrid& grid, bool forceGray,
                            const EngineHooks& hooks, int threads) {
    if (sourcePicture.isNull()) throw std::runtime_error("No source picture to prepare the mosaic from");
    // Checked ahead of the blur, so that a grid without cells fails before the long work starts.
    if (grid.columns < 1 || grid.rows < 1 || grid.cellWidth < 1 || grid.cellHeight < 1)
        throw std::runtime_error("The mosaic grid has no cells");
    const QImage blurred = BlurSourcePicture(sourcePicture, forceGray, hooks, threads);
    QImage out;
    RunPumped(hooks, [&] {
        out = ResizePicture(blurred, grid.columns * grid.cellWidth, grid.rows * grid.cellHeight, BoxFilter);
    });
    return out;
}

QImage FitMaskToMosaic(const QImage& mask, int width, int height) {
    if (mask.isNull()) {
        // No mask means nothing is transparent.
        QImage white(width, height, QImage::Format_RGB888);
        white.fill(Qt::white);
        return white;
    }
    // A mask already at this size is not resampled, so fitting a fitted mask again leaves its
    // values unchanged.
    if (mask.size() == QSize(width, height)) return As24(mask);
    return ResizePicture(mask, width, height, DraftFilter);
}

void MixWithSource(QImage& mosaic, const QImage& blurredSource, QImage& mask, const MixSettings& settings) {
    if (mosaic.isNull()) return;
    // Source and mosaic are read at the same row and column, so a smaller source would be read
    // past its end.
    if (blurredSource.size() != mosaic.size())
        throw std::runtime_error("The blurred source picture does not have the mosaic's size");
    mosaic = As24(mosaic);
    mask = FitMaskToMosaic(mask, mosaic.width(), mosaic.height());
    const QImage source = As24(blurredSource);
    const MixParams k = ParamsFor(settings);
    const int W = mosaic.width();
    uchar* bits = mosaic.bits(); // taken before the workers start: scanLine() could detach
    const qsizetype stride = mosaic.bytesPerLine();
    // Each worker writes only its own range of rows; source and mask are only read.
    ParallelRanges(mosaic.height(), 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            MixSpan(bits + y * stride, source.constScanLine(y), mask.constScanLine(y), W, 3, k);
    });
}

void ComposeTile(QImage& tile, int x, int y, const QImage& blurredSource, const QImage& mask,
                 const MixSettings& settings) {
    if (tile.isNull()) return;
    if (blurredSource.isNull())
        throw std::runtime_error("No blurred source picture to compose the tile with");
    tile = As24(tile);
    const QImage source = As24(blurredSource);
    const int W = source.width(), H = source.height();
    const QImage fitted = FitMaskToMosaic(mask, W, H);
    const MixParams k = ParamsFor(settings);
    const int tw = tile.width();
    // Columns before the mosaic, inside it and past it (the last two repeat an edge pixel).
    const int before = std::clamp(-x, 0, tw);
    // With W = 100 and a tile 20 wide, x = -5 gives 5 before, 15 inside and 0 after, while x = 90
    // gives 0, 10 and 10. The three always add up to the tile's width, even when it lies wholly
    // outside.
    const int inside = std::clamp(W - std::max(x, 0), 0, tw - before);
    const int after = tw - before - inside;
    for (int j = 0; j < tile.height(); ++j) {
        // Rows above or below the mosaic repeat its first or last row.
        const int sy = std::clamp(y + j, 0, H - 1);
        const uchar* a = source.constScanLine(sy);
        const uchar* m = fitted.constScanLine(sy);
        uchar* p = tile.scanLine(j);
        MixSpan(p, a, m, before, 0, k);
        // For a tile wholly outside, nothing is read in the middle span, but the clamp still keeps
        // its start pointers within the row.
        const int sx = std::clamp(x + before, 0, W - 1);
        MixSpan(p + 3 * before, a + 3 * sx, m + 3 * sx, inside, 3, k);
        MixSpan(p + 3 * (before + inside), a + 3 * (W - 1), m + 3 * (W - 1), after, 0, k);
    }
}

TileStartSize StartTileSize(int mosaicWidth, int mosaicHeight, int cellWidth, int cellHeight, int startSize) {
    if (cellWidth < 1 || cellHeight < 1) throw std::runtime_error("Start tile size: the cell has no pixels");
    // 64-bit operands keep the cross products and percentages below from overflowing int.
    const long long W = mosaicWidth, H = mosaicHeight;
    TileStartSize s;
    // Exact decimal arithmetic, so that 0.95 x W rounds on the true half.
    if (W * cellHeight <= cellWidth * H) {
        s.width = DivRoundEven(95 * W, 100);
        s.height = DivRoundEven(1LL * s.width * cellHeight, cellWidth);
    } else {
        // The tighter side gets 95 percent of the mosaic and the other follows the cell's aspect.
        // A 1000 x 600 mosaic with 40 x 30 cells compares 30000 with 24000, so height leads: 570,
        // and width 760.
        s.height = DivRoundEven(95 * H, 100);
        s.width = DivRoundEven(1LL * s.height * cellWidth, cellHeight);
    }
    // The percentage applies to the already rounded size: startSize 50 turns 760 x 570 into 380 x
    // 285.
    s.width = DivRoundEven(1LL * startSize * s.width, 100);
    s.height = DivRoundEven(1LL * startSize * s.height, 100);
    return s;
}

float ViewerScale(int clientWidth, int clientHeight, int mosaicWidth, int mosaicHeight) {
    if (mosaicWidth < 1 || mosaicHeight < 1)
        throw std::runtime_error("Viewer scale: the mosaic has no pixels");
    // The smaller ratio decides, so both sides fit: a 2000 x 2000 mosaic in a 1000 x 500 client
    // area gets 0.98 x 0.25 = 0.245.
    return float(0.98 * std::min(double(clientHeight) / mosaicHeight, double(clientWidth) / mosaicWidth));
}

ComposedMosaic ComposeMosaic(const MosaicGrid& grid, const LibraryTables& library,
                             const std::vector<int>& cellPicture,
                             const std::array<uint8_t, MaxCells + 1>& cellVisible,
                             const QImage& blurredSource, QImage& mask, PlacementList& placements,
                             const CompositionSettings& settings, const EngineHooks& hooks,
                             CellPictureCache* cache) {
    const int cells = grid.cellCount();
    if (grid.columns < 1 || grid.rows < 1 || grid.cellWidth < 1 || grid.cellHeight < 1)
        throw std::runtime_error("The mosaic grid has no cells");
    // Cells are numbered from 1, so cellPicture needs cells + 1 entries; cellVisible has room up
    // to MaxCells.
    if (cells > MaxCells || int(cellPicture.size()) <= cells)
        throw std::runtime_error("The mosaic has more cells than its tables hold");
    const int cw = grid.cellWidth, ch = grid.cellHeight;
    const int W = grid.columns * cw, H = grid.rows * ch;
    // The list only grows; entries beyond the current cell count keep what they held.
    if (int(placements.size()) <= cells) placements.resize(cells + 1);

    // Grouped by picture so that each file is read once; the pair sort fixes the order of ties.
    std::vector<int32_t> pictures(cells + 1, 0), order(cells + 1, 0);
    for (int k = 1; k <= cells; ++k) {
        pictures[k] = cellPicture[k];
        order[k] = k;
    }
    // `order` travels with the sort keys, so order[k] still names the cell whose picture is
    // pictures[k]. Cells 1..4 with pictures 7, 3, 7, 3 end up as two groups of two.
    SortPairs(pictures.data(), order.data(), cells);

    // A stretch of sorted positions sharing one picture. first and last are inclusive positions in
    // `order`, not cell numbers.
    struct Run {
        int first = 0, last = 0, picture = 0;
        bool exists = false;
        QImage tile;
        QString error;
    };
    std::vector<Run> runs;
    for (int k = 1; k <= cells; ++k) {
        if (runs.empty() || pictures[k] != runs.back().picture) {
            runs.emplace_back();
            runs.back().first = k;
            runs.back().picture = pictures[k];
        }
        runs.back().last = k;
    }
    // A number outside the library, 0 included, gives an empty name and is then treated as a
    // missing file.
    auto fileOf = [&](int picture) {
        return picture >= 1 && picture <= std::min(library.libraryCount, MaxPictures)
                   ? library.pictures[picture].fileName
                   : QString();
    };

    ComposedMosaic result;
    result.mosaic = QImage(W, H, QImage::Format_RGB888);
    result.mosaic.fill(Qt::black);
    // Carries the last readable picture across runs and batches. Until one has been read, cells
    // with a missing or unreadable file are drawn black.
    QImage current(cw, ch, QImage::Format_RGB888); // the empty cell picture
    current.fill(Qt::black);

    EngineHooks pumpOnly; // the gauge follows the drawn cells below
    pumpOnly.processEvents = hooks.processEvents;
    // hardware_concurrency may return 0 when the count is unknown.
    const int decoders = std::max(1, int(std::thread::hardware_concurrency()));
    for (std::size_t b = 0; b < runs.size(); b += DecodeBatch) {
        const std::size_t e = std::min(runs.size(), b + DecodeBatch);
        for (std::size_t r = b; r < e; ++r) {
            const QString file = fileOf(runs[r].picture);
            runs[r].exists = !file.isEmpty() && QFileInfo::exists(file);
        }
        // Decoded on workers while this thread keeps the window alive.
        RunOnWorkers(int(e - b), decoders, 1, pumpOnly, [&](int i, int) {
            // Jobs are numbered from 1, hence the - 1. Each job writes only its own run, and
            // drawing waits for the whole batch, so the order in which decodes finish cannot
            // change the picture.
            Run& run = runs[b + std::size_t(i) - 1];
            if (run.exists) run.tile = LoadCellPicture(fileOf(run.picture), grid, cache, &run.error);
        });
        for (std::size_t r = b; r < e; ++r) {
            Run& run = runs[r];
            if (run.exists) {
                if (run.tile.isNull()) {
                    ++result.unreadablePictures;
                    hooks.emitLog(
                        QStringLiteral("Picture not readable, its cells show the previous picture: %1 (%2)")
                            .arg(fileOf(run.picture), run.error));
                } else {
                    current = run.tile;
                }
            }
            // k is the place in drawing order and indexes placements; `cell` says where in the
            // grid the picture goes.
            for (int k = run.first; k <= run.last; ++k) {
                const int cell = order[k];
                const int column = grid.cellColumn(cell), row = grid.cellRow(cell);
                // Hidden cells are filled with the background but still get a placement, marked
                // hidden, so entries 1..cells are complete.
                if (cellVisible[cell] == 1)
                    CopyCell(result.mosaic, current, column * cw, row * ch);
                else
                    FillCell(result.mosaic, column * cw, row * ch, cw, ch, settings.mix.background);
                TPlaced& placed = placements[k];
                // The assigned file's name is recorded even when the cell shows the previous
                // picture because that file was missing or unreadable.
                placed.fileName = fileOf(run.picture);
                placed.column = column;
                placed.row = row;
                placed.cell = cell;
                placed.hidden = cellVisible[cell] != 1;
            }
            // Drops this run's hold on the pixels before the next batch is decoded; `current`
            // keeps its own reference.
            run.tile = QImage();
        }
        // Runs cover the positions without gaps, so the last position of the batch is also the
        // number of cells drawn so far.
        hooks.emitProgress(runs[e - 1].last, cells);
        hooks.pump();
    }

    // Whole-picture passes, off this thread so a running show goes on meanwhile.
    RunPumped(hooks, [&] {
        // Brought to the mosaic's size at every composition, so ComposeTile can rely on it.
        mask = FitMaskToMosaic(mask, W, H);
        // Correction comes before the mix, so its levels are counted on the drawn cells without
        // any share of the blurred source.
        if (settings.correctLibrary || (settings.correctBooth && settings.isBoothPicture))
            AutoCorrect(result.mosaic);
        if (settings.forceGray) result.mosaic = ToGrayscale(result.mosaic);
        // With original and colorize both zero this pass is skipped; the mask has been fitted
        // above all the same.
        if (settings.mix.mixes()) MixWithSource(result.mosaic, blurredSource, mask, settings.mix);
    });
    hooks.emitProgress(0, cells);
    result.startTile = StartTileSize(W, H, cw, ch, settings.startSize);
    return result;
}

} // namespace velmora
