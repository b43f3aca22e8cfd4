/*
 * Chooses the cell where a new picture lands and enters the picture's file name in the placement.
 * The context first cuts the stretched source into cells and keeps a signature for each, so later
 * calls with the same source and grid skip that work. FindReplacement then ranks the cells by
 * distance to the picture, lets SelectFromRange say how many of the best may be used, and draws
 * one of them. The context's tables are overwritten by each call, so two calls must not share a
 * context at the same time.
 */
#include "Replacement.h"

#include "Geometry.h"
#include "Resample.h"
#include "Signature.h"
#include "SortPairs.h"

namespace velmora {

// A QImage's cache key changes when its pixels are modified, so an edited source counts as new.
// valid_ keeps a fresh context from matching a null source, whose key is 0 too.
bool ReplacementContext::isPreparedFor(const QImage& source, const MosaicGrid& g) const {
    return valid_ && source.cacheKey() == sourceKey_ && g.columns == grid_.columns && g.rows == grid_.rows &&
           g.cellWidth == grid_.cellWidth && g.cellHeight == grid_.cellHeight;
}

void ReplacementContext::prepare(const QImage& source, const MosaicGrid& g) {
    if (isPreparedFor(source, g)) return;
    CheckGridLimits(g);
    if (source.isNull()) throw EngineError("No source picture to place the picture in.");
    const QImage rgb =
        source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    // Stretched to a whole number of pixels per cell, so each cell is an exact rectangle of this
    // picture.
    stretched_ = StretchNearest(rgb, g.columns * g.cellWidth, g.rows * g.cellHeight);
    const int n = g.cellCount();
    signatures_.assign(n + 1, Signature{});
    for (int cell = 1; cell <= n; ++cell)
        signatures_[cell] = ComputeSignature(stretched_, g.cellColumn(cell) * g.cellWidth,
                                             g.cellRow(cell) * g.cellHeight, g.cellWidth, g.cellHeight)
                                .signature;
    distance_.assign(n + 1, 0);
    number_.assign(n + 1, 0);
    sourceKey_ = source.cacheKey();
    grid_ = g;
    valid_ = true;
}

// distances is 1-based and sorted ascending. At accuracy 80, t is 0.88: for 100, 110, 120 the
// ratios are 1, 0.909 and 0.833, so the loop stops at 3 and three cells are candidates. At
// accuracy 100 the first ratio already fails to exceed 1, leaving the best cell alone.
int SelectFromRange(const int32_t* distances, int n, int accuracy) {
    // (400 + 6a) / 1000 keeps t exactly 1 at accuracy 100.
    const long double t = (400.0L + 6.0L * accuracy) / 1000.0L;
    auto ratio = [&](int c) -> long double {
        if (distances[c] == 0) return 1; // 0 / 0: as close as the best
        return static_cast<long double>(distances[1]) / distances[c];
    };
    int c = 1;
    while (c < n && ratio(c) > t)
        ++c;
    return c;
}

Replacement FindReplacement(const QImage& picture, const QString& fileName, const QImage& sourcePicture,
                            const MosaicGrid& grid, const std::array<uint8_t, MaxCells + 1>& cellVisible,
                            const ReplacementSettings& settings, PlacementList& placements,
                            ReplacementContext& context, RandomGenerator& rng) {
    return FindReplacement(ComputeSignature(picture).signature, fileName, sourcePicture, grid, cellVisible,
                           settings, placements, context, rng);
}

Replacement FindReplacement(const Signature& pictureSignature, const QString& fileName,
                            const QImage& sourcePicture, const MosaicGrid& grid,
                            const std::array<uint8_t, MaxCells + 1>& cellVisible,
                            const ReplacementSettings& settings, PlacementList& placements,
                            ReplacementContext& context, RandomGenerator& rng) {
    context.prepare(sourcePicture, grid);
    Replacement out;
    out.newPictureSignature = pictureSignature;
    const int n = grid.cellCount();
    int32_t* distance = context.distance_.data();
    int32_t* number = context.number_.data();
    distance[0] = number[0] = 0;
    for (int k = 1; k <= n; ++k) {
        number[k] = k;
        // The large distance ranks invisible cells behind visible ones that are closer than it.
        distance[k] =
            cellVisible[k] ? SignatureDistance(context.signatures_[k], out.newPictureSignature) : 10000000;
    }
    // number is reordered along with distance, so number[rank] names the cell that holds that
    // rank.
    SortPairs(distance, number, n);
    const int c = SelectFromRange(distance, n, settings.accuracy);
    out.cell = number[rng.next(c) + 1];

    out.flyTargetX = grid.cellColumn(out.cell) * grid.cellWidth;
    out.flyTargetY = grid.cellRow(out.cell) * grid.cellHeight;
    out.targetCellPicture =
        context.stretched_.copy(out.flyTargetX, out.flyTargetY, grid.cellWidth, grid.cellHeight);
    // Searched from the end so that the last of several entries for one cell gets the name.
    for (int k = n; k >= 1; --k) {
        if (placements[k].cell == out.cell) {
            placements[k].fileName = fileName;
            break;
        }
    }
    // The path draws a random number only for setting 3, so that setting also shifts the numbers
    // the two signs receive from a given seed.
    out.flyPathKind = settings.flyPath == 3 ? rng.next(3) : settings.flyPath;
    out.flySignX = rng.next(100) <= 50 ? 1 : -1;
    out.flySignY = rng.next(100) <= 50 ? 1 : -1;
    return out;
}

} // namespace velmora
