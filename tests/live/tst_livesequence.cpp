#include "live/LiveSequence.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace velmora;

namespace {

// A timeline on a hand-driven clock whose hooks record what it asked for.
struct Show {
    qint64 now = 1000;
    PhaseSettings settings;
    bool prepareOk = true;
    bool booth = false;
    bool headBooth = false;
    bool invert = false;
    bool commercials = false;
    bool ready = true;
    qint64 landAfter = 0; // the flight lands at its first tick at or after this
    QList<CycleKind> prepared;
    QList<qint64> flightTimes; // elapsed as each flight tick saw it
    QList<int> alphas;
    QList<int> speeds; // what "Speed" was told
    QMap<QString, int> gauges;
    QString mode;
    int newMosaics = 0, commercialsShown = 0, rearms = 0;
    std::unique_ptr<LiveSequence> seq;

    Show() {
        settings.blend = 2;
        settings.show = 2;
        settings.booth = 6;
        settings.fly = 4;
        settings.sleep = 2;
        LiveHooks h;
        h.settings = [this] { return settings; };
        h.prepare = [this](CycleKind k) {
            prepared << k;
            return Prepared{prepareOk, booth};
        };
        h.flightStep = [this](CycleKind, qint64 e, qint64) {
            flightTimes << e;
            return e >= landAfter;
        };
        h.layerAlpha = [this](int a) { alphas << a; };
        h.fps = [this](int frames) { speeds << frames; };
        h.gauge = [this](const char* g, int v) { gauges[QLatin1String(g)] = v; };
        h.mode = [this](const QString& s) { mode = s; };
        h.text = [](int n) { return QStringLiteral("text%1").arg(n); };
        h.headIsBooth = [this] { return headBooth; };
        h.invertChecked = [this] { return invert; };
        h.hasCommercials = [this] { return commercials; };
        h.nextReady = [this] { return ready; };
        h.rearmIntake = [this] { ++rearms; };
        h.makeNewMosaic = [this] { ++newMosaics; };
        seq = std::make_unique<LiveSequence>(h, [this] { return now; });
    }
    // One turn of the event loop: every phase timer that is on ticks once.
    void tickActive() {
        const std::pair<QTimer*, void (LiveSequence::*)()> timers[] = {
            {seq->blendTimer(), &LiveSequence::BlendTimerTimer},
            {seq->showTimer(), &LiveSequence::ShowTimerActive},
            {seq->flyTimer(), &LiveSequence::FlyCellIn},
            {seq->sleepTimer(), &LiveSequence::CheckSleepTime}};
        QList<void (LiveSequence::*)()> due;
        for (auto [timer, handler] : timers)
            if (timer->isActive()) due << handler;
        for (auto handler : due)
            (seq.get()->*handler)();
    }
    // Lets the timer run as the event loop would, each tick when its interval has passed, until
    // its phase ends; the intervals it waited.
    QList<int> runPhase(QTimer* timer, void (LiveSequence::*handler)()) {
        QList<int> waited;
        while (timer->isActive() && waited.size() < 10000) {
            waited << timer->interval();
            now += timer->interval();
            (seq.get()->*handler)();
        }
        return waited;
    }
    // Runs the cycle that was just triggered up to its pause.
    void throughFlight() {
        seq->BlendTimerTimer();
        now += settings.blend * 500;
        seq->BlendTimerTimer();
        now += (booth ? settings.booth : settings.show) * 500;
        seq->ShowTimerActive();
        now += settings.fly * 500;
        seq->FlyCellIn();
    }
};

} // namespace

class TestLiveSequence : public QObject {
    Q_OBJECT
private slots:
    void cycleRunsItsPhasesInOrder() {
        Show s;
        s.booth = true;
        s.seq->setRunning(true);
        QCOMPARE(s.prepared, QList<CycleKind>{CycleKind::FlyIn});
        QVERIFY(s.seq->cycleBusy());
        QVERIFY(s.seq->blendTimer()->isActive());
        QVERIFY(s.seq->fpsTimer()->isActive());

        s.now += 500; // half the blend: half opaque
        s.seq->BlendTimerTimer();
        QCOMPARE(s.alphas.last(), 128);
        QCOMPARE(s.gauges["BlendProg"], 10);
        s.now += 500;
        s.seq->BlendTimerTimer();
        QCOMPARE(s.alphas.last(), 255);
        QVERIFY(s.seq->showTimer()->isActive());
        QVERIFY(!s.seq->blendTimer()->isActive());
        QVERIFY(!s.seq->fpsTimer()->isActive());

        // A booth picture holds for BoothBar, not ShowBar.
        s.now += s.settings.show * 500;
        s.seq->ShowTimerActive();
        QVERIFY(s.seq->showTimer()->isActive());
        QCOMPARE(s.gauges["BoothProg"], 10);
        s.now += (s.settings.booth - s.settings.show) * 500;
        s.seq->ShowTimerActive();
        QVERIFY(s.seq->flyTimer()->isActive());
        QVERIFY(s.seq->fpsTimer()->isActive());

        s.landAfter = 1000;
        s.now += 600;
        s.seq->FlyCellIn();
        QVERIFY(s.seq->cycleBusy());
        QCOMPARE(s.gauges["FlyProg"], 6);
        s.now += 400;
        s.seq->FlyCellIn();
        QVERIFY(!s.seq->cycleBusy());
        QVERIFY(!s.seq->flyTimer()->isActive());
        QVERIFY(s.seq->sleepTimer()->isActive());
    }

    void landingWhileStoppedShowsTheStaticMode() {
        Show s;
        s.seq->setRunning(true);
        s.seq->setRunning(false); // stopped mid-cycle: the phases run on
        s.seq->PhotoTrigger();    // busy: no second cycle
        QCOMPARE(s.prepared.size(), 1);
        s.throughFlight();
        QVERIFY(!s.seq->cycleBusy());
        QVERIFY(!s.seq->anyPhaseTimerActive());
        QCOMPARE(s.mode, QStringLiteral("text119"));
        QCOMPARE(s.gauges["FlyProg"], 0);
    }

    void startInAPauseEndsThePause() {
        Show s;
        s.seq->setRunning(true);
        s.throughFlight();
        QVERIFY(s.seq->sleepTimer()->isActive());
        s.landAfter = 100'000; // the next flight never lands here
        s.now += 300;
        s.seq->setRunning(false);
        s.now += 200;
        s.seq->setRunning(true); // both in the pause
        QCOMPARE(s.prepared.size(), 2);
        QVERIFY(!s.seq->sleepTimer()->isActive());
        QCOMPARE(s.gauges["SleepProg"], 0);

        // Through the old pause's end and well into the new flight: the blend only grows and the
        // flight's clock never goes back.
        const int blendStart = int(s.alphas.size());
        for (int i = 0; i < 60; ++i) {
            s.now += 100;
            s.tickActive();
        }
        QVERIFY(s.seq->flyTimer()->isActive());
        QCOMPARE(s.prepared.size(), 2);
        QCOMPARE(s.rearms, 0);
        const QList<int> blend = s.alphas.mid(blendStart);
        QVERIFY(std::is_sorted(blend.begin(), blend.end()));
        QCOMPARE(blend.last(), 255);
        QVERIFY(s.flightTimes.size() > 10);
        QVERIFY(std::is_sorted(s.flightTimes.begin() + 1, s.flightTimes.end()));
        QCOMPARE(s.flightTimes.last(), 4000); // 6 s since the start, less 1 s of blend and 1 s of show
    }

    void newMosaicDropsTheCycleInTheAir() {
        Show s;
        s.landAfter = 100'000;
        s.seq->setRunning(true);
        s.throughFlight();
        s.seq->setRunning(false); // stopped with the tile in the air
        QVERIFY(s.seq->flyTimer()->isActive());
        QSignalSpy landed(s.seq.get(), &LiveSequence::landed);
        s.seq->dropCycle();
        QVERIFY(!s.seq->cycleBusy());
        QVERIFY(!s.seq->anyPhaseTimerActive());
        QVERIFY(!s.seq->fpsTimer()->isActive());
        QCOMPARE(s.alphas.last(), 0);
        QCOMPARE(s.gauges["FlyProg"], 0);
        QCOMPARE(landed.count(), 0);
        // The next start begins a cycle of its own.
        s.seq->setRunning(true);
        QCOMPARE(s.prepared.size(), 2);
        QVERIFY(s.seq->blendTimer()->isActive());
    }

    void blendOfZeroIsOpaqueAtOnce() {
        Show s;
        s.settings.blend = 0;
        s.seq->setRunning(true);
        s.seq->BlendTimerTimer();
        QCOMPARE(s.alphas.last(), 255);
        QVERIFY(s.seq->showTimer()->isActive());
    }

    void pauseEndDecides_data() {
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("commercials");
        QTest::addColumn<bool>("headBooth");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<int>("cycles"); // cycles prepared after the pause
        QTest::addColumn<int>("newMosaics");
        QTest::addColumn<bool>("reverse");
        QTest::newRow("next cycle") << false << false << false << false << 1 << 0 << false;
        QTest::newRow("next cycle flies out") << false << false << false << true << 1 << 0 << true;
        QTest::newRow("booth picture forces a fly-in") << false << false << true << true << 1 << 0 << false;
        QTest::newRow("due, no commercial: new mosaic") << true << false << false << false << 0 << 1 << false;
        QTest::newRow("due with commercials, none shown yet: new mosaic")
            << true << true << false << false << 0 << 1 << false;
    }
    void pauseEndDecides() {
        QFETCH(bool, due);
        QFETCH(bool, commercials);
        QFETCH(bool, headBooth);
        QFETCH(bool, invert);
        Show s;
        s.seq->setRunning(true);
        s.throughFlight();
        QVERIFY(s.seq->sleepTimer()->isActive());
        if (due) s.seq->setInterludeDue();
        s.commercials = commercials;
        s.headBooth = headBooth;
        s.invert = invert;

        s.now += s.settings.sleep * 500 - 1;
        s.seq->CheckSleepTime();
        QVERIFY(s.seq->sleepTimer()->isActive());
        QCOMPARE(s.rearms, 0);
        s.now += 1;
        s.seq->CheckSleepTime();
        QVERIFY(!s.seq->sleepTimer()->isActive());
        QCOMPARE(s.rearms, 1);
        QFETCH(int, cycles);
        QFETCH(int, newMosaics);
        QFETCH(bool, reverse);
        QCOMPARE(s.prepared.size(), 1 + cycles);
        QCOMPARE(s.newMosaics, newMosaics);
        QCOMPARE(s.seq->reverseFlying(), reverse);
        if (cycles) QCOMPARE(s.prepared.last(), reverse ? CycleKind::FlyOut : CycleKind::FlyIn);
        QCOMPARE(s.gauges["SleepProg"], 0);
    }

    void pauseWaitsBrieflyForTheNextPicture() {
        Show s;
        s.seq->setRunning(true);
        s.throughFlight();
        s.ready = false;
        s.now += s.settings.sleep * 500;
        s.seq->CheckSleepTime();
        QVERIFY(s.seq->sleepTimer()->isActive());
        s.now += LiveSequence::MaxReadyWaitMs; // never ready: the show goes on all the same
        s.seq->CheckSleepTime();
        QCOMPARE(s.prepared.size(), 2);
    }

    void unpreparedCycleEndsAndTheShowGoesOn() {
        Show s;
        s.prepareOk = false;
        s.seq->setRunning(true);
        QVERIFY(!s.seq->cycleBusy());
        QVERIFY(!s.seq->blendTimer()->isActive());
        QVERIFY(s.seq->sleepTimer()->isActive());
        s.prepareOk = true;
        s.now += s.settings.sleep * 500;
        s.seq->CheckSleepTime();
        QVERIFY(s.seq->cycleBusy());
        QVERIFY(s.seq->blendTimer()->isActive());
    }

    void interludeFallsDueAndNewMosaicRestarts() {
        Show s;
        s.settings.interlude = 60;
        s.seq->restartInterlude();
        QVERIFY(s.seq->comTimer()->isActive());
        s.now += 29'999;
        s.seq->ComTimerTimer();
        QVERIFY(!s.seq->interludeDue());
        s.now += 1;
        s.seq->ComTimerTimer();
        QVERIFY(s.seq->interludeDue());
        QCOMPARE(s.gauges["ComProg"], 300);

        s.seq->newMosaicStarting();
        QVERIFY(!s.seq->comTimer()->isActive());
        s.seq->AutoStartNewMosaic();
        QVERIFY(!s.seq->interludeDue());
        QVERIFY(s.seq->comTimer()->isActive());
        QCOMPARE(s.prepared.size(), 1);
    }

    void flyOutShowsThenFades() {
        Show s;
        s.invert = true;
        s.seq->SetReverse(true);
        s.seq->setRunning(true);
        QCOMPARE(s.prepared.last(), CycleKind::FlyOut);
        QVERIFY(s.seq->flyTimerOut()->isActive());
        s.now += s.settings.fly * 500;
        s.seq->FlyCellOut();
        QVERIFY(s.seq->showTimerOut()->isActive());
        s.now += s.settings.show * 500;
        s.seq->ShowTimerActiveOut();
        QVERIFY(s.seq->blendTimerOut()->isActive());
        s.now += 500;
        s.seq->BlendTimerTimerOut();
        QCOMPARE(s.alphas.last(), 128);
        s.now += 500;
        s.seq->BlendTimerTimerOut();
        QCOMPARE(s.alphas.last(), 0);
        QVERIFY(!s.seq->cycleBusy());
        QVERIFY(s.seq->sleepTimer()->isActive());

        // With no fade time the picture is gone at the first fade tick.
        Show z;
        z.settings.blend = 0;
        z.seq->SetReverse(true);
        z.seq->setRunning(true);
        z.seq->FlyCellOut();
        z.seq->ShowTimerActiveOut();
        z.now += z.settings.show * 500;
        z.seq->ShowTimerActiveOut();
        z.seq->BlendTimerTimerOut();
        QCOMPARE(z.alphas.last(), 0);
        QVERIFY(!z.seq->cycleBusy());
    }

    void resetStopsEverything() {
        Show s;
        s.seq->restartInterlude();
        s.seq->setRunning(true);
        s.seq->setInterludeDue();
        s.seq->reset();
        QVERIFY(!s.seq->anyPhaseTimerActive());
        QVERIFY(!s.seq->comTimer()->isActive());
        QVERIFY(!s.seq->fpsTimer()->isActive());
        QVERIFY(!s.seq->cycleBusy());
        QVERIFY(!s.seq->interludeDue());
        QCOMPARE(s.alphas.last(), 0);
        s.seq->setRunning(true); // a new start is not blocked by the old cycle
        QCOMPARE(s.prepared.size(), 2);
    }

    void commercialHandsBackOnce() {
        Show s;
        s.seq->restartInterlude();
        s.seq->setRunning(true);
        s.throughFlight();
        s.seq->setInterludeDue();
        s.now += s.settings.sleep * 500;
        s.seq->CheckSleepTime();
        s.seq->commercialStarting(); // what the pause's end hands to the commercial
        QVERIFY(!s.seq->comTimer()->isActive());
        QVERIFY(!s.seq->anyPhaseTimerActive());
        s.now += 700;
        QCOMPARE(s.seq->phaseElapsed(), 700); // the display time counts from the pause's end

        // Neither a start nor a restart of the countdown runs anything under the commercial.
        s.seq->setRunning(false);
        s.seq->setRunning(true);
        s.seq->restartInterlude();
        QCOMPARE(s.prepared.size(), 1);
        QVERIFY(!s.seq->comTimer()->isActive());

        s.now += 9000;
        s.seq->commercialEnded();
        QCOMPARE(s.prepared.size(), 2);
        QVERIFY(s.seq->blendTimer()->isActive());
        QVERIFY(s.seq->comTimer()->isActive());
        QVERIFY(!s.seq->interludeDue());
        QVERIFY(!s.seq->inCommercial());
        s.seq->ComTimerTimer();
        QCOMPARE(s.gauges.value("ComProg"), 0); // the interlude counts from the hand-back
        s.seq->commercialEnded();               // a second end hands back nothing
        QCOMPARE(s.prepared.size(), 2);
    }

    void commercialEndingAfterAStopStartsNoCycle() {
        Show s;
        s.seq->restartInterlude();
        s.seq->setRunning(true);
        s.throughFlight();
        s.seq->setInterludeDue();
        s.now += s.settings.sleep * 500;
        s.seq->CheckSleepTime();
        s.seq->commercialStarting();
        s.seq->setRunning(false); // "Stop Dynamics" while the commercial is on screen
        s.seq->commercialEnded();
        QCOMPARE(s.prepared.size(), 1);
        QVERIFY(!s.seq->cycleBusy());
        QVERIFY(!s.seq->anyPhaseTimerActive());
        QVERIFY(!s.seq->inCommercial());
        s.seq->setRunning(true); // a new start runs its cycle at once
        QCOMPARE(s.prepared.size(), 2);
    }

    void frameRateSetsTheAnimationTicks_data() {
        QTest::addColumn<int>("frameBox");
        QTest::addColumn<int>("fly");
        QTest::addColumn<int>("blend");
        QTest::newRow("25") << 25 << 40 << 20;
        QTest::newRow("15") << 15 << 67 << 33;
        QTest::newRow("50") << 50 << 20 << 10;
    }
    void frameRateSetsTheAnimationTicks() {
        QFETCH(int, frameBox);
        Show s;
        s.settings.frameBox = frameBox;
        s.seq->SetFrameRate();
        QTEST(s.seq->flyTimer()->interval(), "fly");
        QTEST(s.seq->flyTimerOut()->interval(), "fly");
        QTEST(s.seq->blendTimer()->interval(), "blend");
        QTEST(s.seq->blendTimerOut()->interval(), "blend");
    }

    // Whole-millisecond timers at a display's refresh: the intervals alternate so a second holds
    // exactly the screen's frames, whatever FrameBox says.
    void smoothMotionTicksAtTheRefresh_data() {
        QTest::addColumn<double>("refresh");
        QTest::addColumn<int>("frames"); // in one second
        QTest::newRow("60 Hz") << 60.0 << 60;
        QTest::newRow("120 Hz") << 120.0 << 120;
        QTest::newRow("75 Hz") << 75.0 << 75;
        QTest::newRow("unknown: 60 Hz") << 0.0 << 60;
    }
    void smoothMotionTicksAtTheRefresh() {
        QFETCH(double, refresh);
        QFETCH(int, frames);
        Show s;
        s.settings.frameBox = 10;
        s.settings.smooth = true;
        s.settings.refreshRate = refresh;
        s.settings.blend = 4;
        s.seq->SetFrameRate();
        s.seq->PhotoTrigger();
        const qint64 start = s.now;
        const int shortest = 1000 / frames;
        for (int i = 1; i <= frames; ++i) {
            const int interval = s.seq->blendTimer()->interval();
            QVERIFY2(interval == shortest || interval == shortest + 1, qPrintable(QString::number(interval)));
            const int alpha = s.alphas.isEmpty() ? -1 : s.alphas.last();
            s.now += interval;
            s.seq->BlendTimerTimer();
            QCOMPARE(s.now - start, std::llround(i * 1000.0 / frames));
            QVERIFY2(s.alphas.last() > alpha,
                     qPrintable(QString::number(i))); // every frame shows a step of the fade
        }
        // A tick held up by the window thread waits for the next frame due, not a whole interval.
        s.now += shortest + shortest / 2;
        s.seq->BlendTimerTimer();
        const qint64 due = s.now + s.seq->blendTimer()->interval() - start;
        QVERIFY(s.seq->blendTimer()->interval() < shortest);
        QCOMPARE(due, std::llround(std::llround(due * frames / 1000.0) * 1000.0 / frames));
        // The phase clock keeps its own beat.
        QCOMPARE(s.seq->showTimer()->interval(), 200);
        QCOMPARE(s.seq->sleepTimer()->interval(), 200);
    }

    // The flight is handed the same elapsed time and duration either way: smooth motion only
    // samples the same path more often, and lands at the same moment.
    void smoothFlightKeepsPathAndDuration() {
        QList<qint64> flights[2];
        for (const bool smooth : {false, true}) {
            Show s;
            s.settings.frameBox = 20; // 50 ms: every third frame at 60 Hz
            s.settings.smooth = smooth;
            s.settings.refreshRate = 60;
            s.landAfter = s.settings.fly * 500;
            s.seq->SetFrameRate();
            s.seq->PhotoTrigger();
            s.runPhase(s.seq->blendTimer(), &LiveSequence::BlendTimerTimer);
            s.now += s.settings.show * 500;
            s.seq->ShowTimerActive();
            QVERIFY(s.seq->flyTimer()->isActive());
            s.runPhase(s.seq->flyTimer(), &LiveSequence::FlyCellIn);
            QVERIFY(!s.seq->cycleBusy());
            flights[smooth] = s.flightTimes;
        }
        const QList<qint64>&stepped = flights[0], &smooth = flights[1];
        QCOMPARE(stepped.size(), 40);
        QCOMPARE(smooth.size(), 120);
        QCOMPARE(smooth.last(), stepped.last());
        for (qint64 e : stepped)
            QVERIFY2(smooth.contains(e), qPrintable(QString::number(e)));
    }

    // "Speed" is the rate of frames that reached the screen in the last second of motion; frames
    // painted while nothing moved are not counted, nor are ticks.
    void speedCountsPresentedFrames() {
        Show s;
        s.seq->PhotoTrigger();
        for (int i = 0; i < 3; ++i)
            s.seq->framePresented();
        s.seq->BlendTimerTimer();
        s.seq->fpsTimerTimer();
        s.seq->fpsTimerTimer();
        QCOMPARE(s.speeds, (QList<int>{3, 0}));

        s.now += s.settings.blend * 500;
        s.seq->BlendTimerTimer();
        s.seq->framePresented(); // the still show: a landing elsewhere, a gauge
        s.now += s.settings.show * 500;
        s.seq->ShowTimerActive();
        s.seq->framePresented();
        s.seq->framePresented();
        s.seq->fpsTimerTimer();
        QCOMPARE(s.speeds.last(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLiveSequence)
#include "tst_livesequence.moc"
