/*
 * Checks the text TimerFormat gives for a number of seconds, with rows placed where the unit, the
 * precision or the rounding changes.
 */
#include "ui/TimerFormat.h"

#include <QTest>

using velmora::TimerFormat;

class TimerFormatTest : public QObject {
    Q_OBJECT
private slots:
    void format_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("4 s") << 4.0 << "4.0 sec";
        QTest::newRow("0.5 s") << 0.5 << "0.5 sec";
        QTest::newRow("0 s") << 0.0 << "0.0 sec";
        QTest::newRow("9.5 s") << 9.5 << "9.5 sec";
        QTest::newRow("10 s, first whole") << 10.0 << "10 sec";
        QTest::newRow("12.5 s, half to even") << 12.5 << "12 sec";
        QTest::newRow("13.5 s, half to even") << 13.5 << "14 sec";
        QTest::newRow("60 s") << 60.0 << "60 sec";
        // Both 60 and 60.5 round to 60, yet only the latter reads as a minute, so the unit follows
        // the unrounded value.
        QTest::newRow("60.5 s rounds to a whole minute") << 60.5 << "1 min";
        QTest::newRow("61.5 s") << 61.5 << "1:02 min";
        QTest::newRow("90 s") << 90.0 << "1:30 min";
        // Rounding to 120 comes before the split into minutes and seconds; otherwise this could
        // read "1:60 min".
        QTest::newRow("119.5 s rounds up to 2 min") << 119.5 << "2 min";
        QTest::newRow("600 s") << 600.0 << "10 min";
        // Minutes run on past 59, with no hours.
        QTest::newRow("7205 s") << 7205.0 << "120:05 min";
    }
    void format() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(TimerFormat(seconds), text);
    }
};

QTEST_GUILESS_MAIN(TimerFormatTest)
#include "tst_timerformat.moc"
