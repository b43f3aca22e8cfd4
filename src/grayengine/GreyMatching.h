#pragma once
// Histogram matching: the cells, sorted by grey, take the library's greys of the same rank; the
// quality figure says how far they moved; the reconstruction puts the matched greys back on the
// cells.

#include "GreyTables.h"

#include <QImage>

namespace velmora {

class RandomGenerator;

// The shuffle spreads the matched greys over neighbouring levels; it is left out when one bin
// holds a tenth or more of the cells or pictures (it would smear a peak) or at distance 2 or less.
bool ShuffleApplies(const GreyHistograms& histograms, int distance);

// The match picture: row g holds source[g] places, each with the library grey of its rank
// (alpha 0 where the library ran out, keeping the row's own grey), on opaque red. Shuffled when
// ShuffleApplies; *shuffled says whether it was.
QImage MatchGreys(const GreyHistograms& histograms, const QImage& libraryBars, int distance,
                  RandomGenerator& random, bool* shuffled = nullptr);

// 100 minus the mean distance, over the rows with places, between a row's grey and the mean grey
// matched to it, in percent of 256.
int GreyQuality(const QImage& match);

// The cell picture with each cell's grey replaced by a matched grey of its level, taken from the
// right end of the level's row leftwards, column by column.
QImage ReconstructGreys(const QImage& cellPicture, const QImage& match, const GreyHistograms& histograms);

} // namespace velmora
