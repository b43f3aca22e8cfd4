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

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
    QStringList told_;

private slots:
    void init() {
        told_.clear();
        velmora::messages::setSink([this](velmora::messages::Kind, const QString& text) {
            told_ << text;
            return true;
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
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
