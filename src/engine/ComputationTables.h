#pragma once
// Working and result tables of the mosaic computation, allocated once by their owner.

#include "MosaicModel.h"

#include <cstdint>
#include <vector>

namespace velmora {

struct RebuildEntry {
    uint8_t column = 0; // block origin in cell units
    uint8_t row = 0;
};

inline constexpr int MaxRebuildEntries = MaxCells + 512;

struct ComputationTables {
    std::vector<int> cellPicture = std::vector<int>(MaxCells + 1); // cell -> picture number
    std::vector<int> cellOrder = std::vector<int>(MaxCells + 1);
    std::vector<int> shuffledPictures = std::vector<int>(MaxPictures + 1);
    // Each cell's signature, as the replacement search needs it again.
    std::vector<Signature> cellSignatures = std::vector<Signature>(MaxCells + 1);
    std::vector<int> windowSize = std::vector<int>(MaxCells + 1); // compared pictures per cell

    std::vector<RebuildEntry> rebuildOrder = std::vector<RebuildEntry>(MaxRebuildEntries);
    int rebuildCount = 0; // index of the last entry
    int rebuildPos = 0;
    int randomOrderCount = 0;
};

} // namespace velmora
