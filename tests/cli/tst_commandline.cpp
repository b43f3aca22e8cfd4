/*
 * Starts velmora-cli as a child process once per table row and checks how it ends, its exit code
 * and how its first line begins. answers_data() fills the table and answers() takes one row at a
 * time. Rows that expect 0 read standard output; the others read standard error, where exactly one
 * line is allowed. In these rows 2 stands for a command line that is refused and 1 for a
 * well-formed command whose work failed.
 */
#include "TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QTest>

// velmora-cli's command line as a user meets it: the exit code and the first line it prints.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds this table by the _data suffix and runs it before answers(); it is not a test
    // of its own.
    void answers_data();
    void answers();
};

void TestCommandLine::answers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("onStdout");
    // Compared as a prefix, so the text after it may change without breaking a row.
    QTest::addColumn<QString>("start");
    // Holds what render requires, so a row that appends one fault meets that fault and not a
    // complaint about an absent option.
    const QStringList renderNeeds{"render", "--source", "s.png", "--library", ".", "--out", "m.jpg"};
    QTest::newRow("help") << QStringList{"--help"} << 0 << true << "Usage: velmora-cli [options] COMMAND";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << true << "Usage: velmora-cli [options] COMMAND";
    QTest::newRow("version") << QStringList{"--version"} << 0 << true << "Velmora v4.1 build 101";
    QTest::newRow("no command") << QStringList{} << 2 << false << "velmora-cli: no command given.";
    QTest::newRow("unknown command") << QStringList{"paint"} << 2 << false
                                     << "velmora-cli: unknown command \"paint\".";
    QTest::newRow("unknown top option")
        << QStringList{"--colour"} << 2 << false << "velmora-cli: Unknown option 'colour'.";
    // addRow formats its name like printf, which newRow does not; "demo" gives the row "demo
    // --help" and expects "Usage: velmora-cli demo [options]".
    for (const char* command : {"demo", "render", "transitions", "cinema", "grey", "update"})
        QTest::addRow("%s --help", command) << QStringList{command, "--help"} << 0 << true
                                            << QStringLiteral("Usage: velmora-cli %1 [options]").arg(command);
    // --out is absent too, so this also fixes which of the two is reported first.
    QTest::newRow("missing required") << QStringList{"render", "--source", "s.png"} << 2 << false
                                      << "velmora-cli render: --library is required.";
    QTest::newRow("missing value") << QStringList{"grey", "--library", ".", "--source"} << 2 << false
                                   << "velmora-cli grey: Missing value after '--source'.";
    QTest::newRow("unknown option") << renderNeeds + QStringList{"--colour", "red"} << 2 << false
                                    << "velmora-cli render: Unknown option 'colour'.";
    QTest::newRow("stray argument") << renderNeeds + QStringList{"extra"} << 2 << false
                                    << "velmora-cli render: Unexpected argument 'extra'.";
    QTest::newRow("bad number") << renderNeeds + QStringList{"--print-width", "wide"} << 2 << false
                                << "velmora-cli render: --print-width needs a number of pixels";
    QTest::newRow("bad range") << QStringList{"cinema", "--source", "s",      "--library", ".",
                                              "--out",  "o",        "--item", "99"}
                               << 2 << false << "velmora-cli cinema: --item needs D or D-E";
    // 3x3 has the WxH form and must still be refused, so the row tests the value and not only the
    // syntax.
    QTest::newRow("bad size") << QStringList{"transitions", "--from", "a",      "--to", "b",
                                             "--out",       "o",      "--size", "3x3"}
                              << 2 << false << "velmora-cli transitions: --size needs WxH";
    // The command accepts this key, which lets the unreachable row get past the argument checks
    // and on to the connection.
    const QString key = QStringLiteral("RWSAYpe7Zke6el0Iw8OJk0YuTEGsdKicM3RIfGtl4ag+bEJBjxRvSYcJ");
    QTest::newRow("update without address")
        << QStringList{"update"} << 2 << false << "velmora-cli update: --address or --settings is required.";
    // The address is given, so only the key, which lacks the RW start, can be refused.
    QTest::newRow("update with a key not in minisign's form")
        << QStringList{"update", "--address", "http://127.0.0.1:1/", "--key", QString(64, QLatin1Char('a'))}
        << 2 << false << "velmora-cli update: --key needs the RW... line";
    QTest::newRow("update download without key")
        << QStringList{"update", "--address", "http://127.0.0.1:1/", "--download", "d"} << 2 << false
        << "velmora-cli update: --download needs --key.";
    QTest::newRow("update settings with address")
        << QStringList{"update", "--settings", "s.ini", "--address", "http://127.0.0.1:1/"} << 2 << false
        << "velmora-cli update: --settings takes the place of --address and --key.";
    // Loopback port 1 normally has no listener, so the connection fails without leaving the
    // machine. The arguments are in order, hence 1 and not 2.
    QTest::newRow("update unreachable")
        << QStringList{"update", "--address", "http://127.0.0.1:1/", "--key", key} << 1 << false
        << "velmora-cli update: No connection to the update server";
    // Relies on there being no none.png in the temporary folder where the command runs.
    QTest::newRow("failed job") << QStringList{"transitions", "--from", "none.png", "--to",
                                               "none.png",    "--out",  "o"}
                                << 1 << false << "velmora-cli transitions: cannot read";
}

void TestCommandLine::answers() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(bool, onStdout);
    QFETCH(QString, start);
    QProcess cli;
    // Relative names in the rows, such as "." and "none.png", are resolved here and not in the
    // folder the test was started from.
    cli.setWorkingDirectory(QDir::tempPath());
    cli.start(programPath(QStringLiteral("velmora-cli")), args);
    // Also false when the program could not be started, so a wrong path fails here and not at the
    // exit code.
    QVERIFY(cli.waitForFinished(30000));
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), code);
    // Qt's own start-up notes (a missing runtime folder) are not ours to judge.
    QStringList lines;
    for (const QString& l :
         QString::fromUtf8(onStdout ? cli.readAllStandardOutput() : cli.readAllStandardError())
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1String("QStandardPaths:"))) lines << l;
    // The empty check comes first because first() needs an element. On failure the message shows
    // the kept lines.
    QVERIFY2(!lines.isEmpty() && lines.first().startsWith(start), qPrintable(lines.join('\n')));
    if (!onStdout) QCOMPARE(lines.size(), 1); // one line, not a screenful
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
