/*
 * Sorts the library's pictures by brightness, then notes for the 256 brightness levels a position
 * in that order; OrderByBrightness has to run first, since BuildBrightnessIndex reads its
 * sortedBrightness.
 */
#include "BrightnessIndex.h"

#include "Signature.h"
#include "SortPairs.h"

#include <cmath>
#include <vector>

namespace velmora {

void OrderByBrightness(const int* brightness, LibraryTables& library) {
    const int n = library.libraryCount;
    std::vector<int32_t> keys(n + 1, 0), companions(n + 1, 0);
    for (int k = 1; k <= n; ++k) {
        keys[k] = brightness[k];
        companions[k] = k;
    }
    // Companions move with their keys: an ascending sort of 300, 100, 200 gives the picture
    // numbers 2, 3, 1.
    SortPairs(keys.data(), companions.data(), n);
    for (int p = 1; p <= n; ++p) {
        library.sortedBrightness[p] = keys[p];
        library.brightnessOrder[p] = companions[p];
    }
}

void BuildBrightnessIndex(LibraryTables& library) {
    auto& index = library.brightnessIndex;
    index.fill(1); // 1 also marks an empty level
    for (int p = 1; p <= library.libraryCount; ++p) {
        const int b = BrightnessLevel(library.sortedBrightness[p]);
        if (b >= 0 && b <= 255 && index[b] == 1) index[b] = p;
    }
    for (int i = 2; i <= 255; ++i) {
        if (index[i] != 1) continue;
        int next = 0;
        if (i < 255) {
            int j = i + 1;
            while (j < 255 && index[j] == 1)
                ++j;
            next = index[j];
        }
        // index[i - 1] has been dealt with already, so a gap closes stepwise: between 5 and 21,
        // two empty levels become 13 and 17.
        index[i] = int(std::nearbyint((static_cast<long double>(index[i - 1]) + next) / 2));
    }
}

} // namespace velmora
