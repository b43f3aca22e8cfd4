/*
 * Runs the show as a chain of timers, one phase at a time: a picture fades in, stands, flies to
 * its place, and a pause leads to the next cycle. A fly-out cycle runs flight, show and fade the
 * other way round. PhotoTrigger opens a cycle and each handler hands over to the next phase,
 * resetting the phase clock as it does; cycleBusy_ bars a second cycle meanwhile. The interlude
 * clock only raises a flag, which the end of the pause acts on, so a commercial or new mosaic is
 * asked for between cycles.
 */
#include "LiveSequence.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

namespace velmora {

namespace {

int roundHalfEven(double v) {
    return int(std::nearbyint(v));
}

LiveSequence::Clock monotonicClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

} // namespace

LiveSequence::LiveSequence(LiveHooks hooks, Clock clock, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), clock_(clock ? std::move(clock) : monotonicClock()) {
    blend_ = makeTimer(33, &LiveSequence::BlendTimerTimer);
    show_ = makeTimer(200, &LiveSequence::ShowTimerActive);
    fly_ = makeTimer(67, &LiveSequence::FlyCellIn);
    sleep_ = makeTimer(200, &LiveSequence::CheckSleepTime);
    com_ = makeTimer(1000, &LiveSequence::ComTimerTimer);
    fps_ = makeTimer(1000, &LiveSequence::fpsTimerTimer);
    blendOut_ = makeTimer(33, &LiveSequence::BlendTimerTimerOut);
    showOut_ = makeTimer(200, &LiveSequence::ShowTimerActiveOut);
    flyOut_ = makeTimer(67, &LiveSequence::FlyCellOut);
    // Must follow the makeTimer calls: it replaces the intervals of the two blend and two fly
    // timers.
    SetFrameRate();
}

QTimer* LiveSequence::makeTimer(int interval, void (LiveSequence::*handler)()) {
    auto* t = new QTimer(this);
    t->setInterval(interval);
    // Coarse timers may fire up to 5 % late, which shows as uneven motion at 50 frames a second.
    t->setTimerType(Qt::PreciseTimer);
    connect(t, &QTimer::timeout, this, handler);
    return t;
}

double LiveSequence::refreshInterval(const PhaseSettings& s) {
    // A screen that does not know its rate is taken for the common 60 Hz.
    const double hz = std::isfinite(s.refreshRate) && s.refreshRate > 0 ? s.refreshRate : 60.0;
    return 1000.0 / hz;
}

void LiveSequence::SetFrameRate() {
    const PhaseSettings s = settings();
    const int frameBox = std::clamp(s.frameBox, 1, 1000);
    // A frameBox of 15 gives 33 ms for fades and 67 ms for flights, so fades tick twice as often.
    int blend = roundHalfEven(500.0 / frameBox), fly = roundHalfEven(1000.0 / frameBox);
    if (s.smooth) blend = fly = std::max(1, roundHalfEven(refreshInterval(s)));
    blend_->setInterval(blend);
    blendOut_->setInterval(blend);
    fly_->setInterval(fly);
    flyOut_->setInterval(fly);
}

void LiveSequence::startAnimation(QTimer* timer) {
    const PhaseSettings s = settings();
    frameOrigin_ = clock_();
    frameIndex_ = 0;
    framePeriod_ = s.smooth ? refreshInterval(s) : 0;
    // The timer has to be active before nextFrame, which ignores a stopped one.
    timer->start();
    nextFrame(timer, s);
}

void LiveSequence::nextFrame(QTimer* timer, const PhaseSettings& s) {
    if (!s.smooth || !timer->isActive()) return; // at FrameBox the repeating timer keeps the beat
    const qint64 now = clock_();
    const double period = refreshInterval(s);
    // framePeriod_ is 0 when the phase began without smooth motion, so switching it on midway also
    // restarts the count here.
    if (period != framePeriod_) { // smooth motion just switched on, or the viewer changed screens
        framePeriod_ = period;
        frameOrigin_ = now;
        frameIndex_ = 0;
    }
    // Deadlines counted from the phase's start keep a whole-millisecond timer at the true rate; a
    // late tick skips the frames it missed instead of catching up in a burst.
    qint64 due = 0;
    // At 60 Hz the deadlines are 17, 33 and 50 ms after the origin. A tick due at 33 that comes at
    // 40 skips nothing and waits 10 ms for 50.
    do
        due = frameOrigin_ + std::llround(double(++frameIndex_) * framePeriod_);
    while (due <= now);
    timer->start(int(due - now));
}

// With smooth motion a fade follows the elapsed time itself, so each frame shows a step of it;
// the gauge's tenths of a second would change the picture only 20 times a second.
int LiveSequence::fadeAlpha(qint64 elapsed, int halfSeconds) {
    // halfSeconds must be above 0, as the duration is the divisor; both fades check first. With 4
    // the fade lasts 2000 ms, and 500 ms in the alpha is 64.
    const qint64 duration = qint64(halfSeconds) * 500;
    return roundHalfEven(double(std::clamp<qint64>(elapsed, 0, duration)) * 255.0 / double(duration));
}

void LiveSequence::startSpeed() {
    presented_ = 0;
    fps_->start();
}

bool LiveSequence::anyPhaseTimerActive() const {
    // The interlude and frame rate timers are left out, since they run beside the phases.
    for (const QTimer* t : {blend_, show_, fly_, sleep_, blendOut_, showOut_, flyOut_})
        if (t->isActive()) return true;
    return false;
}

void LiveSequence::setAlpha(int alpha) {
    if (alpha == alpha_) return;
    alpha_ = alpha;
    if (hooks_.layerAlpha) hooks_.layerAlpha(alpha);
}

void LiveSequence::setRunning(bool running) {
    // Stopping does not break off the current cycle; endCycle sees running_ and starts no further
    // pause.
    running_ = running;
    // During a commercial the cycle starts when it hands back.
    if (running && !commercial_) PhotoTrigger();
}

void LiveSequence::restartInterlude() {
    interludeStart_ = clock_();
    // During a commercial the timer stays off, and commercialEnded starts it.
    if (!commercial_) com_->start();
}

void LiveSequence::commercialStarting() {
    commercial_ = true;
    show_->stop();
    com_->stop();
}

void LiveSequence::commercialEnded() {
    // A second call would otherwise reset the phase clock in the middle of the cycle the first one
    // started.
    if (!commercial_) return;
    commercial_ = false;
    // Both clocks restart from one moment, so the commercial's own length counts towards neither
    // the phase nor the next interlude.
    phaseStart_ = clock_();
    interludeStart_ = phaseStart_;
    interludeDue_ = false;
    if (running_) PhotoTrigger();
    com_->start();
}

void LiveSequence::newMosaicStarting() {
    show_->stop();
    com_->stop();
}

// Starts a cycle even when the show is not running, unless one is already busy, and gives the
// interlude its full length again.
void LiveSequence::AutoStartNewMosaic() {
    // The phase clock is the cycle's own: PhotoTrigger sets it when a cycle starts.
    interludeStart_ = clock_();
    interludeDue_ = false;
    PhotoTrigger();
    com_->start();
    gauge("ScreenProg", 0);
}

void LiveSequence::reset() {
    for (QTimer* t : {blend_, show_, fly_, sleep_, com_, fps_, blendOut_, showOut_, flyOut_})
        t->stop();
    zeroGauges();
    gauge("ComProg", 0);
    // -1 matches no real alpha, so setAlpha(0) reaches the layer even if 0 was already remembered.
    alpha_ = -1;
    setAlpha(0);
    running_ = false;
    commercial_ = false;
    cycleBusy_ = false;
    interludeDue_ = false;
}

void LiveSequence::dropCycle() {
    // The pause and interlude timers keep going and running_ stays as it is; only the cycle in
    // hand is given up.
    for (QTimer* t : {blend_, show_, fly_, fps_, blendOut_, showOut_, flyOut_})
        t->stop();
    if (!cycleBusy_) return;
    cycleBusy_ = false;
    alpha_ = -1;
    setAlpha(0);
    for (const char* g : {"BlendProg", "ShowProg", "BoothProg", "FlyProg"})
        gauge(g, 0);
}

void LiveSequence::zeroGauges() {
    for (const char* g : {"SleepProg", "FlyProg", "ShowProg", "BlendProg", "BoothProg", "WaitProg"})
        gauge(g, 0);
}

void LiveSequence::PhotoTrigger() {
    if (cycleBusy_) return;
    cycleBusy_ = true;
    // A pause still running (the show was stopped and started again in it) ends here; its end
    // would otherwise reset the phase clock of this cycle.
    if (sleep_->isActive()) {
        sleep_->stop();
        gauge("SleepProg", 0);
    }
    // reverseFlying_ was decided at the end of the last pause and takes precedence over a rebuild.
    if (reverseFlying_)
        kind_ = CycleKind::FlyOut;
    else
        kind_ = hooks_.rebuilding && hooks_.rebuilding() ? CycleKind::Rebuild : CycleKind::FlyIn;
    const Prepared prepared = hooks_.prepare ? hooks_.prepare(kind_) : Prepared{};
    // Read after prepare, so the time spent loading the picture is not taken off the fade.
    phaseStart_ = clock_();
    frameCounter_ = 0;
    if (!prepared.ok) {
        // Nothing could be shown: the cycle ends here and a running show goes on after a pause.
        cycleBusy_ = false;
        if (running_) {
            sleep_->start();
            emit pauseStarted();
        }
        return;
    }
    booth_ = prepared.booth;
    // Only the remembered value changes; the layer is told at the first alpha that differs from
    // it.
    alpha_ = kind_ == CycleKind::FlyOut ? 255 : 0;
    startAnimation(kind_ == CycleKind::FlyOut ? flyOut_ : blend_);
    startSpeed();
}

void LiveSequence::BlendTimerTimer() {
    const PhaseSettings s = settings();
    // A blend of 0 skips the fade, which also keeps full from being a zero divisor.
    if (s.blend > 0) {
        ++frameCounter_;
        emit frameTick();
        const qint64 e = elapsed();
        // The gauge counts steps of 50 ms: a blend of 4 is 2000 ms or 40 steps, so 500 ms gives
        // progress 10.
        const int full = s.blend * 10;
        const int progress = std::min(roundHalfEven(e / 50.0), full);
        gauge("BlendProg", progress);
        setAlpha(s.smooth ? fadeAlpha(e, s.blend) : roundHalfEven(progress * 255.0 / full));
        if (e < qint64(s.blend) * 500) {
            nextFrame(blend_, s);
            return;
        }
    }
    setAlpha(255);
    phaseStart_ = clock_();
    fps_->stop();
    show_->start();
    blend_->stop();
}

void LiveSequence::ShowTimerActive() {
    const PhaseSettings s = settings();
    const qint64 e = elapsed();
    gauge(booth_ ? "BoothProg" : "ShowProg", roundHalfEven(e / 100.0));
    // Booth pictures have their own show time and gauge; both times are in half-seconds.
    if (e < qint64(booth_ ? s.booth : s.show) * 500) return;
    phaseStart_ = clock_();
    startSpeed();
    startAnimation(fly_);
    show_->stop();
    frameCounter_ = 0;
}

void LiveSequence::FlyCellIn() {
    ++frameCounter_;
    emit frameTick();
    const PhaseSettings s = settings();
    const qint64 duration = qint64(s.fly) * 500;
    const qint64 e = elapsed();
    // Without a flightStep hook the flight counts as landed at once, so the cycle still ends.
    const bool landedNow = hooks_.flightStep ? hooks_.flightStep(kind_, e, duration) : true;
    if (!landedNow) {
        gauge("FlyProg", roundHalfEven(e / 100.0));
        nextFrame(fly_, s);
        return;
    }
    fly_->stop();
    fps_->stop();
    alpha_ = 0;
    // Cleared before landed() is emitted, so a slot called directly from it finds the cycle over.
    cycleBusy_ = false;
    emit landed();
    endCycle();
}

void LiveSequence::endCycle() {
    if (running_) {
        // The pause is timed from here, not from the start of the flight.
        phaseStart_ = clock_();
        sleep_->start();
        emit pauseStarted();
        return;
    }
    if (hooks_.mode && hooks_.text) hooks_.mode(hooks_.text(119));
    for (const char* g : {"BlendProg", "ShowProg", "FlyProg"})
        gauge(g, 0);
}

void LiveSequence::restartPause() {
    phaseStart_ = clock_();
    sleep_->start();
}

void LiveSequence::CheckSleepTime() {
    const PhaseSettings s = settings();
    const qint64 e = elapsed();
    gauge("SleepProg", roundHalfEven(e / 100.0));
    if (hooks_.pauseTick) hooks_.pauseTick();
    const qint64 length = qint64(s.sleep) * 500;
    if (e < length) return;
    // A picture still decoding in the background would stall the first frames of its blend.
    if (!interludeDue_ && hooks_.nextReady && !hooks_.nextReady() && e < length + MaxReadyWaitMs) return;

    sleep_->stop();
    zeroGauges();
    if (hooks_.rearmIntake) hooks_.rearmIntake();
    phaseStart_ = clock_();
    const bool booth = hooks_.headIsBooth && hooks_.headIsBooth();
    // A booth picture at the head rules out a fly-out, whatever the invert setting says.
    reverseFlying_ = !booth && hooks_.invertChecked && hooks_.invertChecked();

    // In the commercial and mosaic branches the flag stays set and the pause timer stays stopped.
    // The show goes on when commercialEnded or AutoStartNewMosaic clears the flag and starts a
    // cycle.
    if (!interludeDue_) {
        PhotoTrigger();
    } else if (hooks_.showCommercial && hooks_.hasCommercials && hooks_.hasCommercials()) {
        hooks_.showCommercial();
    } else if (hooks_.makeNewMosaic) {
        hooks_.makeNewMosaic();
    } else {
        // With neither hook usable the flag is dropped, and the show carries on until the next
        // interlude falls due.
        interludeDue_ = false;
        PhotoTrigger();
    }
}

void LiveSequence::ComTimerTimer() {
    const qint64 e = clock_() - interludeStart_;
    gauge("ComProg", roundHalfEven(e / 100.0));
    // Nothing is interrupted here; CheckSleepTime reads the flag when the pause ends.
    if (e >= qint64(settings().interlude) * 500) interludeDue_ = true;
}

void LiveSequence::fpsTimerTimer() {
    if (hooks_.fps) hooks_.fps(presented_);
    // Cleared after each report, so the next one covers only its own second.
    presented_ = 0;
    frameCounter_ = 0;
}

void LiveSequence::FlyCellOut() {
    ++frameCounter_;
    emit frameTick();
    const PhaseSettings s = settings();
    const qint64 duration = qint64(s.fly) * 500;
    const qint64 e = elapsed();
    const bool arrived = hooks_.flightStep ? hooks_.flightStep(CycleKind::FlyOut, e, duration) : true;
    if (!arrived) {
        // The gauge runs down in tenths of a second: with 2000 ms to fly and 500 gone it shows 15.
        gauge("FlyProg", roundHalfEven(std::max<qint64>(duration - e, 0) / 100.0));
        nextFrame(flyOut_, s);
        return;
    }
    phaseStart_ = clock_();
    showOut_->start();
    flyOut_->stop();
}

void LiveSequence::ShowTimerActiveOut() {
    const PhaseSettings s = settings();
    const qint64 e = elapsed();
    // Counts down as well: a show of 10 is 50 tenths, and after 2 seconds 30 remain.
    gauge("ShowProg", roundHalfEven(s.show * 5 - e / 100.0));
    if (e < qint64(s.show) * 500) return;
    phaseStart_ = clock_();
    showOut_->stop();
    startAnimation(blendOut_);
}

void LiveSequence::BlendTimerTimerOut() {
    const PhaseSettings s = settings();
    ++frameCounter_;
    emit frameTick();
    const qint64 e = elapsed();
    const int full = s.blend * 10;
    // A late tick would go negative: blend 4 at 2100 ms gives 40 - 42, held at 0.
    const int progress = std::clamp(roundHalfEven(full - e / 50.0), 0, full);
    gauge("BlendProg", progress);
    // Avoids dividing by zero; with no fade the picture is hidden a few lines below in the same
    // tick.
    if (full == 0)
        setAlpha(255);
    else
        setAlpha(s.smooth ? 255 - fadeAlpha(e, s.blend) : roundHalfEven(progress * 255.0 / full));
    if (e < qint64(s.blend) * 500) {
        nextFrame(blendOut_, s);
        return;
    }
    blendOut_->stop();
    setAlpha(0);
    // The frame rate timer has run since PhotoTrigger, through all three phases of the fly-out.
    fps_->stop();
    cycleBusy_ = false;
    endCycle();
}

} // namespace velmora
