/*
 * Picks a drawer for an effect number and runs it over two pictures of equal size and format.
 * PrepareTransition can build the drawer early; start() takes it over or builds one, and fixes the
 * pictures and the output buffer, so it must come before frame(). The drawer is shared with the
 * setup, not copied, so any state it keeps is common to both.
 */
#include "media/transitions/TransitionRenderer.h"

#include "media/transitions/MaskCompose.h"
#include "media/transitions/TransitionNames.h"

#include <QThread>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Until an effect has its own drawing it cross-fades, so a show never stops on it.
class CrossFade : public EffectDrawer {
public:
    void draw(const QImage& from, const QImage& to, double t, QImage& out) override {
        // Progress becomes a whole number from 0 to 256, 0.5 giving 128; frame() has already
        // clamped t.
        BlendFrames(from, to, int(std::lround(t * 256)), out);
    }
};

// A number from a hand-edited settings file or a future list must not pick some other effect.
int knownEffect(int effect) {
    return effect >= 1 && effect <= TransitionEffectCount ? effect : 0;
}

// The makers are asked in turn and the first drawer returned wins, so their order matters if two
// accept the same number. An empty size gives no drawer, which frame() checks for.
std::unique_ptr<EffectDrawer> makeDrawer(int effect, QSize size, quint32 seed) {
    if (size.isEmpty()) return nullptr;
    if (effect == 0) return std::make_unique<CrossFade>();
    if (auto d = MakeMotionEffect(effect, size, seed)) return d;
    if (auto d = MakeShapeEffect(effect, size, seed)) return d;
    if (auto d = MakeMaskEffect(effect, size, seed)) return d;
    return std::make_unique<CrossFade>();
}

} // namespace

QString TransitionEffectName(int effect) {
    // Effect 1 is list item 2, after the two entries that are not effects. value() returns an
    // empty string for an index outside the list.
    return TransitionNames().value(effect + 1);
}

TransitionSetup PrepareTransition(int effect, QSize size, quint32 seed) {
    TransitionSetup s;
    s.effect = effect;
    s.size = size;
    s.seed = seed;
    // Only the drawer uses the checked number; s.effect keeps the one asked for, and start()
    // checks it again.
    s.drawer = makeDrawer(knownEffect(effect), size, seed);
    s.madeOn = QThread::currentThread();
    return s;
}

TransitionRenderer::TransitionRenderer() = default;
TransitionRenderer::~TransitionRenderer() = default;

void TransitionRenderer::start(int effect, const QImage& from, const QImage& to, quint32 seed) {
    // Without a drawer in the setup, the other start() makes one at the pictures' size.
    TransitionSetup none;
    none.effect = effect;
    none.seed = seed;
    start(none, from, to);
}

void TransitionRenderer::start(const TransitionSetup& setup, const QImage& from, const QImage& to) {
    effect_ = knownEffect(setup.effect);
    // A picture that could not be read is null; the transition then runs from or to black.
    const QSize size = !from.isNull() ? from.size() : to.size();
    // Gives the drawers two pictures of the same size and format. If both inputs are null the size
    // is empty, the results are null too, and frame() draws nothing.
    const auto prepared = [size](const QImage& picture) {
        if (picture.isNull()) {
            QImage black(size, QImage::Format_RGB32);
            // A new QImage has undefined pixels until it is filled.
            black.fill(Qt::black);
            return black;
        }
        if (picture.size() != size)
            return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        return picture.convertToFormat(QImage::Format_RGB32);
    };
    from_ = prepared(from);
    to_ = prepared(to);
    // The buffer is kept between transitions of the same size; its old contents stay until the
    // next frame() draws over them.
    if (out_.size() != size || out_.format() != QImage::Format_RGB32)
        out_ = QImage(size, QImage::Format_RGB32);
    drawer_ = setup.drawer && setup.size == size ? setup.drawer : makeDrawer(effect_, size, setup.seed);
}

const QImage& TransitionRenderer::frame(double t) {
    if (!drawer_ || from_.isNull()) return out_;
    // NaN needs its own test because std::clamp would pass it through.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0); // 0 / 0 from a zero duration
    drawer_->draw(from_, to_, t, out_);
    return out_;
}

QImage RenderTransitionFrame(int effect, const QImage& from, const QImage& to, double t, quint32 seed) {
    TransitionRenderer r;
    r.start(effect, from, to, seed);
    // The frame lives in r, which ends here, so the caller gets pixels of its own.
    return r.frame(t).copy();
}

} // namespace velmora
