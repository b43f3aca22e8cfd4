#pragma once
// Draws the frames of one of the 240 named transition effects, from a start frame to an end
// frame at progress t in [0, 1]. Pure: no widget, no timer, so it runs in tests and benchmarks.

#include "media/transitions/EffectDrawer.h"

#include <QImage>
#include <QString>
#include <memory>

class QThread;

namespace velmora {

constexpr int TransitionEffectCount = 240;

// The effect's name as the transition lists show it (effect n is list item n + 1).
QString TransitionEffectName(int effect);

// An effect made ahead for one transition: the costly part of its start (a luma map takes up to
// 90 ms at 1080p), so it can be made on a worker thread before the transition is due.
struct TransitionSetup {
    int effect = 0;
    QSize size;
    quint32 seed = 1;
    std::shared_ptr<EffectDrawer> drawer;
    QThread* madeOn = nullptr;
};
// Safe on any thread; a number outside 1..240 cross-fades as in start().
TransitionSetup PrepareTransition(int effect, QSize size, quint32 seed = 1);

class TransitionRenderer {
public:
    TransitionRenderer();
    ~TransitionRenderer();

    // A new transition: both pictures are brought to Format_RGB32 at from's size (to is scaled
    // when its size differs; a null picture stands for black). The seed fixes the pattern of the
    // random effects. A number outside 1..240 cross-fades and effect() then reports 0.
    void start(int effect, const QImage& from, const QImage& to, quint32 seed = 1);
    // The same with the effect made ahead; one made for another size is made again here.
    void start(const TransitionSetup& setup, const QImage& from, const QImage& to);
    // The frame at progress t (clamped to [0, 1]); the returned picture is reused by the next call.
    const QImage& frame(double t);

    int effect() const { return effect_; }
    const QImage& startFrame() const { return from_; }
    const QImage& endFrame() const { return to_; }

private:
    int effect_ = 0;
    QImage from_;
    QImage to_;
    QImage out_;
    std::shared_ptr<EffectDrawer> drawer_;
};

// One frame, for tests and the review command.
QImage RenderTransitionFrame(int effect, const QImage& from, const QImage& to, double t, quint32 seed = 1);

} // namespace velmora
