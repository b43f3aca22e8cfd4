#include "FileSizeLimit.h"
#include "config/IniFile.h"
#include "ui/EventLog.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>

using velmora::TForm1;

namespace {

QStringList keyOrder(const QString& iniText) {
    QStringList out;
    QString section;
    for (const QString& raw : iniText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            section = line;
        else if (line.contains(QLatin1Char('=')))
            out << section + line.left(line.indexOf(QLatin1Char('=')));
    }
    return out;
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The real program on a data folder, stopped by SIGTERM once it had time to reach its first box.
int runAndTerminate(const QString& dataDir, int waitMs) {
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(VELMORA_BIN_DIR "/velmora"), {QStringLiteral("--data-dir"), dataDir});
    if (!app.waitForStarted()) return -1;
    QTest::qWait(waitMs);
    ::kill(pid_t(app.processId()), SIGTERM);
    if (!app.waitForFinished(20000)) {
        app.kill(); // what an operator had to do before
        app.waitForFinished();
        return -2;
    }
    return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -3;
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
    QStringList told_;
    QList<velmora::messages::Kind> kinds_;
    int retries_ = 0; // answers "Retry" this often, then "Quit without saving"

private slots:
    void init() {
        told_.clear();
        kinds_.clear();
        retries_ = 0;
        velmora::messages::setSink([this](velmora::messages::Kind kind, const QString& text) {
            told_ << text;
            kinds_ << kind;
            return kind != velmora::messages::Kind::RetryOrQuit || retries_-- > 0;
        });
    }

    void startupDeletesLibraryIndexAndSetsDefaults() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("Settings")));
        QFile stale(dir.filePath(QStringLiteral("Settings/library.dat")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        TForm1 w(dir.path());
        QVERIFY(!QFile::exists(stale.fileName()));
        QVERIFY(w.flags().formReady);
        QCOMPARE(w.windowTitle(), QStringLiteral("Velmora"));
        // No settings file: the stored defaults, not the form's design values.
        QCOMPARE(w.findChild<QSpinBox*>(QStringLiteral("CellSpin"))->value(), 48);
        QCOMPARE(w.findChild<QSlider*>(QStringLiteral("Qbar"))->value(), 90);
        QCOMPARE(w.findChild<QSlider*>(QStringLiteral("ComBar"))->value(), 1200);
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("StartBtn"))->isEnabled());
        // The folder tree exists for the settings to land in.
        for (const char* sub : {"Settings", "Projects", "Frames", "Masks", "Recordings"})
            QVERIFY(QDir(dir.filePath(QLatin1String(sub))).exists());
        // Date line, start line, then sources, commercials and the current picture.
        QVERIFY(w.eventLog()->eventCount() >= 5);
        QVERIFY(w.eventLog()->entry(1).time.contains(
            QRegularExpression(QStringLiteral("^ \\d\\d-\\w+-\\d{4}$"))));
        const QStringList tabs = {"TabView", "TabSource", "TabSource2", "TabCinema", "TabInvisible",
                                  "TabCam",  "TabCol",    "TabXtra",    "TabAdmin",  "TabFrame"};
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl3"));
        QCOMPARE(pages->count(), tabs.size());
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(pages->widget(i)->objectName(), tabs.at(i));
        QVERIFY(!pages->isTabVisible(pages->indexOf(w.findChild<QWidget*>(QStringLiteral("TabInvisible")))));
        for (const char* panel :
             {"RAMPanel", "StatusPanel", "ModePanel", "CamPanel", "FPSPanel", "DatePanel"})
            QVERIFY2(w.findChild<QLabel*>(QLatin1String(panel)), panel);
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("RAMPanel"))->text().isEmpty() ||
                w.findChild<QLabel*>(QStringLiteral("RAMPanel"))->text().endsWith(QStringLiteral(" MB")));
    }

    void activationRunsOnce() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        w.show();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        QVERIFY(w.flags().activatedOnce);
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("RAMPanel"))->text().endsWith(QStringLiteral(" MB")));
        w.flags().activatedOnce = true;
        QApplication::sendEvent(&w, &activate); // nothing breaks, nothing is redone
        QVERIFY(w.flags().activatedOnce);
    }

    void initiateWithEmptyLibraryEndsReady() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        auto* init = w.findChild<QPushButton*>(QStringLiteral("InitBtn"));
        w.AnalyzeAndInitiate(init);
        QCOMPARE(told_.size(), 1); // the empty-library warning
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("StartBtn"))->isEnabled());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("StatusPanel"))->text(), w.texts().text(90));
        QVERIFY(!w.findChild<QProgressBar*>(QStringLiteral("ProgGauge"))->isVisible());
    }

    void startButtonTogglesTextsAndGuards() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        auto* start = w.findChild<QPushButton*>(QStringLiteral("StartBtn"));
        auto* mode = w.findChild<QLabel*>(QStringLiteral("ModePanel"));
        w.StartProcess(start);
        QVERIFY(w.flags().dynamicsRunning);
        QCOMPARE(start->text(), w.texts().text(132));
        QCOMPARE(mode->text(), w.texts().text(133));
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("CellSpin"))->isEnabled());
        QSignalSpy shown(&w, &TForm1::mosaicShown);
        w.AnalyzeAndInitiate(w.findChild<QPushButton*>(QStringLiteral("InitBtn"))); // ignored while running
        QCOMPARE(shown.count(), 0);
        w.StartProcess(start);
        QCOMPARE(start->text(), QStringLiteral("Start Dynamics"));
        QCOMPARE(mode->text(), w.texts().text(111));
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("CellSpin"))->isEnabled());
    }

    // The real program, started on an empty data folder and stopped by SIGTERM, leaves a
    // settings file with every section and key in the stored order and the stored defaults.
    void sigtermSavesSettingsInOrder() {
        QTemporaryDir dir;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VELMORA_BIN_DIR "/velmora"), {QStringLiteral("--data-dir"), dir.path()});
        QVERIFY(app.waitForStarted());
        const QString ini = dir.filePath(QStringLiteral("Settings/Velmora.ini"));
        // The data folder tree appears during start-up, well after the signals are caught.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(dir.filePath(QStringLiteral("Settings"))).exists(), 30000);
        QCOMPARE(app.state(), QProcess::Running);
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        const QString text = readAll(ini);
        const QStringList keys = keyOrder(text);
        const QStringList expectedStart = {"[Settings]CopyBoothPicture", "[Settings]Booth picture path",
                                           "[Settings]Picture path", "[Settings]Video path"};
        QCOMPARE(keys.mid(0, 4), expectedStart);
        QCOMPARE(keys.last(), QStringLiteral("[Scenario]Commercials"));
        QCOMPARE(keys.size(), 14 + 6 + 8 + 5 + 2 + 9 + 16 + 8);
        QVERIFY(text.contains(QStringLiteral("Size=48")));
        QVERIFY(text.contains(QStringLiteral("Video=1200")));
        QVERIFY(text.contains(QStringLiteral("Backcolour=clBlack")));
        QVERIFY(text.contains(QStringLiteral("Video fade in=45")));
    }

    // A warning box at start-up (here the stored language is missing) once made the program deaf
    // to SIGTERM: it needed SIGKILL and lost its settings.
    void sigtermDuringStartupWarningSaves() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Settings/Velmora.ini"));
        writeFile(ini, "[Settings]\nLanguage=Missing\n[Mosaic]\nSize=60\n");
        QCOMPARE(runAndTerminate(dir.path(), 3000), 0);
        const velmora::IniFile saved = velmora::IniFile::load(ini);
        QCOMPARE(saved.readInteger(QStringLiteral("Mosaic"), QStringLiteral("Size"), 0), 60);
        QVERIFY(saved.hasKey(QStringLiteral("Scenario"), QStringLiteral("Commercials"))); // written whole
    }

    // Closing the window with settings that cannot be saved asks "Retry / Quit without saving";
    // the answer "quit" ends the asking. A settings file that can never be written is also
    // reported once at start-up; a full disk only shows when the save fails.
    void unsavedSettingsAskOnClose_data() {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("a folder in its place") << false;
        QTest::newRow("disk full") << true;
    }
    void unsavedSettingsAskOnClose() {
        QFETCH(bool, diskFull);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Settings/Velmora.ini"));
        const QByteArray old = "[Mosaic]\nSize=60\n";
        if (diskFull)
            writeFile(ini, old);
        else
            QVERIFY(QDir().mkpath(ini + QStringLiteral("/inside")));
        retries_ = 1;
        TForm1 w(dir.path());
        QCOMPARE(told_.size(), diskFull ? 0 : 1);
        if (!diskFull)
            QVERIFY2(told_.first().contains(QStringLiteral("Velmora.ini")), qPrintable(told_.first()));
        told_.clear();
        kinds_.clear();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        {
            std::optional<FileSizeLimit> limit;
            if (diskFull) limit.emplace(64);
            w.close();
        }
        // Asked, retried once, then quit without saving.
        QCOMPARE(kinds_, QList<velmora::messages::Kind>(2, velmora::messages::Kind::RetryOrQuit));
        for (const QString& text : told_)
            QVERIFY2(text.contains(diskFull ? QStringLiteral("disk full")
                                            : QStringLiteral("a folder has that name")),
                     qPrintable(text));
        if (diskFull)
            QCOMPARE(readAll(ini).toUtf8(), old);
        else
            QVERIFY(QFileInfo(ini).isDir());
        w.show();
        w.close(); // the exits that follow one another do not ask again
        QCOMPARE(told_.size(), 2);
    }

    // "Save log" on a full disk once said "saved" and left an empty file.
    void saveLogOnFullDiskKeepsOldFile() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        w.folders().documentsFolder = dir.filePath(QStringLiteral("Documents"));
        const QString csv =
            w.folders().documentsFolder + u'/' + velmora::EventLog::fileNameFor(QDate::currentDate());
        writeFile(csv, "earlier log\r\n");
        {
            FileSizeLimit limit(64);
            w.SaveEventlog();
        }
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_.first().contains(QStringLiteral("disk full")), qPrintable(told_.first()));
        QCOMPARE(readAll(csv), QStringLiteral("earlier log\r\n"));
    }

    // After a project was opened the exit's save still goes to the data folder's settings file.
    void settingsAlwaysGoToTheDataFolder() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        const QString project = dir.filePath(QStringLiteral("Projects/Gala.mpr"));
        writeFile(project, "[Mosaic]\nSize=60\n");
        w.folders().currentSettingsFile = project;
        QVERIFY(w.WriteSettingsFile());
        QCOMPARE(readAll(project), QStringLiteral("[Mosaic]\nSize=60\n"));
        QVERIFY(readAll(dir.filePath(QStringLiteral("Settings/Velmora.ini")))
                    .contains(QStringLiteral("Size=48")));
    }

    void oversizedSettingsFileIsRefused() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("Settings/Velmora.ini")),
                  "[Mosaic]\nSize=60\n" + QByteArray(velmora::IniFile::MaxFileSize, ';'));
        TForm1 w(dir.path());
        QCOMPARE(w.findChild<QSpinBox*>(QStringLiteral("CellSpin"))->value(), 48);
        QCOMPARE(told_.filter(QStringLiteral("too large")).size(), 1);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
