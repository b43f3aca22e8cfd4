/*
 * Checks how refused guest uploads are collapsed, announced and put into words. Refusals are
 * reported into a log, which signals its owner once, and the owner takes the collected events and
 * turns each into a line of text. The tests about repeats drive the log with a clock of their own,
 * so a quiet minute passes without waiting. The last two tests read the shipped language files
 * below the folder named by VELMORA_SOURCE_DIR.
 */
#include "config/LanguageFile.h"
#include "guests/GuestEventLog.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace velmora;

namespace {

const QHostAddress Phone(QStringLiteral("192.168.1.20"));
const QHostAddress Other(QStringLiteral("192.168.1.21"));

} // namespace

class TestGuestEventLog : public QObject {
    Q_OBJECT
    qint64 now_ = 1000;

private slots:
    // Qt Test runs this before each test function and data row, so time moved on by one test does
    // not leak into the next.
    void init() { now_ = 1000; }

    // A flood from one address is one line at once and one count a minute later; another address
    // or another reason is its own line.
    void repeatsAreCollapsed() {
        // The lambda reads now_ at each call, so raising the member moves the log's time at once.
        GuestEventLog log(nullptr, [this] { return now_; });
        for (int i = 0; i < 200; ++i)
            log.report(GuestRefusal::AddressLimit, Phone);
        log.report(GuestRefusal::AddressLimit, Other);
        log.report(GuestRefusal::TooOften, Phone);
        QList<GuestEvent> events = log.take();
        // Events come in the order in which they were first reported: the flood, the other
        // address, then the other reason.
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].client, QStringLiteral("192.168.1.20"));
        QCOMPARE(events[0].count, 1);
        QCOMPARE(int(events[1].reason), int(GuestRefusal::AddressLimit));
        QCOMPARE(events[1].client, QStringLiteral("192.168.1.21"));
        QCOMPARE(int(events[2].reason), int(GuestRefusal::TooOften));

        // One millisecond short of QuietMs nothing is told; at exactly QuietMs the held-back count
        // is due.
        now_ += GuestEventLog::QuietMs - 1;
        QVERIFY(log.take().isEmpty());
        now_ += 1;
        events = log.take();
        QCOMPARE(events.size(), 1);
        // 200 reports less the one told at once. The other two lines had no repeats, so they bring
        // no follow-up.
        QCOMPARE(events[0].count, 199);
        QCOMPARE(events[0].client, QStringLiteral("192.168.1.20"));

        // Quiet for a minute: the next one is told at once again.
        now_ += GuestEventLog::QuietMs;
        QVERIFY(log.take().isEmpty());
        log.report(GuestRefusal::AddressLimit, Phone);
        events = log.take();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].count, 1);
    }

    // A full server is told once a minute, however many addresses knock.
    void fullServerIsOneLineWhoeverKnocks() {
        GuestEventLog log(nullptr, [this] { return now_; });
        for (quint32 i = 0; i < 200; ++i)
            log.report(GuestRefusal::ConnectionLimit, QHostAddress(0x0a000001 + i));
        QList<GuestEvent> events = log.take();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].client, QStringLiteral("10.0.0.1"));
        now_ += GuestEventLog::QuietMs;
        events = log.take();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].count, 199);
        QCOMPARE(events[0].client, QStringLiteral("10.0.0.200"));
    }

    // The owner hears once, on its own thread, however many threads report.
    void reportsFromOtherThreadsAnnounceOnce() {
        GuestEventLog log;
        QSignalSpy waiting(&log, &GuestEventLog::eventsWaiting);
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([&log, t] {
                // With 50 addresses per thread and steps of 100 between threads no address occurs
                // twice, so none of the 4 x 50 reports may be collapsed.
                for (int i = 0; i < 50; ++i)
                    log.report(GuestRefusal::CutShort, QHostAddress(quint32(0x0a000000 + t * 100 + i)));
            });
        for (QThread* t : threads)
            t->start();
        // The threads use the log by reference and a running QThread must not be deleted, so each
        // is waited for first.
        for (QThread* t : threads) {
            t->wait();
            delete t;
        }
        // The reporting threads have ended, and wait() counts only signals that arrive while it
        // runs. The announcement must therefore come through this thread's event loop.
        QVERIFY(waiting.wait(10000));
        // Gives a second announcement still in the queue the chance to show up before the count is
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(waiting.count(), 1);
        QCOMPARE(log.take().size(), 200);
    }

    void text_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QString() << 1 << "Guest upload refused, not a picture: 10.0.0.7";
        QTest::newRow("named") << "Ann" << 1 << "Guest upload refused, not a picture: 10.0.0.7 (name: Ann)";
        QTest::newRow("counted")
            << QString() << 12
            << "Guest upload refused, not a picture: 10.0.0.7 (12 times in the last minute)";
        // Escape, line break and right-to-left override are written out as visible codes, so a
        // name can neither start a new line nor reorder one. The markup stays as it is, since the
        // line is plain text.
        QTest::newRow("control characters")
            << QStringLiteral("<b>x</b>\x1b[2J\nFAKE LINE\u202egpj.exe") << 1
            << QStringLiteral("Guest upload refused, not a picture: 10.0.0.7 (name: <b>x</b>\\x1b[2J\\nFAKE "
                              "LINE\\u202egpj.exe)");
        QTest::newRow("place markers stay")
            << "%1 %2" << 1 << "Guest upload refused, not a picture: 10.0.0.7 (name: %1 %2)";
    }
    void text() {
        QFETCH(QString, detail);
        QFETCH(int, count);
        QFETCH(QString, expected);
        const GuestEvent event{GuestRefusal::NotAPicture, QStringLiteral("10.0.0.7"), detail, count};
        QCOMPARE(GuestEventText(InterfaceTexts{}, event), expected);
    }

    // The desk's lines: in the operator's language, with values that hold place markers of their own
    // left as they are.
    void noteText() {
        const QString folder = QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) + "/data/Languages";
        const GuestNote note{"GuestReceived",
                             "Guest photo %1 received from %2, %3 bytes, name \"%4\"",
                             {"%2", "10.0.0.7", "12", "%1 %3"}};
        QCOMPARE(GuestNoteText(nullptr, note),
                 QStringLiteral("Guest photo %2 received from 10.0.0.7, 12 bytes, name \"%1 %3\""));
        const InterfaceTexts german = ReadLanguageFile(folder + "/Deutsch.lan").value();
        QCOMPARE(GuestNoteText(&german, note),
                 QStringLiteral("Gästefoto %2 empfangen von 10.0.0.7, 12 Bytes, Name \"%1 %3\""));
        // A percent sign without a number, and a marker for which there is no value, stay in the
        // text.
        QCOMPARE(GuestNoteText(nullptr, {"x", "100% sure, %9 unused", {"a"}}),
                 QStringLiteral("100% sure, %9 unused"));
    }

    // Every reason has its words in every shipped language.
    void shippedLanguagesNameEveryReason() {
        const QString folder = QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) + "/data/Languages";
        const InterfaceTexts english = ReadLanguageFile(folder + "/English.lan").value();
        const InterfaceTexts german = ReadLanguageFile(folder + "/Deutsch.lan").value();
        // Relies on NotStored being the last reason; one added after it would go untested.
        for (int r = 0; r <= int(GuestRefusal::NotStored); ++r) {
            const GuestEvent event{GuestRefusal(r), QStringLiteral("10.0.0.7"), QStringLiteral("Ann"), 3};
            const QString en = GuestEventText(english, event), de = GuestEventText(german, event);
            // The English file must match the built-in wording, which empty texts fall back to.
            QCOMPARE(en, GuestEventText(InterfaceTexts{}, event));
            // A reason lacking in the German file would show up as English text here.
            QVERIFY2(de != en, qPrintable(de));
            QVERIFY(de.contains("10.0.0.7") && de.contains("Ann") && de.contains('3'));
        }
    }
};

// The signal test needs an application object for its event loop, but no display.
QTEST_GUILESS_MAIN(TestGuestEventLog)
#include "tst_guesteventlog.moc"
