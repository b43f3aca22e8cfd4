// Keep up at a busy booth, on a simulated clock: photos dropped into the booth folder at a steady
// rate are taken in by the real booth intake and shown by the real phase timeline at the demo's
// timing (blend 4 s, booth still 5 s, flight 5 s, pause 5 s, an interlude every 30 s), with Keep
// up on and off. An interlude is a commercial of a fixed length; each cycle's picture costs a
// fixed preparation time on the show's thread. Prints per mode the photos shown and the backlog
// when the drops end, the longest wait from drop to landing until then, and, once the backlog is
// worked off, the longest wait of all and when the last photo landed. Minutes run in seconds.
// Usage: bench_keep_up [minutes=15] [per-hour=450] [commercial-seconds=14] [prepare-ms=400]

#include "live/BoothIntake.h"
#include "live/KeepUp.h"
#include "live/LiveSequence.h"
#include "live/PictureQueue.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

using namespace velmora;

namespace {

struct Options {
    int minutes = 15;
    int perHour = 450;
    int commercialSeconds = 14;
    int prepareMs = 400;
};

struct Result {
    int dropped = 0;
    int landed = 0;
    int shownInTime = 0;  // booth photos landed before the drops ended
    int backlogAtEnd = 0; // waiting then, as the show counts them
    qint64 longestInTime = 0;
    qint64 longestOverall = 0;
    qint64 lastLanding = 0;
    int lowestPercent = 100;
};

QByteArray Jpeg(int seed) {
    QImage img(64, 48, QImage::Format_RGB888);
    img.fill(QColor::fromHsv(seed * 37 % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 85);
    return bytes;
}

// A timer of the show or the intake and when it fires next on the simulated clock.
struct SimTimer {
    QTimer* timer;
    std::function<void()> fire;
    qint64 due = -1;
};

Result Run(const Options& o, bool keepUpOn) {
    QTemporaryDir dir;
    const QString booth = dir.filePath("Booth"), library = dir.filePath("Library");
    QDir().mkpath(booth);
    QDir().mkpath(library);
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        names << QStringLiteral("Tile_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(library + '/' + names.last());
        if (f.open(QIODevice::WriteOnly)) f.write(Jpeg(i));
    }

    qint64 now = 0;
    const auto clock = [&now] { return now; };
    PictureQueue queue;
    queue.refill(names);

    QTimer pollTimer, waitTimer; // switched by the intake, fired by the loop below
    pollTimer.setInterval(2000);
    waitTimer.setInterval(200);
    IntakeHooks ih;
    ih.pollTimer = [&](bool on) { on ? pollTimer.start() : pollTimer.stop(); };
    ih.waitTimer = [&](bool on) { on ? waitTimer.start() : waitTimer.stop(); };
    BoothIntake intake(queue, ih, clock);
    intake.settings().boothFolder = booth;
    intake.settings().libraryFolder = library;

    Result r;
    QHash<QString, qint64> dropped; // booth file name -> drop time
    QString landing;                // the booth photo of the cycle in progress
    qint64 commercialEnd = -1;
    std::unique_ptr<LiveSequence> seq;
    KeepUp keepUp;

    LiveHooks h;
    h.settings = [] {
        PhaseSettings s; // the demo's bars
        s.interlude = 60;
        return s;
    };
    h.prepare = [&](CycleKind) -> Prepared {
        now += o.prepareMs;
        const PictureQueue::Pick pick = queue.takeNext(PictureQueue::inFolder(library));
        if (!pick.found) return {};
        landing = pick.booth ? pick.fileName : QString();
        return {true, pick.booth};
    };
    h.flightStep = [](CycleKind, qint64 e, qint64 duration) { return e >= duration; };
    h.headIsBooth = [&] { return queue.headIsBooth(); };
    h.hasCommercials = [&] { return o.commercialSeconds > 0; };
    h.rearmIntake = [&] {
        intake.rearm();
        intake.poll();
    };
    h.showCommercial = [&] {
        seq->commercialStarting();
        intake.stopPolling();
        commercialEnd = now + qint64(o.commercialSeconds) * 1000;
    };
    keepUp.attach(
        h, [&] { return intake.boothWaiting() + queue.unshownBoothCount(); },
        [&] {
            return KeepUp::Options{keepUpOn, 40};
        },
        [&](int percent) { r.lowestPercent = std::min(r.lowestPercent, percent); });
    seq = std::make_unique<LiveSequence>(h, clock);
    QObject::connect(seq.get(), &LiveSequence::landed, [&] {
        if (landing.isEmpty()) return;
        const qint64 wait = now - dropped.value(landing, now);
        r.longestOverall = std::max(r.longestOverall, wait);
        r.lastLanding = now;
        ++r.landed;
        if (now <= qint64(o.minutes) * 60'000) {
            ++r.shownInTime;
            r.longestInTime = std::max(r.longestInTime, wait);
        }
        landing.clear();
    });

    std::vector<SimTimer> timers = {
        {seq->blendTimer(), [&] { seq->BlendTimerTimer(); }},
        {seq->showTimer(), [&] { seq->ShowTimerActive(); }},
        {seq->flyTimer(), [&] { seq->FlyCellIn(); }},
        {seq->sleepTimer(), [&] { seq->CheckSleepTime(); }},
        {seq->comTimer(), [&] { seq->ComTimerTimer(); }},
        {&pollTimer, [&] { intake.poll(); }},
        {&waitTimer, [&] { intake.tick(); }},
    };

    const qint64 dropEvery = 3'600'000 / std::max(1, o.perHour);
    const qint64 dropsEnd = qint64(o.minutes) * 60'000;
    const qint64 giveUp = dropsEnd * 20;
    qint64 nextDrop = 0;
    bool endCounted = false;

    intake.start();
    seq->restartInterlude();
    seq->setRunning(true);
    while (now < giveUp) {
        const bool draining = nextDrop >= dropsEnd;
        if (draining && !endCounted && now >= dropsEnd) {
            r.backlogAtEnd = intake.boothWaiting() + queue.unshownBoothCount();
            endCounted = true;
        }
        if (endCounted && r.landed == r.dropped) break;
        qint64 next = std::numeric_limits<qint64>::max();
        for (SimTimer& t : timers) {
            if (!t.timer->isActive())
                t.due = -1;
            else if (t.due < 0)
                t.due = now + t.timer->interval();
            if (t.due >= 0) next = std::min(next, t.due);
        }
        if (!draining) next = std::min(next, nextDrop);
        if (commercialEnd >= 0) next = std::min(next, commercialEnd);
        if (!endCounted) next = std::min(next, dropsEnd);
        now = std::max(now, next);

        if (!draining && now >= nextDrop) {
            const QString name = QStringLiteral("Guest_%1.jpg").arg(++r.dropped, 5, 10, QLatin1Char('0'));
            QFile f(booth + '/' + name);
            if (f.open(QIODevice::WriteOnly)) f.write(Jpeg(r.dropped));
            dropped.insert(name, now);
            nextDrop += dropEvery;
            continue;
        }
        if (commercialEnd >= 0 && now >= commercialEnd) {
            commercialEnd = -1;
            seq->commercialEnded();
            intake.start();
            continue;
        }
        for (SimTimer& t : timers)
            if (t.due >= 0 && t.due <= now && t.timer->isActive()) {
                t.due += t.timer->interval();
                t.fire();
                break; // the handler may have switched others
            }
    }
    if (!endCounted) r.backlogAtEnd = intake.boothWaiting() + queue.unshownBoothCount();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    if (argc > 1) o.minutes = std::max(1, std::atoi(argv[1]));
    if (argc > 2) o.perHour = std::max(1, std::atoi(argv[2]));
    if (argc > 3) o.commercialSeconds = std::max(0, std::atoi(argv[3]));
    if (argc > 4) o.prepareMs = std::max(0, std::atoi(argv[4]));
    std::printf("%d photos an hour for %d minutes, demo timing, commercial %d s, preparation %d ms\n",
                o.perHour, o.minutes, o.commercialSeconds, o.prepareMs);
    for (bool on : {false, true}) {
        const Result r = Run(o, on);
        std::printf("Keep up %-3s  dropped %3d  shown %3d  backlog at %d min %3d  longest wait %5.0f s  "
                    "(all shown after %5.0f s, longest wait of all %5.0f s)  lowest pace %d %%\n",
                    on ? "on" : "off", r.dropped, r.shownInTime, o.minutes, r.backlogAtEnd,
                    r.longestInTime / 1000.0, r.lastLanding / 1000.0, r.longestOverall / 1000.0,
                    r.lowestPercent);
    }
    return 0;
}
