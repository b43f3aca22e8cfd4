#pragma once
// The passes that spread repeats of a picture over the mosaic once every cell has its ranked
// candidates: engine 0 moves neighbours apart, engine 1 optimises distances in growing windows,
// engine 2 makes as many library pictures appear as it can.

#include "ComputationTables.h"
#include "EngineHooks.h"
#include "MosaicModel.h"
#include "RandomGenerator.h"

namespace velmora {

// Engine 0: at most 15 passes over the interior cells.
void SpreadRepeats(const MosaicGrid& grid, CellTables& cells, ComputationTables& work);

// Engine 1: seven passes with radius 2, 4, ... 14; a pass that lowers the average distance
// between repeats is undone.
void OptimiseDistribution(const MosaicGrid& grid, CellTables& cells, ComputationTables& work,
                          RandomGenerator& rng);

// Engine 2. minDistance is the position of the "Min. distance" control. The pass ends once
// usablePictures pictures (the readable ones, at most libraryCount) show in the mosaic.
void ForceAllTiles(const MosaicGrid& grid, int libraryCount, int usablePictures, int minDistance,
                   CellTables& cells, ComputationTables& work, RandomGenerator& rng,
                   const EngineHooks& hooks);

// Entries 1..n of table: a random permutation of 1..n, in the pair sort's order of random keys.
void ShuffleNumbers(int* table, int n, RandomGenerator& rng);

// Pictures 1..libraryCount with a use count above 0.
int CountUsedPictures(const std::vector<int>& useCounts, int libraryCount);

// Ranks 1..StoredRanks(K) of every cell hold a picture.
inline int StoredRanks(int candidateDepth) {
    return std::min(CandidateTable::Rows - 1, std::max(2, 2 * candidateDepth));
}

} // namespace velmora
