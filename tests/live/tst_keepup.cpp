#include "live/KeepUp.h"

#include <QTest>
#include <QTimer>
#include <memory>

using namespace velmora;

namespace {

// The rule after one cycle start per backlog.
QList<int> Percents(const QList<int>& backlogs, KeepUp::Options options, KeepUp* rule = nullptr) {
    KeepUp own;
    KeepUp& k = rule ? *rule : own;
    QList<int> out;
    for (int b : backlogs) {
        k.cycleStarting(b, options);
        out << k.percent();
    }
    return out;
}

// A show on a hand-driven clock, its hooks wrapped by the rule as the window wraps them; every
// picture flies in as a booth photo.
struct Show {
    qint64 now = 0;
    QList<int> backlogs; // photos waiting as each cycle starts; none after the last
    KeepUp keepUp;
    QList<qint64> cycleStarts;
    QList<int> changes;
    std::unique_ptr<LiveSequence> seq;

    Show() {
        LiveHooks h;
        h.settings = [] {
            PhaseSettings s;
            s.blend = s.show = s.booth = s.fly = s.sleep = 10;
            return s;
        };
        h.prepare = [this](CycleKind) {
            cycleStarts << now;
            return Prepared{true, true};
        };
        h.flightStep = [](CycleKind, qint64 e, qint64 duration) { return e >= duration; };
        keepUp.attach(
            h, [this] { return backlogs.value(cycleStarts.size() - 1); },
            [] {
                return KeepUp::Options{true, 40};
            },
            [this](int percent) { changes << percent; });
        seq = std::make_unique<LiveSequence>(h, [this] { return now; });
    }
    // Lengths in milliseconds of the cycle in progress and the n - 1 after it, each phase timer
    // that is on ticking every 100 ms.
    QList<qint64> cycles(int n) {
        const std::pair<QTimer*, void (LiveSequence::*)()> timers[] = {
            {seq->blendTimer(), &LiveSequence::BlendTimerTimer},
            {seq->showTimer(), &LiveSequence::ShowTimerActive},
            {seq->flyTimer(), &LiveSequence::FlyCellIn},
            {seq->sleepTimer(), &LiveSequence::CheckSleepTime}};
        const qsizetype first = cycleStarts.size() - 1;
        while (cycleStarts.size() < first + n + 1) {
            now += 100;
            QList<void (LiveSequence::*)()> due;
            for (auto [timer, handler] : timers)
                if (timer->isActive()) due << handler;
            for (auto handler : due)
                (seq.get()->*handler)();
        }
        QList<qint64> lengths;
        for (qsizetype i = first; i < first + n; ++i)
            lengths << cycleStarts[i + 1] - cycleStarts[i];
        return lengths;
    }
};

} // namespace

class TestKeepUp : public QObject {
    Q_OBJECT
private slots:
    void stepsWithTheBacklog_data() {
        QTest::addColumn<QList<int>>("backlogs");
        QTest::addColumn<int>("floor");
        QTest::addColumn<QList<int>>("percents");
        QTest::newRow("nobody waits") << QList<int>{0, 0, 0} << 40 << QList<int>{100, 100, 100};
        QTest::newRow("growing backlog stops at the floor")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 40 << QList<int>{90, 80, 70, 60, 50, 40, 40, 40};
        QTest::newRow("steady backlog goes on shrinking")
            << QList<int>{3, 3, 3} << 40 << QList<int>{90, 80, 70};
        QTest::newRow("shrinking backlog holds the pace")
            << QList<int>{1, 2, 3, 2, 1, 1} << 40 << QList<int>{90, 80, 70, 70, 70, 60};
        QTest::newRow("empty queue returns step by step")
            << QList<int>{2, 3, 4, 0, 0, 0, 0} << 40 << QList<int>{90, 80, 70, 80, 90, 100, 100};
        QTest::newRow("a photo in between is one step")
            << QList<int>{4, 5, 0, 1, 0} << 40 << QList<int>{90, 80, 90, 80, 90};
        QTest::newRow("floor off the steps")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 0} << 45 << QList<int>{90, 80, 70, 60, 50, 45, 45, 55};
        QTest::newRow("floor 100 never shrinks") << QList<int>{5, 6, 7} << 100 << QList<int>{100, 100, 100};
    }
    void stepsWithTheBacklog() {
        QFETCH(QList<int>, backlogs);
        QFETCH(int, floor);
        QFETCH(QList<int>, percents);
        QCOMPARE(Percents(backlogs, {true, floor}), percents);
    }

    // The operator's choices count from the next cycle, without a slow return.
    void optionsChangedDuringTheShow() {
        KeepUp k;
        QCOMPARE(Percents({1, 2, 3, 4, 5, 6}, {true, 40}, &k).last(), 40);
        QCOMPARE(Percents({7}, {true, 70}, &k), QList<int>{70});   // floor raised
        QCOMPARE(Percents({8}, {false, 70}, &k), QList<int>{100}); // switched off, photos still wait
        QCOMPARE(Percents({9, 10}, {true, 70}, &k), (QList<int>{90, 80}));
    }

    // The phase times shrink, the interlude and the frame rate do not, and rounding to the bars'
    // half-seconds never goes under the floor.
    void shrinksThePhaseTimesOnly_data() {
        QTest::addColumn<int>("cycles");
        QTest::addColumn<QList<int>>("expected"); // blend, show, booth, fly, sleep
        QTest::newRow("100 %") << 0 << QList<int>{8, 10, 10, 10, 3};
        QTest::newRow("70 %") << 3 << QList<int>{6, 7, 7, 7, 2};
        QTest::newRow("floor 40 %") << 9 << QList<int>{4, 4, 4, 4, 2};
    }
    void shrinksThePhaseTimesOnly() {
        QFETCH(int, cycles);
        QFETCH(QList<int>, expected);
        KeepUp k;
        for (int i = 1; i <= cycles; ++i)
            k.cycleStarting(i, {true, 40});
        PhaseSettings set;
        set.blend = 8;
        set.sleep = 3;
        set.interlude = 600;
        set.frameBox = 25;
        const PhaseSettings used = k.apply(set);
        QCOMPARE((QList<int>{used.blend, used.show, used.booth, used.fly, used.sleep}), expected);
        QCOMPARE(used.interlude, 600);
        QCOMPARE(used.frameBox, 25);
    }

    // Through the real timeline: each cycle with photos waiting is shorter than the last, and
    // once nobody waits the cycles grow back to the set length and stay there.
    void backlogShortensTheCycleAndAnEmptyQueueBringsItBack() {
        Show s;
        s.backlogs = {4, 4, 4, 0, 0, 0, 0};
        s.seq->setRunning(true);
        QCOMPARE(s.cycles(7), (QList<qint64>{18000, 16000, 14000, 16000, 18000, 20000, 20000}));
        QCOMPARE(s.changes, (QList<int>{90, 80, 70, 80, 90, 100})); // told once per change
    }
};

QTEST_GUILESS_MAIN(TestKeepUp)
#include "tst_keepup.moc"
