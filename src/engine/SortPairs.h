#pragma once
// The pair sort every table of the engine is ordered with. Its tie order is part of the result
// (which of two equally good pictures a cell shows), so it must not be replaced by another sort.

#include <cstdint>

namespace velmora {

// Sorts keys[0..n] ascending, moving companions[0..n] along. Shell sort with halving gaps.
void SortPairs(int32_t* keys, int32_t* companions, int n);

} // namespace velmora
