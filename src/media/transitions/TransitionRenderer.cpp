#include "media/transitions/TransitionRenderer.h"

#include "media/transitions/MaskCompose.h"
#include "media/transitions/TransitionNames.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Until an effect has its own drawing it cross-fades, so a show never stops on it.
class CrossFade : public EffectDrawer {
public:
    void draw(const QImage& from, const QImage& to, double t, QImage& out) override {
        BlendFrames(from, to, int(std::lround(t * 256)), out);
    }
};

std::unique_ptr<EffectDrawer> makeDrawer(int effect, QSize size, quint32 seed) {
    if (auto d = MakeMotionEffect(effect, size, seed)) return d;
    if (auto d = MakeShapeEffect(effect, size, seed)) return d;
    if (auto d = MakeMaskEffect(effect, size, seed)) return d;
    return std::make_unique<CrossFade>();
}

} // namespace

QString TransitionEffectName(int effect) {
    return TransitionNames().value(effect + 1);
}

TransitionRenderer::TransitionRenderer() = default;
TransitionRenderer::~TransitionRenderer() = default;

void TransitionRenderer::start(int effect, const QImage& from, const QImage& to, quint32 seed) {
    effect_ = std::clamp(effect, 1, TransitionEffectCount);
    from_ = from.convertToFormat(QImage::Format_RGB32);
    to_ = to.size() == from.size() ? to.convertToFormat(QImage::Format_RGB32)
                                   : to.scaled(from.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                         .convertToFormat(QImage::Format_RGB32);
    if (out_.size() != from_.size() || out_.format() != QImage::Format_RGB32)
        out_ = QImage(from_.size(), QImage::Format_RGB32);
    drawer_ = makeDrawer(effect_, from_.size(), seed);
}

const QImage& TransitionRenderer::frame(double t) {
    if (!drawer_ || from_.isNull()) return out_;
    t = std::clamp(t, 0.0, 1.0);
    drawer_->draw(from_, to_, t, out_);
    return out_;
}

QImage RenderTransitionFrame(int effect, const QImage& from, const QImage& to, double t, quint32 seed) {
    TransitionRenderer r;
    r.start(effect, from, to, seed);
    return r.frame(t).copy();
}

} // namespace velmora
