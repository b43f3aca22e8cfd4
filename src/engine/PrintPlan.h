#pragma once
// The print-size mosaic's layout: the screen's placement at a larger cell size, and the list of
// its cells that lets a guest find a photo on the poster.

#include "MosaicModel.h"

#include <QRect>
#include <QString>
#include <vector>

namespace velmora {

// Longest side of a print, in pixels.
inline constexpr int MaxPrintSide = 20000;

struct PrintCell {
    int column = 0;
    int row = 0;
    QRect rect;       // pixels of the print
    QString fileName; // the picture the cell shows
    bool hidden = false;
    bool operator==(const PrintCell&) const = default;
};

struct PrintPlan {
    MosaicGrid grid;              // the print's grid: the screen's columns and rows, larger cells
    std::vector<PrintCell> cells; // in the screen's drawing order
    int width() const { return grid.columns * grid.cellWidth; }
    int height() const { return grid.rows * grid.cellHeight; }
};

// Cells as wide as printWidth allows (whole pixels, so the print may come out a little narrower)
// and as high as the screen cell's shape gives. placements[1..cells] as the composition left
// them. Throws std::runtime_error for a size the print cannot have.
PrintPlan PlanPrint(const MosaicGrid& screen, const PlacementList& placements, int printWidth);

// "column,row,left,top,width,height,file", one line per cell, written safely.
bool WriteCellsCsv(const QString& path, const std::vector<PrintCell>& cells, QString* error = nullptr);
QByteArray CellsCsv(const std::vector<PrintCell>& cells);
// Reads what WriteCellsCsv wrote (hidden cells have an empty file). False with the line at fault.
bool ParseCellsCsv(const QByteArray& csv, std::vector<PrintCell>* cells, QString* error = nullptr);

} // namespace velmora
