/*
 * Turns grey pictures into grids of integers and back, and rearranges a reconstruction's greys to
 * lie closer to the cells. RefineBlocks works in place and only permutes values, so the
 * reconstruction's histogram stays the same. Both grids must have the same size, since the bounds
 * of the cell grid serve for both.
 */
#include "GreyRefinement.h"

#include "GreyPixels.h"

#include <array>
#include <cstdlib>

namespace velmora {

namespace {

// The 24 orders of the positions 0..3, in ascending order of their digits (1234, 1243, ...).
constexpr std::array<std::array<int, 4>, 24> Orders = [] {
    // Ascending order puts 0, 1, 2, 3 at index 0, which RefineBlocks relies on as the order that
    // changes nothing.
    std::array<std::array<int, 4>, 24> orders{};
    int n = 0;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 4; ++c)
                for (int d = 0; d < 4; ++d)
                    if (a != b && a != c && a != d && b != c && b != d && c != d) orders[n++] = {a, b, c, d};
    return orders;
}();

} // namespace

GreyGrid GreyGridOf(const QImage& greyPicture) {
    GreyGrid grid{greyPicture.width(), greyPicture.height(), {}};
    grid.grey.resize(std::size_t(grid.columns) * grid.rows);
    for (int y = 0; y < grid.rows; ++y) {
        const uint32_t* row = GreyRow(greyPicture, y);
        for (int x = 0; x < grid.columns; ++x)
            grid.at(x, y) = int(row[x] >> 8) & 0xFF;
    }
    return grid;
}

QImage GreyPictureOf(const GreyGrid& grid) {
    QImage picture(grid.columns, grid.rows, QImage::Format_ARGB32);
    for (int y = 0; y < grid.rows; ++y) {
        uint32_t* row = GreyRow(picture, y);
        for (int x = 0; x < grid.columns; ++x)
            row[x] = OpaqueGrey(grid.at(x, y));
    }
    return picture;
}

void RefineBlocks(const GreyGrid& cells, GreyGrid& recon, int passes) {
    const int columns = cells.columns, rows = cells.rows;
    for (int pass = 1; pass <= passes; ++pass) {
        // Shifting the blocks by one cell on alternate passes lets a grey cross a block's edge.
        // With 5 columns, odd passes start blocks at 1 and 3, even ones at 0 and 2.
        const int o = pass % 2;
        for (int x = o; x < columns - 1; x += 2)
            for (int y = o; y < rows - 1; y += 2) {
                int* r[4] = {&recon.at(x, y), &recon.at(x + 1, y), &recon.at(x, y + 1),
                             &recon.at(x + 1, y + 1)};
                const int c[4] = {cells.at(x, y), cells.at(x + 1, y), cells.at(x, y + 1),
                                  cells.at(x + 1, y + 1)};
                const int old[4] = {*r[0], *r[1], *r[2], *r[3]};
                // cost[j][i]: the reconstructed grey of position j placed at position i.
                int cost[4][4];
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        cost[j][i] = std::abs(old[j] - c[i]);
                // Four differences of at most 255 sum to 1020, so the first order always beats
                // 10000.
                int best = 10000, bestOrder = 0;
                for (int n = 0; n < 24; ++n) {
                    const auto& d = Orders[n];
                    const int total = cost[d[0]][0] + cost[d[1]][1] + cost[d[2]][2] + cost[d[3]][3];
                    if (total < best) {
                        best = total;
                        bestOrder = n;
                    }
                }
                if (bestOrder == 0) continue;
                // Greys 20, 10, 30, 40 over cells 10, 20, 30, 40 cost 20 as they lie; order 1, 0,
                // 2, 3 costs 0 and wins. Reading from old keeps a write from destroying a grey
                // still to be moved.
                for (int i = 0; i < 4; ++i)
                    *r[i] = old[Orders[bestOrder][i]];
            }
    }
}

} // namespace velmora
