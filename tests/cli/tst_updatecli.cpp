/*
 * Serves update pages, a script and its signatures from a loopback server in the test process and
 * runs velmora-cli update against them as a child process. initTestCase() publishes the pages, and
 * each row then checks the exit code, the exact output and which file stays on disk. The script
 * would create a marker file if it were started, and no row may leave that file behind. The server
 * answers only while this process's event loop runs, so cli() must not block while it waits.
 */
#include "LoopbackHttp.h"
#include "TestPaths.h"
#include "UpdateFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// velmora-cli update against a loopback server: what it prints, what it keeps, and that it never
// runs what it fetched.
class TestUpdateCli : public QObject {
    Q_OBJECT
    TestMaker maker_;
    QTemporaryDir dir_;
    LoopbackHttp server_;

    // Named inside the served script, so its existence would prove that a download was executed.
    QString marker() const { return dir_.filePath(QStringLiteral("ran")); }

    struct Result {
        int code;
        QStringList out, err;
    };
    // Runs the command while this process's event loop keeps serving the pages.
    Result cli(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        // Connected before the start, so that even a very short run cannot finish unnoticed.
        QSignalSpy finished(&p, &QProcess::finished);
        p.start(programPath(QStringLiteral("velmora-cli")), QStringList{QStringLiteral("update")} + args);
        // wait() keeps the event loop turning. QProcess::waitForFinished() would block it, the
        // server could not reply, and the command would be left waiting for its page.
        if (!finished.wait(60000)) return {-1, {}, {}};
        auto lines = [](const QByteArray& text) {
            QStringList kept;
            // Blank lines and Qt's start-up notes are dropped, so that the rows can compare whole
            // lists of lines.
            for (const QString& l : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!l.startsWith(QLatin1String("QStandardPaths:"))) kept << l;
            return kept;
        };
        return {p.exitCode(), lines(p.readAllStandardOutput()), lines(p.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        const QByteArray script = "#!/bin/sh\ntouch " + marker().toUtf8() + "\n";
        server_.page("/newer", UpdatePage("4.2", "/tool.sh"));
        // Offers the version already in use, which must count as no update.
        server_.page("/same", UpdatePage("4.1.0.101", "/tool.sh"));
        server_.page("/tampered", UpdatePage("4.2", "/tampered.sh"));
        server_.file("/tool.sh", script);
        server_.file("/tool.sh.minisig", maker_.sign(script, TestMaker::release("4.2", "tool.sh", "--now")));
        // The served bytes have one line more than the bytes that were signed, so verification has
        // to fail.
        server_.file("/tampered.sh", script + "rm -rf ~\n");
        server_.file("/tampered.sh.minisig", maker_.sign(script, TestMaker::release("4.2", "tampered.sh")));
        QFile ini(dir_.filePath(QStringLiteral("settings.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Carries the same address and key as the option rows, so both ways must lead to the same
        // result.
        ini.write("[Support]\nUpdate address=" + server_.url(QStringLiteral("/newer")).toEncoded() +
                  "\nUpdate key=" + maker_.publicKey.toLatin1() + "\n");
    }

    // The server's address and the maker's key exist only at run time, so the rows are put
    // together from them here.
    void answers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<QString>("err");
        const QString key = maker_.publicKey, page = server_.url(QStringLiteral("/newer")).toString();
        const QString out = dir_.filePath(QStringLiteral("out"));
        const QString verified = QStringLiteral("verified: ") + out + QStringLiteral("/tool.sh");
        QTest::newRow("offered") << QStringList{"--address", page, "--key", key} << 0
                                 << QStringList{"offered: 4.2"} << "";
        QTest::newRow("no update") << QStringList{"--address",
                                                  server_.url(QStringLiteral("/same")).toString(), "--key",
                                                  key}
                                   << 0 << QStringList{"no update"} << "";
        QTest::newRow("download verified") << QStringList{"--address", page, "--key", key, "--download", out}
                                           << 0 << QStringList{"offered: 4.2", verified} << "";
        QTest::newRow("from a settings file")
            << QStringList{"--settings", dir_.filePath(QStringLiteral("settings.ini")), "--download", out}
            << 0 << QStringList{"offered: 4.2", verified} << "";
        // The key belongs to a different maker than the one that signed the script. The offer is
        // still printed, because it is reported before the download is checked.
        QTest::newRow("another maker's key")
            << QStringList{"--address", page, "--key", TestMaker().publicKey, "--download", out} << 1
            << QStringList{"offered: 4.2"} << "velmora-cli update: The signature does not match the download";
        QTest::newRow("tampered") << QStringList{"--address",
                                                 server_.url(QStringLiteral("/tampered")).toString(),
                                                 "--key",
                                                 key,
                                                 "--download",
                                                 out}
                                  << 1 << QStringList{"offered: 4.2"}
                                  << "velmora-cli update: The signature does not match the download";
    }
    void answers() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QStringList, out);
        QFETCH(QString, err);
        // Clears what an earlier row downloaded; otherwise the checks for kept files below could
        // see an old one.
        QDir(dir_.filePath(QStringLiteral("out"))).removeRecursively();
        const Result r = cli(args);
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, out);
        if (err.isEmpty()) {
            QCOMPARE(r.err, QStringList());
        } else {
            QCOMPARE(r.err.size(), 1); // one line
            QVERIFY2(r.err.first().startsWith(err), qPrintable(r.err.first()));
        }
        const QString kept = dir_.filePath(QStringLiteral("out/tool.sh"));
        // The file may stay only after a successful run that asked for a download. The "offered"
        // row ends with 0 but has no --download, and the row with another maker's key ends with 1,
        // so neither may leave it.
        QCOMPARE(QFileInfo::exists(kept), code == 0 && args.contains(QStringLiteral("--download")));
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("out/tampered.sh"))));
        QVERIFY(!QFileInfo::exists(marker())); // fetched, never run
    }
};

QTEST_GUILESS_MAIN(TestUpdateCli)
#include "tst_updatecli.moc"
