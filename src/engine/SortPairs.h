#pragma once
// The pair sort every table of the engine is ordered with. Its tie order is part of the result
// (which of two equally good pictures a cell shows), so it must not be replaced by another sort.

#include <cstdint>

namespace velmora {

// Sorts keys[0..n] ascending, moving companions[0..n] along. Shell sort with halving gaps.
void SortPairs(int32_t* keys, int32_t* companions, int n);

} // namespace velmora

namespace velmora {

// The same sort, exchange for exchange, over entries packed as (key << 32) | companion with both
// parts non-negative: one 64-bit move per exchange instead of two tables.
void SortPackedPairs(uint64_t* entries, int n);

inline uint64_t PackPair(int32_t key, int32_t companion) {
    return (uint64_t(uint32_t(key)) << 32) | uint32_t(companion);
}

} // namespace velmora
