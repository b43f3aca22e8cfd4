#pragma once
// The chain of timed phases of the live show: prepare, blend in, still show, flight, pause, and
// at the end of each pause the decision what comes next; the fly-out's own show and fade; the
// interlude countdown. Timers and the clock live here; the pictures, the layer and the controls
// are reached through hooks, so the timeline runs in a test without a window.

#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace velmora {

enum class CycleKind { FlyIn, FlyOut, Rebuild };

// Phase lengths as bar positions (half-seconds) and the frame rate.
struct PhaseSettings {
    int blend = 8;           // BlendBar
    int show = 10;           // ShowBar
    int booth = 10;          // BoothBar
    int fly = 10;            // FlyBar
    int sleep = 10;          // SleepBar
    int interlude = 1200;    // ComBar
    int frameBox = 15;       // FrameBox, 10..50
    bool smooth = false;     // SmoothMotion: blends and flights tick at the display's refresh
    double refreshRate = 60; // of the viewer's screen, Hz; 0 when unknown
};

struct Prepared {
    bool ok = false;    // false: nothing to show this cycle
    bool booth = false; // IsBoothPicture
};

struct LiveHooks {
    std::function<PhaseSettings()> settings;
    std::function<bool()> rebuilding;           // the mosaic shown is built up cycle by cycle
    std::function<Prepared(CycleKind)> prepare; // PhotoFlyIn, PhotoFlyOut, PhotoRebuild
    // One flight tick of the cycle in progress; true once it has landed (or, flying out, arrived).
    std::function<bool(CycleKind, qint64 elapsed, qint64 duration)> flightStep;
    std::function<void(int alpha)> layerAlpha; // FlyLayer master alpha
    std::function<void(const char* gauge, int value)> gauge;
    std::function<void(const QString&)> mode; // ModePanel
    std::function<void(int framesPerSecond)> fps;
    std::function<QString(int)> text;
    std::function<bool()> headIsBooth;    // the queue's head row carries the booth mark
    std::function<bool()> invertChecked;  // CBInvert
    std::function<bool()> hasCommercials; // MultiVideo has items
    std::function<bool()> nextReady;      // the next picture's background preparation is done
    std::function<void()> pauseTick;      // a pause tick: time to prepare the next picture
    std::function<void()> rearmIntake;
    std::function<void()> makeNewMosaic;
    std::function<void()> showCommercial; // empty: a due interlude builds a new mosaic
};

class LiveSequence : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back

    // A pause whose next picture is still being prepared waits at most this much longer.
    static constexpr qint64 MaxReadyWaitMs = 3000;

    explicit LiveSequence(LiveHooks hooks, Clock clock = {}, QObject* parent = nullptr);

    // The operator's toggle; starting triggers the first cycle.
    void setRunning(bool running);
    bool running() const { return running_; }
    // Either press of "Start Dynamics": the countdown (re)starts.
    void restartInterlude();
    // A new mosaic is about to be built during the show.
    void newMosaicStarting();
    // The new mosaic is shown: the countdown starts afresh and the next cycle begins.
    void AutoStartNewMosaic();
    // A new mosaic replaces the one the cycle in progress belongs to: that cycle ends without
    // landing (a pause goes on).
    void dropCycle();
    // "Reset dynamics": every phase timer off, no cycle busy, nothing due.
    void reset();
    // A commercial takes the screen at the end of a pause: no still show, no countdown, no cycle
    // until it hands back.
    void commercialStarting();
    // The commercial has ended: both clocks restart, nothing is due, and the next cycle begins
    // unless the show was stopped meanwhile.
    void commercialEnded();
    // The commercial gave way before anything was shown: the interlude goes on as without one.
    void commercialWithdrawn() { commercial_ = false; }
    bool inCommercial() const { return commercial_; }
    // Milliseconds since the phase in progress (or the commercial) began.
    qint64 phaseElapsed() const { return elapsed(); }
    void setInterludeDue() { interludeDue_ = true; }
    void clearInterludeDue() { interludeDue_ = false; }
    // Something took the pause's place (the cinema): the pause starts again from its beginning.
    void restartPause();
    // FrameBox, SmoothMotion or the viewer's screen changed.
    void SetFrameRate();
    // A frame reached the screen: "Speed" counts these, not ticks.
    void framePresented() { ++presented_; }
    // The animation's tick interval in milliseconds with smooth motion on.
    static double refreshInterval(const PhaseSettings& s);
    // CBInvert clicked.
    void SetReverse(bool reverse) { reverseFlying_ = reverse; }

    void PhotoTrigger();

    // Timer handlers, public so a test can step them with its own clock.
    void BlendTimerTimer();
    void ShowTimerActive();
    void FlyCellIn();
    void CheckSleepTime();
    void ComTimerTimer();
    void fpsTimerTimer();
    void FlyCellOut();
    void ShowTimerActiveOut();
    void BlendTimerTimerOut();

    bool cycleBusy() const { return cycleBusy_; }
    bool interludeDue() const { return interludeDue_; }
    bool reverseFlying() const { return reverseFlying_; }
    bool isBoothPicture() const { return booth_; }
    CycleKind currentKind() const { return kind_; }
    int frameCounter() const { return frameCounter_; }

    QTimer* blendTimer() const { return blend_; }
    QTimer* showTimer() const { return show_; }
    QTimer* flyTimer() const { return fly_; }
    QTimer* sleepTimer() const { return sleep_; }
    QTimer* comTimer() const { return com_; }
    QTimer* fpsTimer() const { return fps_; }
    QTimer* blendTimerOut() const { return blendOut_; }
    QTimer* showTimerOut() const { return showOut_; }
    QTimer* flyTimerOut() const { return flyOut_; }
    bool anyPhaseTimerActive() const;

signals:
    void landed();       // a picture reached its cell (or a fly-out faded)
    void pauseStarted(); // the pause after a cycle
    void frameTick();    // one animation tick (blend or flight)

private:
    qint64 elapsed() const { return clock_() - phaseStart_; }
    PhaseSettings settings() const { return hooks_.settings ? hooks_.settings() : PhaseSettings{}; }
    void gauge(const char* name, int value) const {
        if (hooks_.gauge) hooks_.gauge(name, value);
    }
    void setAlpha(int alpha);
    void endCycle(); // the last visible phase is over: pause, or the static mode
    void zeroGauges();
    QTimer* makeTimer(int interval, void (LiveSequence::*handler)());
    void startAnimation(QTimer* timer);
    void nextFrame(QTimer* timer, const PhaseSettings& s);
    void startSpeed();
    static int fadeAlpha(qint64 elapsed, int halfSeconds); // 0..255 of a fade in

    LiveHooks hooks_;
    Clock clock_;
    QTimer* blend_;
    QTimer* show_;
    QTimer* fly_;
    QTimer* sleep_;
    QTimer* com_;
    QTimer* fps_;
    QTimer* blendOut_;
    QTimer* showOut_;
    QTimer* flyOut_;

    qint64 phaseStart_ = 0;
    qint64 interludeStart_ = 0;
    bool interludeDue_ = false;
    bool cycleBusy_ = false;
    bool reverseFlying_ = false;
    bool running_ = false;
    bool commercial_ = false;
    bool booth_ = false;
    CycleKind kind_ = CycleKind::FlyIn;
    int frameCounter_ = 0;
    int presented_ = 0;
    int alpha_ = -1;
    // Smooth motion's frame deadlines: frame k is due at frameOrigin_ + k * framePeriod_.
    qint64 frameOrigin_ = 0;
    qint64 frameIndex_ = 0;
    double framePeriod_ = 0;
};

} // namespace velmora
