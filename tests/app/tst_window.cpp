#include "FileSizeLimit.h"
#include "TestPaths.h"
#include "config/IniFile.h"
#include "engine/Geometry.h"
#include "ui/EventLog.h"
#include "ui/OperatorMessages.h"
#include "ui/SourceLists.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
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

template <typename T = QWidget> T* get(const TForm1& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

void chooseLanguage(TForm1& w, const QString& name) {
    for (QAction* a : get<QMenu>(w, "Languages1")->actions())
        if (a->text().endsWith(QStringLiteral("  ") + name)) return a->trigger();
    QFAIL(qPrintable(QStringLiteral("no menu entry for ") + name));
}

// A data folder whose settings name a source folder and a booth folder beside it.
struct ShowFolder {
    QTemporaryDir dir;

    QString path(const QString& sub) const { return dir.filePath(sub); }
    QString data() const { return path(QStringLiteral("data")); }

    void file(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    void picture(const QString& name, QSize size) const {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path(name)));
    }
    void settings() const {
        QDir().mkpath(path(QStringLiteral("booth")));
        file(QStringLiteral("data/Settings/Velmora.ini"),
             QStringLiteral("[Settings]\r\nSource path=%1\r\nBooth picture path=%2\r\n")
                 .arg(path(QStringLiteral("sources")), path(QStringLiteral("booth")))
                 .toUtf8());
    }
};

// Captions and enabled states that a running or a stopped show must leave.
void expectConsole(TForm1& w, bool running) {
    QCOMPARE(w.flags().dynamicsRunning, running);
    QCOMPARE(get<QPushButton>(w, "StartBtn")->text(), w.texts().text(running ? 132 : 89));
    QVERIFY(get<QPushButton>(w, "StartBtn")->isEnabled());
    QCOMPARE(get<QLabel>(w, "ModePanel")->text(), w.texts().text(running ? 133 : 111));
    for (const char* name : {"ShapeBar", "CellSpin", "AmountSpin", "RebuildBox", "SetFolderBtn"})
        QVERIFY2(get(w, name)->isEnabled() == !running, name);
    for (const char* name : {"RecordBtn", "ForceCinemaBtn"})
        QVERIFY2(get(w, name)->isEnabled() == running, name);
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
    app.start(programPath(QStringLiteral("velmora")), {QStringLiteral("--data-dir"), dataDir});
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
        const QStringList tabs = {"TabView", "TabSource", "TabSource2", "TabCinema", "TabInvisible", "TabCam",
                                  "TabCol",  "TabXtra",   "TabAdmin",   "TabFrame",  "GuestsTab"};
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

    // Reset stops the show; a language change leaves it running. Either way the console must say
    // so, and the button must do what it says.
    void consoleFollowsTheShow_data() {
        QTest::addColumn<bool>("reset");
        QTest::newRow("Reset dynamics mid-show") << true;
        QTest::newRow("language change mid-show") << false;
    }
    void consoleFollowsTheShow() {
        QFETCH(bool, reset);
        QTemporaryDir dir;
        TForm1 w(dir.path());
        auto* start = get<QPushButton>(w, "StartBtn");
        w.AnalyzeAndInitiate(get(w, "InitBtn")); // empty library: warned, and the show is offered
        start->click();
        expectConsole(w, true);
        if (reset)
            w.menu().reset->trigger();
        else
            chooseLanguage(w, QStringLiteral("Deutsch"));
        expectConsole(w, !reset);
        start->click();
        expectConsole(w, reset);
    }

    // The empty library's warning comes while the build runs; whatever the operator does from
    // it must change nothing, and the build's own end must still offer the show.
    void secondInitiateDuringBuildIsRefused() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        auto* init = get<QPushButton>(w, "InitBtn");
        auto* start = get<QPushButton>(w, "StartBtn");
        auto* gauge = get<QProgressBar>(w, "ProgGauge");
        auto* status = get<QLabel>(w, "StatusPanel");
        struct {
            int calls = 0;
            bool initOffered = true, startOffered = true, resetOffered = true;
            bool gaugeKept = false, startKept = false, statusKept = false, stillStopped = false;
        } seen;
        velmora::messages::setSink([&](velmora::messages::Kind, const QString&) {
            if (seen.calls++) return true;
            seen.initOffered = init->isEnabled();
            seen.startOffered = start->isEnabled();
            seen.resetOffered = w.menu().reset->isEnabled();
            const QString before = status->text();
            w.AnalyzeAndInitiate(init);
            w.StartProcess(start);
            w.ResetViewer();
            seen.gaugeKept = !gauge->isHidden();
            seen.startKept = !start->isEnabled();
            seen.statusKept = status->text() == before;
            seen.stillStopped = !w.flags().dynamicsRunning;
            return true;
        });
        w.AnalyzeAndInitiate(init);
        QCOMPARE(seen.calls, 1); // the nested ones ran no build, so warned of nothing
        QVERIFY(!seen.initOffered);
        QVERIFY(!seen.startOffered);
        QVERIFY(!seen.resetOffered);
        QVERIFY(seen.gaugeKept);
        QVERIFY(seen.startKept);
        QVERIFY(seen.statusKept);
        QVERIFY(seen.stillStopped);
        QVERIFY(init->isEnabled());
        QVERIFY(start->isEnabled());
        QVERIFY(gauge->isHidden());
        QCOMPARE(status->text(), w.texts().text(90));
    }

    // Before the first Initiate the size label and the grid follow the sliders, and the Locations
    // tree shows the chosen location's folder.
    void firstActivationFillsGeometryAndLocation() {
        ShowFolder f;
        f.picture(QStringLiteral("sources/wide.png"), {400, 300});
        f.settings();
        TForm1 w(f.data());
        auto* size = get<QLabel>(w, "Label28");
        QVERIFY(size->text().endsWith(QStringLiteral("1024 x 768")));
        w.show();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        const velmora::MosaicGrid g = velmora::ComputeGrid(48, 40, 75, 400, 300);
        QVERIFY2(size->text().endsWith(QStringLiteral("%1 x %2").arg(g.mosaicWidth).arg(g.mosaicHeight)),
                 qPrintable(size->text()));
        QCOMPARE(w.mosaic().grid.columns, g.columns);
        QCOMPARE(w.mosaic().grid.rows, g.rows);
        QVERIFY(get<QRadioButton>(w, "RBBooth")->isChecked());
        QCOMPARE(get<QLineEdit>(w, "Edit1")->text(), QDir::cleanPath(f.path(QStringLiteral("booth"))));
    }

    // A picture that fails to load leaves the one shown, and the log and the show name that one.
    void failedSourceLoadKeepsShownPath() {
        ShowFolder f;
        f.picture(QStringLiteral("sources/good.png"), {64, 48});
        f.file(QStringLiteral("sources/broken.jpg"), QByteArrayLiteral("\xff\xd8 not a picture"));
        f.settings();
        TForm1 w(f.data());
        int good = -1, broken = -1;
        for (int i = 0; i < 2; ++i)
            (w.sourceLists()->sourcePath(i).endsWith(QStringLiteral("good.png")) ? good : broken) = i;
        QVERIFY(good >= 0 && broken >= 0);
        w.flags().currentSourceIndex = good;
        w.LoadPicture();
        const QString shown = w.flags().sourcePicturePath;
        QVERIFY(shown.endsWith(QStringLiteral("good.png")));
        told_.clear();
        w.flags().currentSourceIndex = broken;
        w.LoadPicture();
        QCOMPARE(told_.size(), 1);
        QCOMPARE(w.flags().sourcePicturePath, shown);
        QCOMPARE(w.pictures().sourcePicture.size(), QSize(64, 48));
    }

    // The real program, started on an empty data folder and stopped by SIGTERM, leaves a
    // settings file with every section and key in the stored order and the stored defaults.
    void sigtermSavesSettingsInOrder() {
        QTemporaryDir dir;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        app.start(programPath(QStringLiteral("velmora")), {QStringLiteral("--data-dir"), dir.path()});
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
        QCOMPARE(keys.indexOf(QStringLiteral("[Scenario]Commercials")), 14 + 6 + 8 + 6 + 2 + 9 + 16 + 8 - 1);
        // The guest server's section follows the stored ones.
        const QStringList guests = keys.mid(14 + 6 + 8 + 6 + 2 + 9 + 16 + 8);
        QCOMPARE(guests.size(), 9);
        for (const QString& key : guests)
            QVERIFY2(key.startsWith(QLatin1String("[Guests]")), qPrintable(key));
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
