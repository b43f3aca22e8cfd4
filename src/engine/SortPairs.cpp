/*
 * Orders pairs of key and companion with a Shell sort built on exchanges, and can replay that sort
 * on a few entries to get just the front of its result. The full sorts and the replay must agree
 * on where equal keys land, so a change to the gaps or the comparison in one has to be made in the
 * others.
 */
#include "SortPairs.h"

#include <utility>

namespace velmora {

void SortPairs(int32_t* keys, int32_t* companions, int n) {
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = 0; i <= n - gap; ++i) {
            int j = i;
            // The strict comparison leaves equal keys where they are. After an exchange at entry 0
            // the two keys are in order, so the next test fails and the loop ends.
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
            // Only the keys in the upper halves are compared; comparing whole entries would order
            // ties by companion.
            while (j >= 0 && (entries[j + gap] >> 32) < (entries[j] >> 32)) {
                std::swap(entries[j], entries[j + gap]);
                j = gap < j ? j - gap : 0;
            }
        }
    }
}

} // namespace velmora

#include <algorithm>

namespace velmora {

int SmallestPairs::find(const uint64_t* entries, int n, int count, int32_t* out) {
    const int wanted = std::min(n, count);
    if (wanted <= 0) return 0;
    keys_.resize(n);
    for (int i = 1; i <= n; ++i)
        keys_[i - 1] = int32_t(entries[i] >> 32);
    // Finds the largest key that can still be among the wanted ones: keys 5, 3, 9, 3 with count 2
    // give a limit of 3.
    std::nth_element(keys_.begin(), keys_.begin() + (wanted - 1), keys_.end());
    const int32_t limit = keys_[wanted - 1];

    pos_.clear();
    key_.clear();
    comp_.clear();
    for (int i = 0; i <= n; ++i) {
        const int32_t k = int32_t(entries[i] >> 32);
        if (i > 0 && k > limit) continue;
        pos_.push_back(i);
        key_.push_back(k);
        comp_.push_back(int32_t(entries[i] & 0xffffffffu));
    }
    const int m = int(pos_.size());
    if (m > n / 4 + 64) {
        // Too many ties for the replay to pay off: sort everything.
        std::vector<uint64_t> all(entries, entries + n + 1);
        SortPackedPairs(all.data(), n);
        for (int r = 1; r <= wanted; ++r)
            out[r] = int32_t(all[r] & 0xffffffffu);
        return wanted;
    }
    order_.resize(m);
    for (int gap = n / 2; gap > 0; gap /= 2) {
        // Four 16-bit fields sort by class, then key, then current position, which keeps ties
        // stable; the id only leads back to the candidate. A position has to fit its field, so n
        // must stay below 65536.
        for (int id = 0; id < m; ++id)
            order_[id] = (uint64_t(pos_[id] % gap) << 48) | (uint64_t(key_[id]) << 32) |
                         (uint64_t(pos_[id]) << 16) | uint64_t(id);
        std::sort(order_.begin(), order_.end());
        int64_t residue = -1;
        int rank = 0;
        for (uint64_t v : order_) {
            const int64_t r = int64_t(v >> 48);
            if (r != residue) residue = r, rank = 0;
            // Larger keys end up behind the candidates of their class, so the rank alone gives the
            // place: with gap 4 and residue 1 the candidates move to 1, 5, 9.
            pos_[v & 0xffff] = int32_t(residue + int64_t(gap) * rank++);
        }
    }
    for (int id = 0; id < m; ++id)
        if (pos_[id] >= 1 && pos_[id] <= wanted) out[pos_[id]] = comp_[id];
    return wanted;
}

} // namespace velmora
