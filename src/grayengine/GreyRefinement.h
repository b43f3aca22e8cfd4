#pragma once
// Refines a reconstruction by rearranging its greys within 2 x 2 blocks, each block taking the
// arrangement closest to the cell greys beneath it.

#include <QImage>
#include <vector>

namespace velmora {

// Greys per cell of a columns x rows grid, indexed column * rows + row (sized to the grid, so tall
// grids fit as well as wide ones).
struct GreyGrid {
    int columns = 0;
    int rows = 0;
    std::vector<int> grey;

    int& at(int column, int row) { return grey[std::size_t(column) * rows + row]; }
    int at(int column, int row) const { return grey[std::size_t(column) * rows + row]; }
};

GreyGrid GreyGridOf(const QImage& greyPicture);
// Opaque grey ARGB32 pixels.
QImage GreyPictureOf(const GreyGrid& grid);

// `passes` passes over the blocks; odd passes start at (1, 1), even ones at (0, 0). In each block
// the 24 orders of its four greys are tried in ascending order and the cheapest (the first on a tie)
// is kept, so a block already in its cheapest order stays as it is.
void RefineBlocks(const GreyGrid& cells, GreyGrid& reconstruction, int passes);

} // namespace velmora
