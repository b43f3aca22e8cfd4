#include "SortPairs.h"

#include <utility>

namespace velmora {

void SortPairs(int32_t* keys, int32_t* companions, int n) {
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = 0; i <= n - gap; ++i) {
            int j = i;
            while (j >= 0 && keys[j + gap] < keys[j]) {
                std::swap(keys[j], keys[j + gap]);
                std::swap(companions[j], companions[j + gap]);
                // Falls back to entry 0, not to j - gap, once j is within one gap of the start.
                j = gap < j ? j - gap : 0;
            }
        }
    }
}

} // namespace velmora

namespace velmora {

void SortPackedPairs(uint64_t* entries, int n) {
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = 0; i <= n - gap; ++i) {
            int j = i;
            while (j >= 0 && (entries[j + gap] >> 32) < (entries[j] >> 32)) {
                std::swap(entries[j], entries[j + gap]);
                j = gap < j ? j - gap : 0;
            }
        }
    }
}

} // namespace velmora
