#pragma once
// While booth photos wait, the show runs its phases faster, step by step down to a floor, and
// slows back to the operator's times once nobody waits. The sliders keep what the operator set;
// only the times the show uses shrink. The interlude and the frame rate are not phase times.

#include "LiveSequence.h"

#include <functional>

namespace velmora {

class KeepUp {
public:
    static constexpr int StepPercent = 10;

    struct Options {
        bool on = false;
        int floorPercent = 40;
    };

    // A cycle starts with `backlog` booth photos still waiting behind its own picture. True when
    // the percent changed.
    bool cycleStarting(int backlog, Options options);
    // Percent of the set phase times the show uses now.
    int percent() const { return percent_; }
    int backlog() const { return lastBacklog_; }
    PhaseSettings apply(PhaseSettings set) const;
    void reset() { *this = KeepUp(); }

    // Puts the rule between a show and its hooks: each cycle start steps it, each phase reads the
    // shrunk times. The hooks keep a pointer to this object.
    void attach(LiveHooks& hooks, std::function<int()> backlog, std::function<Options()> options,
                std::function<void(int percent)> changed = {});

private:
    int percent_ = 100;
    int floor_ = 100;
    int lastBacklog_ = 0;
};

} // namespace velmora
