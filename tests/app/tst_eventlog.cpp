/*
 * Checks how logged events become numbered entries, CSV lines and a dated file on disk. The tests
 * pass in a fixed time or date instead of reading the clock, so the expected strings can be
 * written out in full. Most of the cases concern text: whatever characters an event contains, it
 * must stay on its own single line in the CSV. The file name tests change the default locale of
 * the whole process, so they have to put it back before they compare anything.
 */
#include "ui/EventLog.h"
#include "ui/ImageListModel.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using velmora::EventLog;

class TestEventLog : public QObject {
    Q_OBJECT
    const QDateTime noon{QDate(2026, 3, 7), QTime(12, 5, 9)};

private slots:
    // Runs once before the other tests, so that the machine's own language does not affect the
    // expected strings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void appendFormatsTimeAndText() {
        EventLog log;
        log.append(QStringLiteral("Library analysed"), noon);
        QCOMPARE(log.eventCount(), 1);
        // Events count from 1. Both the time and the text are stored with a leading blank, which
        // shows up again in the CSV.
        QCOMPARE(log.entry(1).time, QStringLiteral(" 12:05:09"));
        QCOMPARE(log.entry(1).text, QStringLiteral(" Library analysed"));
    }

    // Two loads log before the grid is set up; the headers empty them and the start lines fill them.
    void startupLayout() {
        EventLog log;
        log.append(QStringLiteral("Loading"), noon);
        log.append(QStringLiteral("Loading /a.png"), noon);
        log.setHeaders(QStringLiteral(" Time"), QStringLiteral(" Event"));
        // Setting the headers blanks the two early entries but keeps their places, so the count
        // stays 2. The date and the start message then go into places 1 and 2, and the next append
        // becomes the third.
        QCOMPARE(log.eventCount(), 2);
        QCOMPARE(log.entry(2).text, QString());
        log.writeStartLines(QStringLiteral("Velmora started"), noon);
        log.append(QStringLiteral("Source pictures: 3"), noon);
        QCOMPARE(log.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral(" Event"));
        // The headers are not part of the CSV. The start message follows its comma directly, while
        // appended texts keep their blank.
        QCOMPARE(QString::fromUtf8(log.csv()), QStringLiteral(" 07-Mar-2026,\r\n"
                                                              " 12:05:09,Velmora started\r\n"
                                                              " 12:05:09, Source pictures: 3\r\n"));
    }

    void csvLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "Booth picture: a.jpg"
                               << " 12:05:09, Booth picture: a.jpg\r\n";
        QTest::newRow("comma kept as is") << "x, y"
                                          << " 12:05:09, x, y\r\n";
        QTest::newRow("empty text") << ""
                                    << " 12:05:09, \r\n";
        QTest::newRow("utf-8") << "Bühne"
                               << " 12:05:09, Bühne\r\n";
        // A name from outside stays on its one line and reads as it stands.
        QTest::newRow("forged second line")
            << "Booth picture: a\n 21:00:00, Commercial shown: FAKE.jpg"
            << " 12:05:09, Booth picture: a\\n 21:00:00, Commercial shown: FAKE.jpg\r\n";
        QTest::newRow("line ends and tab") << "a\r\nb\tc"
                                           << " 12:05:09, a\\r\\nb\\tc\r\n";
        // The length 8 is given because the text contains a nul, which would otherwise end it
        // after five characters. In the result, \x00b is the escaped nul followed by an ordinary
        // b.
        QTest::newRow("terminal escape, nul, delete")
            << QString::fromUtf16(u"\x1b[2Ja\0b\x7f", 8) << " 12:05:09, \\x1b[2Ja\\x00b\\x7f\r\n";
        QTest::newRow("next line") << QStringLiteral("a\u0085b") << " 12:05:09, a\\x85b\r\n";
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029c") << " 12:05:09, a\\u2028b\\u2029c\r\n";
        QTest::newRow("direction overrides") << QStringLiteral("\u202egpj.exe\u202a\u2066x\u2069")
                                             << " 12:05:09, \\u202egpj.exe\\u202a\\u2066x\\u2069\r\n";
        // The zero-width joiner U+200D is invisible too, but it is kept, unlike the direction
        // marks in the row above.
        QTest::newRow("other scripts kept")
            << QStringLiteral("Фото 写真 \u200d") << QStringLiteral(" 12:05:09, Фото 写真 \u200d\r\n");
    }
    void csvLines() {
        QFETCH(QString, text);
        QFETCH(QString, line);
        EventLog log;
        log.append(text, noon);
        QCOMPARE(QString::fromUtf8(log.csv()), line);
    }

    // Saving again on the same day writes the whole log anew: one line, then two. Adding to the
    // old file would leave three line ends. The next day's date gives a second file.
    void saveNamesByDateAndReplacesSameDay() {
        QTemporaryDir dir;
        EventLog log;
        log.append(QStringLiteral("first"), noon);
        QString error;
        const QString path = log.save(dir.path(), noon.date(), &error);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("EventLog_07Mar26.csv"));
        log.append(QStringLiteral("second"), noon);
        QCOMPARE(log.save(dir.path(), noon.date(), &error), path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().count("\r\n"), 2);
        QVERIFY(!log.save(dir.path(), noon.date().addDays(1), &error).isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // A German system's "Dez." or "März" would put a dot or an umlaut into the file's name.
    void fileNamesTakeEnglishMonths_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("stamp");
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("German December") << german << QDate(2026, 12, 15) << "15Dec26";
        QTest::newRow("German March") << german << QDate(2027, 3, 5) << "05Mar27";
        // German "Mai" has neither a dot nor an umlaut, so this row fails if the local name is
        // merely cleaned up instead of replaced by the English one.
        QTest::newRow("German May") << german << QDate(2030, 5, 1) << "01May30";
        QTest::newRow("French February")
            << QLocale(QLocale::French, QLocale::France) << QDate(2026, 2, 9) << "09Feb26";
    }
    void fileNamesTakeEnglishMonths() {
        QFETCH(QLocale, locale);
        QFETCH(QDate, date);
        QFETCH(QString, stamp);
        QLocale::setDefault(locale);
        const QString log = EventLog::fileNameFor(date);
        const QString images = velmora::ImageListFileName(date);
        // Put back before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the later tests would then run in the wrong locale.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(log, QStringLiteral("EventLog_") + stamp + QStringLiteral(".csv"));
        QCOMPARE(images, QStringLiteral("ImageList_") + stamp + QStringLiteral(".csv"));
    }

    // The missing folders are not created. Failure shows as an empty path, and the error text
    // names the file that could not be written.
    void saveIntoMissingFolderReportsFailure() {
        QTemporaryDir dir;
        EventLog log;
        log.append(QStringLiteral("x"), noon);
        QString error;
        QVERIFY(log.save(dir.filePath(QStringLiteral("missing/deeper")), noon.date(), &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("EventLog_07Mar26.csv")));
    }
};

// EventLog needs no window here, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
