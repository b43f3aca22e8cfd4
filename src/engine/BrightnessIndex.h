#pragma once
// Ordering the library by brightness, and the index from brightness level to first position.

#include "MosaicModel.h"

namespace velmora {

// Fills sortedBrightness and brightnessOrder [1..libraryCount] from brightness[1..libraryCount]
// (one value 0..25500 per picture number), in the pair sort's order.
void OrderByBrightness(const int* brightness, LibraryTables& library);

// Fills brightnessIndex[0..255] from sortedBrightness: the first position of each level; empty
// levels approach the next filled level by halving the distance, level 255 halves towards 0.
void BuildBrightnessIndex(LibraryTables& library);

} // namespace velmora
