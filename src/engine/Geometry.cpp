/*
 * Turns the cell size, column count and shape position into the mosaic grid, and words the labels
 * that describe it. ComputeGrid does the arithmetic and throws where it has no result, but it lets
 * a grid with zero rows through. A caller that builds from the grid therefore runs CheckGridLimits
 * next.
 */
#include "Geometry.h"

#include <QLocale>
#include <cmath>

namespace velmora {

namespace {

// Under the default rounding mode ties go to the even neighbour: 22.5 gives 22, 23.5 gives 24. The
// value must fit an int.
int roundEven(long double v) {
    return int(std::nearbyint(v));
}

long double divide(long double a, long double b) {
    if (b == 0) {
        // Without a source picture 0 / 0 ends here; a zero width with a real height is reported as
        // a division by zero instead.
        if (a == 0 || std::isnan(a)) throw EngineError("Invalid floating point operation");
        throw EngineError("Floating point division by zero");
    }
    const long double q = a / b;
    if (!std::isfinite(q)) throw EngineError("Floating point overflow");
    return q;
}

} // namespace

MosaicGrid ComputeGrid(int cellSize, int amount, int shape, int sourceWidth, int sourceHeight) {
    MosaicGrid g;
    g.sourceWidth = sourceWidth;
    g.sourceHeight = sourceHeight;
    // Kept as a float and widened again for the division, so the cell height follows the float's
    // value, not the exact hundredth. Position 75 with cell size 48 gives 48 / 0.75 = 64.
    g.cellAspect = static_cast<float>(shape / 100.0L);
    g.cellWidth = cellSize;
    g.columns = amount;
    g.cellHeight = roundEven(divide(cellSize, static_cast<long double>(g.cellAspect)));
    const long long product = static_cast<long long>(g.columns) * sourceHeight;
    // 40 columns of 48 x 64 cells over a 4000 x 3000 source: 120000 / 4000 * 48 / 64 = 22.5, so 22
    // rows.
    const long double rows =
        divide(divide(product, sourceWidth) * g.cellWidth, static_cast<long double>(g.cellHeight));
    // Must come before the conversion, since a larger value might not fit an int.
    if (rows > 1e9L) throw EngineError("Floating point overflow");
    g.rows = roundEven(rows);
    // Built from whole cells, so the proportions can differ slightly from the source's: the
    // example gives 1920 x 1408, not 1920 x 1440.
    g.mosaicWidth = g.columns * g.cellWidth;
    g.mosaicHeight = g.rows * g.cellHeight;
    return g;
}

void CheckGridLimits(const MosaicGrid& grid) {
    // A very wide source can round to 0 rows.
    if (grid.columns < 1 || grid.rows < 1)
        throw EngineError(QStringLiteral("The mosaic grid of %1 x %2 cells has no cell; choose more cells "
                                         "or a less extreme source picture.")
                              .arg(grid.columns)
                              .arg(grid.rows)
                              .toStdString());
    if (grid.rows > MaxRows)
        throw EngineError(QStringLiteral("The mosaic would have %1 rows; at most %2 rows are possible.")
                              .arg(grid.rows)
                              .arg(MaxRows)
                              .toStdString());
    if (grid.cellCount() > MaxCells)
        throw EngineError(QStringLiteral("The mosaic would have %1 cells; at most %2 cells are possible.")
                              .arg(grid.cellCount())
                              .arg(MaxCells)
                              .toStdString());
}

QString ShapeLabelText(int shape, const EngineHooks& hooks) {
    // These positions get a ratio as their name, but the grid still uses the position itself: 4:3
    // is computed as 1.34.
    switch (shape) {
    case 100:
        return hooks.t(126) + QStringLiteral(" 1:1");
    case 75:
        return hooks.t(127) + QStringLiteral(" 3:4");
    case 134:
        return hooks.t(128) + QStringLiteral(" 4:3");
    case 178:
        return hooks.t(128) + QStringLiteral(" 16:9");
    case 56:
        return hooks.t(127) + QStringLiteral(" 9:16");
    default:
        break;
    }
    const float aspect = static_cast<float>(shape / 100.0L);
    const QString base = aspect >= 1 ? hooks.t(128) : hooks.t(127);
    return QStringLiteral("%1 %2").arg(base, QLocale().toString(shape / 100.0, 'f', 2));
}

QString MosaicSizeText(const MosaicGrid& grid, const EngineHooks& hooks) {
    return QStringLiteral("%1: %2 x %3")
        .arg(hooks.t(131))
        .arg(grid.cellWidth * grid.columns)
        .arg(grid.cellHeight * grid.rows);
}

} // namespace velmora
