/*
 * Turns the source into one grey value per cell and counts those greys and the library's
 * brightness levels into histograms of the same 256 levels. Scaling then brings the library counts
 * to the number of cells, so the two can be compared level by level. It needs both counts filled
 * in beforehand, and the bars picture needs its results.
 */
#include "GreyHistograms.h"

#include "GreyPixels.h"
#include "engine/ColourOps.h"
#include "engine/Geometry.h"
#include "engine/MosaicModel.h"
#include "engine/Resample.h"
#include "engine/Signature.h"

#include <algorithm>

namespace velmora {

QImage CellGreyPicture(const QImage& source, int columns, int rows) {
    // The picture is shrunk to the cell grid first, so each cell's grey comes from its resampled
    // colour. A null result, as for a grid below 1 x 1, is passed on as a null picture.
    const QImage grey = ToGrayscale(ResizeBicubic(source, columns, rows));
    if (grey.isNull()) return QImage();
    QImage cells(columns, rows, QImage::Format_ARGB32);
    for (int y = 0; y < rows; ++y) {
        const uchar* in = grey.constScanLine(y);
        uint32_t* out = GreyRow(cells, y);
        for (int x = 0; x < columns; ++x)
            out[x] = OpaqueGrey(in[3 * x + 1]);
    }
    return cells;
}

void CountCellGreys(const QImage& cellPicture, GreyHistograms& histograms) {
    histograms.source.fill(0);
    for (int y = 0; y < cellPicture.height(); ++y) {
        const uint32_t* row = GreyRow(cellPicture, y);
        for (int x = 0; x < cellPicture.width(); ++x)
            ++histograms.source[(row[x] >> 8) & 0xFF]; // the green value
    }
}

void CountLibraryLevels(const std::vector<int>& brightness, GreyHistograms& histograms) {
    histograms.library.fill(0);
    for (int b : brightness)
        ++histograms.library[std::clamp(BrightnessLevel(b), 0, GreyLevels - 1)];
}

std::vector<int> ReadableBrightness(const LibraryTables& library) {
    std::vector<int> brightness;
    brightness.reserve(std::size_t(std::max(0, library.libraryCount)));
    // Positions count from 1 in brightness order; brightnessOrder turns a position into the
    // picture number needed to look up readable.
    for (int position = 1; position <= library.libraryCount; ++position)
        if (library.pictures[library.brightnessOrder[position]].readable)
            brightness.push_back(library.sortedBrightness[position]);
    return brightness;
}

void ScaleHistograms(GreyHistograms& h) {
    h.sourceBins.fill(0);
    h.libraryBins.fill(0);
    h.cells = h.pictures = 0;
    for (int g = 0; g < GreyLevels; ++g) {
        // Levels 0..3 go to bin 1 and 252..255 to bin 64. Entry 0 stays unused, which is why the
        // peak search starts one further on.
        h.sourceBins[g / 4 + 1] += h.source[g];
        h.libraryBins[g / 4 + 1] += h.library[g];
        h.cells += h.source[g];
        h.pictures += h.library[g];
    }
    // Both totals are divisors below, so empty sets must be turned away before that.
    if (h.cells == 0) throw EngineError("The grey analysis needs a source picture with at least one cell");
    if (h.pictures == 0) throw EngineError("The grey analysis found no library picture it could read");
    const int sourceMost = *std::max_element(h.sourceBins.begin() + 1, h.sourceBins.end());
    const int libraryMost = *std::max_element(h.libraryBins.begin() + 1, h.libraryBins.end());
    h.sourcePeak = float(sourceMost) / float(h.cells);
    h.libraryPeak = float(libraryMost) / float(h.pictures);

    h.barLength = 2;
    for (int g = 0; g < GreyLevels; ++g) {
        // With 6000 cells and 1500 pictures, a level holding 10 pictures becomes 40. The product
        // is formed in 64 bits because cells times pictures can exceed an int. Each level is
        // rounded separately, so the scaled counts need not add up to exactly the number of cells.
        h.scaledLibrary[g] = DivRoundEven(qint64(h.cells) * h.library[g], h.pictures);
        h.barLength = std::max({h.barLength, h.scaledLibrary[g], h.source[g]});
    }
}

QImage LibraryBarsPicture(const GreyHistograms& h) {
    // barLength is at least the longest scaled bar, so the fills below stay inside the row and at
    // least 11 red columns remain after each bar.
    QImage bars(h.barLength + 11, GreyLevels, QImage::Format_ARGB32);
    bars.fill(GreyRed);
    for (int g = 0; g < GreyLevels; ++g)
        std::fill_n(GreyRow(bars, g), h.scaledLibrary[g], OpaqueGrey(g));
    return bars;
}

} // namespace velmora
