#pragma once
// The two grey histograms: the source picture at one pixel per cell, and the library's brightness.

#include "GreyTables.h"

#include <QImage>
#include <vector>

namespace velmora {

struct LibraryTables;

// The source resampled to columns x rows (bicubic) and made grey: one opaque grey ARGB32 pixel
// per cell. Null for an empty source or grid.
QImage CellGreyPicture(const QImage& source, int columns, int rows);

// Counts every cell of the cell picture into histograms.source.
void CountCellGreys(const QImage& cellPicture, GreyHistograms& histograms);

// Counts each brightness (0..25500) at its level, brightness / 100 rounded half to even.
void CountLibraryLevels(const std::vector<int>& brightness, GreyHistograms& histograms);

// The brightness of every picture the library analysis could read: an unreadable picture counts as
// black there but takes no cell, so it would show a darkness the library cannot give.
std::vector<int> ReadableBrightness(const LibraryTables& library);

// Bins, peaks, cells, pictures, the scaled library histogram and the bar length. Throws
// EngineError when there is no cell or no picture to compare.
void ScaleHistograms(GreyHistograms& histograms);

// Row g holds scaledLibrary[g] opaque pixels of grey g from the left on opaque red, barLength + 11
// wide and 256 high.
QImage LibraryBarsPicture(const GreyHistograms& histograms);

} // namespace velmora
