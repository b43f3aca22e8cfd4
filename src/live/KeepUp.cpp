#include "KeepUp.h"

#include <algorithm>
#include <cmath>

namespace velmora {

bool KeepUp::cycleStarting(int backlog, Options options) {
    const int before = percent_;
    floor_ = std::clamp(options.floorPercent, 1, 100);
    if (!options.on)
        percent_ = 100; // the operator's times at once, not after a slow return
    else if (backlog <= 0)
        percent_ = std::min(100, percent_ + StepPercent);
    else if (backlog >= lastBacklog_)
        percent_ = std::max(floor_, percent_ - StepPercent);
    // A shrinking backlog is already being worked off: the pace holds.
    percent_ = std::max(percent_, floor_); // a floor raised meanwhile counts at once
    lastBacklog_ = std::max(0, backlog);
    return percent_ != before;
}

PhaseSettings KeepUp::apply(PhaseSettings set) const {
    if (percent_ >= 100) return set;
    // Bars count half-seconds: rounding may not take a time under the floor.
    const auto shrink = [this](int& halves) {
        halves =
            std::max(int(std::lround(halves * percent_ / 100.0)), int(std::ceil(halves * floor_ / 100.0)));
    };
    for (int* t : {&set.blend, &set.show, &set.booth, &set.fly, &set.sleep})
        shrink(*t);
    return set;
}

void KeepUp::attach(LiveHooks& hooks, std::function<int()> backlog, std::function<Options()> options,
                    std::function<void(int)> changed) {
    if (hooks.settings) {
        hooks.settings = [this, set = std::move(hooks.settings)] { return apply(set()); };
    } else {
        hooks.settings = [this] { return apply(PhaseSettings{}); };
    }
    // Counted once the cycle has taken its picture, so a photo shown at once is no backlog.
    hooks.prepare = [this, prepare = std::move(hooks.prepare), backlog = std::move(backlog),
                     options = std::move(options), changed = std::move(changed)](CycleKind kind) {
        const Prepared p = prepare ? prepare(kind) : Prepared{};
        if (cycleStarting(backlog(), options()) && changed) changed(percent_);
        return p;
    };
}

} // namespace velmora
