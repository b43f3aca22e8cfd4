/*
 * Turns an effect number, a frame size and a seed into a drawer that can render any moment of that
 * transition. The number is looked up in a static table whose rows hold factories; most factories
 * fetch a luma map through a shared, locked cache and wrap it in a LumaEffect, while the cross
 * fade and the fades through black need no map. The costly work of making a map thus happens when
 * the effect is created, and each draw is a single pass over the frame. Drawers keep no progress
 * of their own, so t may be asked for in any order.
 */
#include "media/transitions/EffectDrawer.h"
#include "media/transitions/LumaMaps.h"
#include "media/transitions/MaskCompose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>

namespace velmora {

namespace {

void copyFrame(const QImage& src, QImage& out) {
    // Only the visible pixels of a row are copied, four bytes each, because the two images may pad
    // their rows differently.
    const auto bytes = std::size_t(out.width()) * 4;
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.scanLine(y), src.constScanLine(y), bytes);
}

// Draws by moving a threshold through a finished map. The map is only read, so several effects can
// share one, and frames passed to draw must have the size it was made for.
class LumaEffect : public EffectDrawer {
public:
    LumaEffect(std::shared_ptr<const LumaMap> map, int soft) : map_(std::move(map)), soft_(soft) {}
    void draw(const QImage& from, const QImage& to, double t, QImage& out) override {
        ComposeLuma(from, to, *map_, t, out, soft_);
    }

private:
    // Shared ownership keeps the map alive for this effect even after the cache has dropped its
    // entry.
    std::shared_ptr<const LumaMap> map_;
    int soft_;
};

// A full-size map takes a few frames' time to make, and a show uses the same few effects over and
// over; the last ones made are kept (a few megabytes each).
class MapCache {
public:
    // Returns the map for this row, size and seed, calling make only when no entry matches. The
    // list runs from most to least recently used.
    std::shared_ptr<const LumaMap> get(int row, QSize size, quint32 seed,
                                       const std::function<LumaMap()>& make) {
        // The lock is held while make runs, so two threads wanting the same map build it once, but
        // lookups of other maps wait too. make must not call get again: the mutex is not
        // recursive.
        std::lock_guard lock(mutex_);
        const auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return e.row == row && e.size == size && e.seed == seed;
        });
        if (hit != entries_.end()) {
            // Splicing moves the node to the front without copying it, which marks the entry as
            // the most recently used.
            entries_.splice(entries_.begin(), entries_, hit);
            return entries_.front().map;
        }
        // The map is made before the list is touched, so if make throws, the cache is left as it
        // was.
        entries_.push_front({row, size, seed, std::make_shared<const LumaMap>(make())});
        // The seventh distinct map pushes out the entry at the back, the one unused for longest.
        // Effects still holding that map are not affected.
        if (entries_.size() > Capacity) entries_.pop_back();
        return entries_.front().map;
    }

private:
    static constexpr std::size_t Capacity = 6;
    // The first three fields together are the key; a new frame size or seed therefore means a new
    // map.
    struct Entry {
        int row;
        QSize size;
        quint32 seed;
        std::shared_ptr<const LumaMap> map;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;
};

// One cache for the whole process, created on first use, so every effect made here draws on the
// same six entries.
MapCache& mapCache() {
    static MapCache cache;
    return cache;
}

class CrossFadeEffect : public EffectDrawer {
public:
    void draw(const QImage& from, const QImage& to, double t, QImage& out) override {
        // t is scaled to the 0..256 weight, so t 0.5 gives 128 and both ends give the pure frame
        // colours.
        BlendFrames(from, to, int(std::lround(std::clamp(t, 0.0, 1.0) * 256)), out);
    }
};

// Through black: the start frame darkens until t reaches dark, then the end frame brightens.
// Where dark lies tells the fades apart: late for "out", early for "in", halfway for both.
class BlackFadeEffect : public EffectDrawer {
public:
    // black_ stands in for a frame in BlendFrames, so it needs the same size as the frames drawn
    // later.
    BlackFadeEffect(QSize size, double dark) : black_(size, QImage::Format_RGB32), dark_(dark) {
        black_.fill(Qt::black);
    }
    void draw(const QImage& from, const QImage& to, double t, QImage& out) override {
        // The ends are plain copies, and returning here also keeps both divisions below away from
        // zero: t < dark_ then implies dark_ > 0, and dark_ of 1 is never reached in the second
        // half.
        if (t <= 0) return copyFrame(from, out);
        if (t >= 1) return copyFrame(to, out);
        // With dark_ 0.8, t 0.4 is halfway to black (weight 128) and t 0.9 is halfway out of it.
        // At t equal to dark_ the second branch runs with weight 0, which is full black.
        if (t < dark_)
            BlendFrames(from, black_, int(std::lround(t / dark_ * 256)), out);
        else
            BlendFrames(black_, to, int(std::lround((t - dark_) / (1 - dark_) * 256)), out);
    }

private:
    QImage black_;
    double dark_;
};

using Factory = std::function<std::unique_ptr<EffectDrawer>(QSize, quint32)>;

// usesSeed: whether the map depends on the seed, so unseeded maps are shared between transitions.
Factory luma(std::function<LumaMap(QSize, quint32)> make, bool usesSeed, double soft = 0) {
    // Each call takes the next number as its cache key, separate from the effect number: effect 5
    // gets 1, since effects 1 to 4 make no map. The counter has no lock; it relies on calls coming
    // from the one-time set-up of the table.
    static int rows = 0;
    const int row = ++rows;
    return [make = std::move(make), usesSeed, soft, row](QSize size,
                                                         quint32 seed) -> std::unique_ptr<EffectDrawer> {
        // Setting the seed to 0 gives all requests for an unseeded map the same key, whatever seed
        // the caller passed.
        if (!usesSeed) seed = 0;
        // The inner lambda captures by reference, which works because get calls it, if at all,
        // before returning.
        auto map = mapCache().get(row, size, seed, [&] { return make(size, seed); });
        // soft is given as a fraction of the map's range: 0.12 becomes 7864 units.
        return std::make_unique<LumaEffect>(std::move(map), int(std::lround(soft * 65536)));
    };
}

// Wraps a maker that takes only a size; the seed is dropped here and kept out of the cache key as
// well.
template <class F> Factory map(F f) {
    return luma([f](QSize size, quint32) { return f(size); }, false);
}
// Wraps a maker that also takes the seed, so each seed gets its own map and cache entry.
template <class F> Factory seeded(F f) {
    return luma([f](QSize size, quint32 seed) { return f(size, seed); }, true);
}

// The effect number plays no part here: only dark tells the three fades apart, and the seed is
// ignored.
Factory fade(double dark) {
    return [dark](QSize size, quint32) { return std::make_unique<BlackFadeEffect>(size, dark); };
}

struct Row {
    int effect;
    Factory make;
};

// The helpers below each bind a maker's fixed arguments and leave size and seed open until an
// effect is made.
const std::vector<Row>& table() {
    using S = Side;
    using C = Corner;
    using B = BarOrder;
    // The captures in the inner lambda are by value because the static rows outlive this call and
    // its arguments.
    const auto linear = [](S s, bool stepped) {
        return map([=](QSize z) { return LinearMap(z, s, stepped); });
    };
    // Uses the same map as the unstepped linear wipe, but mixes up to 7864 units on either side of
    // the edge. It still gets its own cache entry, as the key is the row and not the content.
    const auto soft = [](S s) {
        return luma([=](QSize z, quint32) { return LinearMap(z, s, false); }, false, 0.12);
    };
    const auto corner = [](C c) { return map([=](QSize z) { return CornerBoxMap(z, c); }); };
    const auto split = [](bool h, bool out) { return map([=](QSize z) { return SplitMap(z, h, out); }); };
    const auto curved = [](S s) { return map([=](QSize z) { return CurvedSideMap(z, s); }); };
    const auto curvedCorner = [](C c) { return map([=](QSize z) { return CurvedCornerMap(z, c); }); };
    const auto bars = [](S s, B b) { return map([=](QSize z) { return BarsMap(z, s, b); }); };
    const auto shred = [](Shred k) { return seeded([=](QSize z, quint32 r) { return ShredMap(z, k, r); }); };
    // r and c are sets of SideFlag bits, so strips from two opposite sides are asked for with an
    // or. leading stays 0 unless some sides should start first.
    const auto criss = [](unsigned r, unsigned c, bool bounce, unsigned leading = 0) {
        return map([=](QSize z) { return CrisscrossMap(z, r, c, bounce, leading); });
    };
    const auto diagonal = [](C c) { return map([=](QSize z) { return DiagonalMap(z, c); }); };
    const auto speckle = [](S s) { return seeded([=](QSize z, quint32 r) { return SpeckleMap(z, s, r); }); };
    const auto uneven = [](S s) {
        return seeded([=](QSize z, quint32 r) { return UnevenBlindsMap(z, s, r); });
    };
    const auto randomBars = [](S s) {
        return seeded([=](QSize z, quint32 r) { return RandomBarsMap(z, s, r); });
    };
    const auto boxes = [](int n) {
        return seeded([=](QSize z, quint32 r) { return RandomBoxesMap(z, n, r); });
    };

    // Built once, on the first call, even if several threads arrive together. Numbers must be
    // unique, since the search stops at the first match; their order does not matter, and a number
    // left out yields no effect.
    static const std::vector<Row> rows = {
        {1, [](QSize, quint32) { return std::make_unique<CrossFadeEffect>(); }},
        {2, fade(0.8)},
        {3, fade(0.2)},
        {4, fade(0.5)},
        {5, linear(S::Left, false)},
        {6, linear(S::Left, true)},
        {7, linear(S::Right, false)},
        {8, linear(S::Right, true)},
        {9, linear(S::Top, false)},
        {10, linear(S::Top, true)},
        {11, linear(S::Bottom, false)},
        {12, linear(S::Bottom, true)},
        {25, seeded(RandomPointsMap)},
        {26, boxes(12)},
        {27, map([](QSize z) { return CentreBoxMap(z, false); })},
        {28, map([](QSize z) { return CentreBoxMap(z, true); })},
        {49, corner(C::TopLeft)},
        {50, corner(C::TopRight)},
        {51, corner(C::BottomLeft)},
        {52, corner(C::BottomRight)},
        {53, split(true, false)},
        {54, split(true, true)},
        {55, split(false, false)},
        {56, split(false, true)},
        {74, map(QuartersMap)},
        {77, curved(S::Left)},
        {78, curved(S::Right)},
        {79, curved(S::Top)},
        {80, curved(S::Bottom)},
        {81, curvedCorner(C::TopLeft)},
        {82, curvedCorner(C::TopRight)},
        {83, curvedCorner(C::BottomLeft)},
        {84, curvedCorner(C::BottomRight)},
        {85, bars(S::Left, B::Comb)},
        {86, bars(S::Right, B::Comb)},
        {87, bars(S::Top, B::Comb)},
        {88, bars(S::Bottom, B::Comb)},
        {89, bars(S::Left, B::ThenBack)},
        {90, bars(S::Right, B::ThenBack)},
        {91, bars(S::Top, B::ThenBack)},
        {92, bars(S::Bottom, B::ThenBack)},
        {93, bars(S::Left, B::Opposite)},
        {94, bars(S::Top, B::Opposite)},
        {95, shred(Shred::Left)},
        {96, shred(Shred::Right)},
        {97, shred(Shred::Top)},
        {98, shred(Shred::Bottom)},
        {99, shred(Shred::TopLeft)},
        {100, shred(Shred::TopRight)},
        {101, shred(Shred::BottomLeft)},
        {102, shred(Shred::BottomRight)},
        {103, shred(Shred::HorizonLeft)},
        {104, shred(Shred::HorizonRight)},
        {105, shred(Shred::TopVCentre)},
        {106, shred(Shred::BottomVCentre)},
        {107, shred(Shred::FromCentre)},
        {108, shred(Shred::ToCentre)},
        {109, shred(Shred::InHorizon)},
        {110, shred(Shred::InVCentre)},
        {111, shred(Shred::OutHorizon)},
        {112, shred(Shred::OutVCentre)},
        {117, map([](QSize z) { return CircleMap(z, false); })},
        {118, map([](QSize z) { return CircleMap(z, true); })},
        {119, criss(FromLeft, FromTop, false)},
        {120, criss(FromRight, FromTop, false)},
        {121, criss(FromLeft, FromBottom, false)},
        {122, criss(FromRight, FromBottom, false)},
        {123, criss(FromLeft, FromTop, true)},
        {124, criss(FromRight, FromTop, true)},
        {125, criss(FromLeft, FromBottom, true)},
        {126, criss(FromRight, FromBottom, true)},
        {127, criss(FromLeft | FromRight, FromTop, false)},
        {128, criss(FromLeft | FromRight, FromBottom, false)},
        {129, criss(FromLeft, FromTop | FromBottom, false)},
        {130, criss(FromLeft | FromRight, FromTop | FromBottom, false)},
        {131, criss(FromRight, FromTop | FromBottom, false)},
        // Like the one from all four sides, but the bars from bottom and left lead.
        {132, criss(FromLeft | FromRight, FromTop | FromBottom, false, FromLeft | FromBottom)},
        {133, diagonal(C::TopLeft)},
        {134, diagonal(C::TopRight)},
        {135, diagonal(C::BottomLeft)},
        {136, diagonal(C::BottomRight)},
        {137, map([](QSize z) { return DiagonalSweepMap(z, true); })},
        {138, map([](QSize z) { return DiagonalSweepMap(z, false); })},
        {139, map([](QSize z) { return HalfSweepMap(z, true); })},
        {140, map([](QSize z) { return HalfSweepMap(z, false); })},
        // The list names two starbursts alike; the second has more rays and grows out as it turns.
        {141, map([](QSize z) { return StarburstMap(z, 8, false); })},
        {142, map([](QSize z) { return StarburstMap(z, 12, true); })},
        {147, speckle(S::Left)},
        {148, speckle(S::Right)},
        {149, speckle(S::Top)},
        {150, speckle(S::Bottom)},
        {159, map([](QSize z) { return BlindsMap(z, true); })},
        {160, map([](QSize z) { return BlindsMap(z, false); })},
        {161, uneven(S::Left)},
        {162, uneven(S::Right)},
        {163, uneven(S::Top)},
        {164, uneven(S::Bottom)},
        {165, randomBars(S::Left)},
        {166, randomBars(S::Right)},
        {167, randomBars(S::Top)},
        {168, randomBars(S::Bottom)},
        {183, map(DiagonalBoxesMap)},
        {185, boxes(4)},
        {219, soft(S::Left)},
        {220, soft(S::Right)},
        {221, soft(S::Top)},
        {222, soft(S::Bottom)},
        {235, map([](QSize z) { return FullSweepMap(z, false); })},
        {236, map([](QSize z) { return FullSweepMap(z, true); })},
    };
    return rows;
}

} // namespace

// Gives the caller a new drawer, or null when the number is not in the table or the size is empty.
// The first request for a map pays for making it here, so creating an effect can take much longer
// than drawing a frame.
std::unique_ptr<EffectDrawer> MakeMaskEffect(int effect, QSize size, quint32 seed) {
    const auto& rows = table();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [effect](const Row& r) { return r.effect == effect; });
    // The size is tested before the factory runs, so no maker is ever asked for an empty map.
    if (row == rows.end() || size.isEmpty()) return nullptr;
    return row->make(size, seed);
}

} // namespace velmora
