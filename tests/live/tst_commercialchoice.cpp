/*
 * Checks how the next checked item is picked from a list and how a list item becomes a transition
 * effect number. NextInBox moves the index it is given in place, so the rows compare both its
 * result and the new index. EffectForItem and ChooseTransitionEffects take their random source as
 * a callback, which lets the tests force the extremes, count the draws or replay a fixed sequence.
 */
#include "live/CommercialChoice.h"

#include <QSet>
#include <QTest>

using namespace velmora;

namespace {

QList<bool> Checks(const char* marks) {
    QList<bool> out;
    for (const char* c = marks; *c; ++c)
        out << (*c == 'x');
    return out;
}

} // namespace

class TestCommercialChoice : public QObject {
    Q_OBJECT
private slots:
    void nextInBox_data() {
        QTest::addColumn<QString>("checks"); // x checked, . unchecked
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("found");
        QTest::newRow("next one checked") << "xxxx" << 1 << 2 << true;
        QTest::newRow("skips unchecked") << "x..x" << 0 << 3 << true;
        QTest::newRow("wraps at the end") << "x.x." << 2 << 0 << true;
        QTest::newRow("wraps past unchecked start") << ".x.." << 2 << 1 << true;
        // The search tries 3, 0 and 1 before it comes back to 2, so a lone checked item is found
        // again.
        QTest::newRow("one checked: itself again") << "..x." << 2 << 2 << true;
        // With nothing checked the index still moves, to count - 1 = 3; only the false result
        // tells this from a hit.
        QTest::newRow("none checked: last item") << "...." << 1 << 3 << false;
        QTest::newRow("none checked from the last") << "...." << 3 << 3 << false;
        QTest::newRow("unchecked current is left") << "x.x." << 1 << 2 << true;
        QTest::newRow("one item") << "x" << 0 << 0 << true;
        QTest::newRow("start before the list") << ".x" << -1 << 1 << true;
    }
    void nextInBox() {
        QFETCH(QString, checks);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, found);
        // The temporary byte array lives until the end of this statement, long enough for Checks
        // to read it; a pointer kept for later would dangle.
        const QList<bool> c = Checks(checks.toLatin1().constData());
        int k = from;
        QCOMPARE(NextInBox(k, int(c.size()), c), found);
        QCOMPARE(k, to);
    }

    void emptyListFindsNothing() {
        int k = -1;
        QVERIFY(!NextInBox(k, 0, {}));
    }

    void fixedItemsAndNone_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("effect");
        QTest::newRow("None") << 0 << 0;
        QTest::newRow("Cross Fade") << 2 << 1;
        QTest::newRow("Diagonal Sweep Counter-Clockwise") << 139 << 138;
        QTest::newRow("3D Cube Rotate from Bottom") << 241 << 240;
    }
    void fixedItemsAndNone() {
        QFETCH(int, item);
        QFETCH(int, effect);
        int draws = 0;
        QCOMPARE(EffectForItem(item, [&](int) { return ++draws, 0; }), effect);
        QCOMPARE(draws, 0);
    }

    void randomDrawsEverySlotAfresh() {
        // The extremes of the draw stay inside 1..240.
        QCOMPARE(EffectForItem(1, [](int) { return 0; }), 1);
        QCOMPARE(EffectForItem(1, [](int n) { return n - 1; }), 240);

        uint32_t seed = 7;
        auto random = [&seed](int n) {
            // Unsigned overflow wraps, and the next line scales the state to 0..n-1: seed 7
            // becomes 943430692, which gives 52 for n = 240.
            seed = seed * 134775813u + 1u;
            return int((uint64_t(seed) * uint32_t(n)) >> 32);
        };
        const int items[4] = {1, 1, 1, 5};
        QSet<int> seen;
        for (int commercial = 0; commercial < 200; ++commercial) {
            const TransitionEffects e = ChooseTransitionEffects(items, random);
            for (int effect : {e.pictureIn, e.pictureOut, e.videoIn}) {
                QVERIFY(effect >= 1 && effect <= 240);
                seen << effect;
            }
            QCOMPARE(e.videoOut, 4);
        }
        // The fixed seed makes this count the same on each run: 200 rounds with three random slots
        // give 600 draws.
        QVERIFY(seen.size() > 150); // a new draw each time, not one effect kept
    }
};

QTEST_GUILESS_MAIN(TestCommercialChoice)
#include "tst_commercialchoice.moc"
