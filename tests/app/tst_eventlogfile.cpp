/*
 * Checks that the event log's file on disk holds the same lines as the log's grid: in ordinary
 * runs, over midnight, with an unusable folder and after a SIGKILL. The tests hang an EventLogFile
 * on an EventLog with a folder and a start time, append lines with explicit times and compare the
 * day's file with the expected text. The kill test starts this same program a second time as a
 * child, so main chooses between the child's work and the tests. Child and test meet in the log
 * folder and in one line on stdout.
 */
#include "ui/EventLog.h"
#include "ui/EventLogFile.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>

using namespace velmora;

namespace {

const QString NotKept = QStringLiteral("Log not kept");
const char* ChildFlag = "--append-then-wait";

QString readAll(const QString& path) {
    // Opened without the Text flag, so a stray carriage return in the file would show up as a
    // difference. A file that cannot be opened reads as empty.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The lines of the grid as the file keeps them.
QString gridLines(const EventLog& log) {
    return QString::fromUtf8(log.csv()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The start of a run as the window writes it: two loads, the headers, the start lines.
void startRun(EventLog& log, const QDateTime& at) {
    // These two lines do not stay: the file expected in fileHoldsTheGridLines begins with the date
    // line.
    log.append(QStringLiteral("Loading"), at);
    log.append(QStringLiteral("Loading /a.png"), at);
    log.setHeaders(QStringLiteral(" Time"), QStringLiteral(" Event"));
    log.writeStartLines(QStringLiteral("Velmora started"), at);
}

// Run as a child: keeps a log in folder, appends count lines, says so and waits to be killed.
int appendThenWait(const QString& folder, int count) {
    // One moment serves the whole child, so its lines stay in one day's file even when midnight
    // passes meanwhile.
    const QDateTime at = QDateTime::currentDateTime();
    EventLog log;
    startRun(log, at);
    EventLogFile file(&log, folder, at, NotKept);
    for (int i = 1; i <= count; ++i)
        log.append(QStringLiteral("Booth picture: IMG_%1.jpg").arg(i), at);
    // Base64 packs the grid, line ends included, into a single line that the parent can fetch with
    // one readLine.
    std::printf("%s\n", qPrintable(QString::fromUtf8(log.csv().toBase64())));
    // Stdout into a pipe is block buffered; without the flush the text could sit here through the
    // sleep while the parent waits for it.
    std::fflush(stdout);
    // Keeps log and file alive, so no destructor gets to finish the file before the kill.
    QThread::sleep(60);
    return 0;
}

} // namespace

// Day, month, minute and second of noon are below ten, so the expected texts check the padding
// zeros too, as in 12:05:09.
class TestEventLogFile : public QObject {
    Q_OBJECT
    const QDateTime noon{QDate(2026, 3, 7), QTime(12, 5, 9)};

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        messages::setSink([](messages::Kind, const QString&) { return true; });
    }

    void fileHoldsTheGridLines() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Logs"));
        EventLog log;
        startRun(log, noon);
        // The start lines are in the grid before the file is attached, so EventLogFile has to
        // catch up on them. The Logs folder does not exist yet either.
        EventLogFile file(&log, folder, noon, NotKept);
        log.append(QStringLiteral("Source pictures: 3"), noon);
        log.append(QStringLiteral("x, \"quoted\", Bühne"), noon);
        QCOMPARE(QFileInfo(file.currentFile()).fileName(), QStringLiteral("EventLog_2026-03-07.log"));
        QCOMPARE(readAll(file.currentFile()), gridLines(log));
        // Literal text as well, since the compare above would pass if grid and file were wrong
        // alike. Quotes stand undoubled.
        QCOMPARE(readAll(file.currentFile()), QStringLiteral(" 07-Mar-2026,\n"
                                                             " 12:05:09,Velmora started\n"
                                                             " 12:05:09, Source pictures: 3\n"
                                                             " 12:05:09, x, \"quoted\", Bühne\n"));
    }

    // A run over midnight goes on in the next day's file; a second run the same day adds to it.
    void linesGoToTheFileOfTheirDay() {
        QTemporaryDir dir;
        const QDateTime late(QDate(2026, 3, 7), QTime(23, 59, 59));
        const QDateTime early(QDate(2026, 3, 8), QTime(0, 0, 1));
        {
            EventLog log;
            EventLogFile file(&log, dir.path(), late, NotKept);
            log.append(QStringLiteral("before midnight"), late);
            log.append(QStringLiteral("after midnight"), early);
        }
        {
            // The first run's objects are gone by now, so this one meets a file that already has a
            // line and must add to it, not start it afresh.
            EventLog log;
            EventLogFile file(&log, dir.path(), early, NotKept);
            log.append(QStringLiteral("second run"), early);
        }
        QCOMPARE(readAll(dir.filePath(QStringLiteral("EventLog_2026-03-07.log"))),
                 QStringLiteral(" 23:59:59, before midnight\n"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("EventLog_2026-03-08.log"))),
                 QStringLiteral(" 00:00:01, after midnight\n 00:00:01, second run\n"));
    }

    void oldLogsGoAtStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        // Counted to noon's date, 7 March: 24 days to 28 February and 7 more make 31. One day
        // less, 5 February, is still kept.
        QTest::newRow("31 days old") << "EventLog_2026-02-04.log" << false;
        QTest::newRow("a year old") << "EventLog_2025-03-07.log" << false;
        QTest::newRow("30 days old") << "EventLog_2026-02-05.log" << true;
        QTest::newRow("yesterday") << "EventLog_2026-03-06.log" << true;
        QTest::newRow("dated ahead") << "EventLog_2027-01-01.log" << true;
        // Shaped like a log's name, but month 13 gives no date to work out an age from.
        QTest::newRow("no date in the name") << "EventLog_2026-13-45.log" << true;
        QTest::newRow("saved csv") << "EventLog_07Feb25.csv" << true;
        QTest::newRow("other file") << "notes.log" << true;
    }
    void oldLogsGoAtStart() {
        QFETCH(QString, name);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        EventLog log;
        // Old files go while this object is built, measured against the time passed in and not the
        // clock, so the rows hold on whatever day the test runs.
        EventLogFile file(&log, dir.path(), noon, NotKept);
        QCOMPARE(QFile::exists(dir.filePath(name)), kept);
    }

    // A file where the folder should be: told once in the grid, every line still there.
    void unwritableFolderIsToldOnce() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Logs"));
        // A plain file in the way stops the folder from being made even for root, whom permissions
        // would not hold back.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EventLog log;
        startRun(log, noon);
        EventLogFile file(&log, folder, noon, NotKept);
        for (int i = 0; i < 3; ++i)
            log.append(QStringLiteral("line %1").arg(i), noon);
        // Two start lines, one notice, three appended lines. A notice for each failed write would
        // push the count higher.
        QCOMPARE(log.eventCount(), 2 + 1 + 3);
        QVERIFY(log.entry(3).text.startsWith(QLatin1Char(' ') + NotKept));
        QVERIFY(log.entry(3).text.contains(folder));
        QCOMPARE(log.entry(6).text, QStringLiteral(" line 2"));
    }

    void windowKeepsItsLogOnDisk() {
        QTemporaryDir data;
        TForm1 w(data.path());
        w.EventLogAppend(QStringLiteral("Booth picture: a.jpg"));
        const QString path =
            data.filePath(QStringLiteral("Logs/") + EventLogFile::fileNameFor(QDate::currentDate()));
        // Read while the window is still open, so the line has to reach the file without waiting
        // for a close.
        QCOMPARE(readAll(path), gridLines(*w.eventLog()));
        QVERIFY(readAll(path).endsWith(QStringLiteral(", Booth picture: a.jpg\n")));
    }

    // SIGKILL cannot be caught, so nothing buffered inside the child is written afterwards. File
    // and grid agree only if the lines were handed to the system before the child reported them.
    void survivesAKill() {
        QTemporaryDir dir;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), dir.path(), QStringLiteral("200")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(30000));
        // The first piece of a long line is enough to end waitForReadyRead; readLine needs the
        // newline to be there.
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 5000);
        const QString grid = QString::fromUtf8(QByteArray::fromBase64(child.readLine().trimmed()))
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        // CrashExit shows that the signal ended the child, not its own return after the sleep.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList logs = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(readAll(dir.filePath(logs.first())), grid);
        // Rules out a match between two texts that are empty or cut short.
        QVERIFY(grid.endsWith(QStringLiteral("IMG_200.jpg\n")));
    }
};

int main(int argc, char** argv) {
    // Looked at before QTest sees the arguments, which would not know the flag. The child needs no
    // widgets, so a QCoreApplication will do.
    if (argc == 4 && qstrcmp(argv[1], ChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return appendThenWait(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QApplication app(argc, argv);
    TestEventLogFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eventlogfile.moc"
