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

#include <vector>

namespace velmora {

// The companions that SortPackedPairs would leave at positions 1..min(n, count), found without
// sorting everything. Every pass of the sort is a stable sort within each class of positions
// modulo its gap, so an entry's place depends only on the entries whose key is not larger; the
// passes are therefore replayed on the few entries whose key is at most the count-th smallest.
// entries[0] must be 0 and all keys and companions below 65536. Returns min(n, count).
class SmallestPairs {
public:
    int find(const uint64_t* entries, int n, int count, int32_t* companionsOut);

private:
    std::vector<int32_t> keys_;
    std::vector<uint64_t> order_;
    std::vector<int32_t> pos_, key_, comp_;
};

} // namespace velmora
