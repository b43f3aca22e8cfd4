/*
 * Draws random orders of a mosaic's blocks and cells. BuildBlockOrder lists the origins of square
 * blocks that cover the grid and shuffles them into rebuildOrder; BuildRandomOrder shuffles single
 * cells into placements, leaving out those where a mask shows no white. Both give each item a key
 * drawn from rng and let SortPairs order the items by key.
 */
#include "BuildOrders.h"

#include "Resample.h"
#include "SortPairs.h"

#include <algorithm>
#include <vector>

namespace velmora {

void BuildBlockOrder(int columns, int rows, int blockIndex, ComputationTables& work, RandomGenerator& rng) {
    // A blockIndex of 0 to 5 means a block side of 1 to 6 cells; values outside are clamped.
    const int b = std::clamp(blockIndex, 0, 5) + 1;
    // A grid narrower or lower than one block gets its edge blocks at 0, not at a negative origin.
    const int lastColumn = std::max(0, columns - b), lastRow = std::max(0, rows - b);
    std::vector<RebuildEntry> entries;
    entries.reserve(MaxRebuildEntries);
    auto add = [&](int c, int r) { entries.push_back({uint8_t(c), uint8_t(r)}); };
    for (int c = 0; c <= columns - b; c += b)
        for (int r = 0; r <= rows - b; r += b)
            add(c, r);
    // With 5 columns and b = 2 the loop above starts blocks at 0 and 2, leaving column 4 bare; a
    // block at lastColumn 3 covers it and overlaps column 3. The do loop runs at least once, so a
    // grid lower than one block still gets its edge block.
    if (columns % b > 0) {
        int r = 0;
        do {
            add(lastColumn, r);
            r += b;
        } while (r <= rows - b);
    }
    if (rows % b > 0) {
        int c = 0;
        do {
            add(c, lastRow);
            c += b;
        } while (c <= columns - b);
    }
    if (columns % b > 0 || rows % b > 0) add(lastColumn, lastRow);
    const int last = int(entries.size()) - 1;
    // Holds the last index, not the number of entries: four entries give 3.
    work.rebuildCount = std::max(0, last);
    work.rebuildPos = 0;
    if (last < 0) return;

    std::vector<int32_t> keys(last + 1), companions(last + 1);
    for (int j = 0; j <= last; ++j) {
        keys[j] = rng.next(columns * rows);
        companions[j] = j;
    }
    SortPairs(keys.data(), companions.data(), last);
    for (int j = 0; j <= last && j < MaxRebuildEntries; ++j)
        work.rebuildOrder[j] = entries[companions[j]];
}

void BuildRandomOrder(const MosaicGrid& grid, const QImage& mask, ComputationTables& work,
                      PlacementList& placements, RandomGenerator& rng) {
    const int n = grid.cellCount();
    std::vector<int32_t> order(n + 1, 0), keys(n + 1, 0);
    for (int d = 1; d <= n; ++d) {
        order[d] = d;
        keys[d] = rng.next(n);
    }
    work.randomOrderCount = n;
    const QImage fitted =
        mask.isNull() ? QImage() : ResizePicture(mask, grid.mosaicWidth, grid.mosaicHeight, DraftFilter);
    if (!fitted.isNull()) {
        for (int d = 1; d <= n; ++d) {
            const int x0 = grid.cellColumn(d) * grid.cellWidth, y0 = grid.cellRow(d) * grid.cellHeight;
            // The cell's rectangle and the row and column just past it, inside the picture.
            const int x1 = std::min(x0 + grid.cellWidth, fitted.width() - 1);
            const int y1 = std::min(y0 + grid.cellHeight, fitted.height() - 1);
            bool white = false;
            for (int y = y0; y <= y1 && !white; ++y) {
                const uchar* row = fitted.constScanLine(y);
                for (int x = x0; x <= x1; ++x) {
                    // Reads 3 bytes a pixel, so it relies on ResizePicture returning packed 24-bit
                    // rows. One pure white pixel is enough to keep the cell; 254 in a channel is
                    // not white.
                    if (row[3 * x] == 255 && row[3 * x + 1] == 255 && row[3 * x + 2] == 255) {
                        white = true;
                        break;
                    }
                }
            }
            if (!white) {
                // The loop below takes just the first randomOrderCount entries, so a dropped cell
                // needs a key above the drawn ones to sort behind the kept cells.
                keys[d] = 2 * n;
                --work.randomOrderCount;
            }
        }
    }
    SortPairs(keys.data(), order.data(), n);
    for (int k = 1; k <= work.randomOrderCount; ++k) {
        TPlaced& p = placements[k];
        p.column = grid.cellColumn(order[k]);
        p.row = grid.cellRow(order[k]);
        p.cell = order[k];
        p.fileName.clear();
    }
}

} // namespace velmora
