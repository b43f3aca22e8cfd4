#pragma once
// Which commercial comes next and which transition effects it gets. Pure functions over the
// lists' checks and the transition lists' item indexes, so they run in a test without a window.

#include <QList>
#include <functional>

namespace velmora {

// Moves k to the first checked item after it, wrapping round once; the old k is reached last.
// With nothing checked k ends on the last item (n - 1) and the result is false.
bool NextInBox(int& k, int n, const QList<bool>& checked);

// Effect numbers of the four transition slots; 0 runs no transition.
struct TransitionEffects {
    int pictureIn = 0;
    int pictureOut = 0;
    int videoIn = 0;
    int videoOut = 0;
};

// The effect of one transition list item: 0 "None" gives 0, 1 "Random transition" draws 1..240
// with random(n) (uniform in 0..n-1), item i >= 2 gives i - 1.
int EffectForItem(int item, const std::function<int(int)>& random);

// Items in the order picture in, picture out, video in, video out; each random slot draws afresh.
TransitionEffects ChooseTransitionEffects(const int (&items)[4], const std::function<int(int)>& random);

} // namespace velmora
