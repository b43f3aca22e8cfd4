/*
 * Scans a check list cyclically for the next row to play and turns transition list rows into
 * effect numbers; the caller's k is the only state, and randomness is passed in as a function.
 */
#include "live/CommercialChoice.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int EffectCount = 240;

bool isChecked(const QList<bool>& checked, int k) {
    return k >= 0 && k < checked.size() && checked.at(k);
}

} // namespace

bool NextInBox(int& k, int n, const QList<bool>& checked) {
    if (n <= 0) return false;
    k = k + 1;
    // A k of -1 starts at row 0; a k past a shortened list wraps there too.
    if (k > n - 1 || k < 0) k = 0;
    while (!isChecked(checked, k) && k < n - 1)
        ++k;
    if (isChecked(checked, k)) return true;
    // With n = 3, only row 0 checked and k = 1, the first pass ends on unchecked row 2 and this
    // one finds row 0.
    k = 0;
    while (!isChecked(checked, k) && k < n - 1)
        ++k;
    return isChecked(checked, k);
}

int EffectForItem(int item, const std::function<int(int)>& random) {
    if (item <= 0) return 0;
    if (item == 1) return std::clamp(random(EffectCount) + 1, 1, EffectCount);
    return std::min(item - 1, EffectCount);
}

TransitionEffects ChooseTransitionEffects(const int (&items)[4], const std::function<int(int)>& random) {
    TransitionEffects e;
    e.pictureIn = EffectForItem(items[0], random);
    e.pictureOut = EffectForItem(items[1], random);
    e.videoIn = EffectForItem(items[2], random);
    e.videoOut = EffectForItem(items[3], random);
    return e;
}

} // namespace velmora
