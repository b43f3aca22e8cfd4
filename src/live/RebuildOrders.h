#pragma once
// The orders of the rebuild and fly-out cycles, free of timers and widgets: which cells make a
// block and where they go in the block picture, which block or cell comes next, the cut of a
// block to the source's shape, and the choice of a cell to fly out.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTime>
#include <functional>
#include <vector>

namespace velmora {

struct BlockCell {
    int cell = 0; // cell number, column by column from 1
    QRect place;  // where its picture goes in the block picture
};

// The n x n cells of the block whose top-left cell is origin (zero-based column, row), column by
// column, placed in a block picture of startSize.
std::vector<BlockCell> BlockCells(QPoint origin, int n, int rows, QSize startSize);

struct BlockPick {
    bool found = false;
    QPoint origin;
    bool roundCompleted = false; // the order wrapped to its start on the way
};

// The next block of order from pos on (pos advances and wraps to 0 after the last entry),
// passing over blocks that usable rejects. Every entry is tried at most once, so a mosaic
// without a usable block ends the search.
BlockPick NextRebuildBlock(const std::vector<QPoint>& order, int& pos,
                           const std::function<bool(QPoint)>& usable);

struct CellPick {
    int entry = 0; // placement entry 1..count; 0 when there is none
    bool roundCompleted = false;
};

// Per-cell rebuild: the entry after cursor, from 1 again once count is passed.
CellPick NextRebuildCell(int& cursor, int count);

// Cuts layer to the source's shape: maskRect of the transparency mask (alpha as grey) stretched
// over the layer. Pixels under pure opaque white are kept and counted; every other pixel becomes
// background with the mask's red as its alpha. The layer becomes ARGB32.
int CutToSourceShape(QImage& layer, const QImage& mask, QRect maskRect, QColor background);

// A placement entry 1..count for a fly-out: random picks until usable accepts one, then, after
// `tries` picks, a scan from a random start. 0 when no entry is usable.
int ChooseFlyOutEntry(int count, const std::function<bool(int)>& usable,
                      const std::function<int(int)>& random, int tries = 1000);

// The mosaic saved after a completed per-cell round: "Velmora_hh_mm.jpg" in folder.
QString RoundPictureName(const QString& folder, QTime time);

} // namespace velmora
