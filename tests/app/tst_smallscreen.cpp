/*
 * Opens the main window on a simulated screen of 1280 x 720 and checks that the window and its
 * most important controls lie within it, in English and in German. The screen is described in a
 * JSON file that main() writes and names in the environment before the application object exists,
 * because Qt picks its platform then. initTestCase() confirms that this screen is in use before
 * anything is measured.
 */
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using velmora::TForm1;

namespace {

// Room a window manager's title bar and a desktop panel take from a 720-pixel screen.
constexpr int DesktopAllowance = 60;

// Entries end in two spaces and the language's name, so only that end is compared. QFAIL leaves
// this helper but not its caller; the test is marked as failed all the same.
void chooseLanguage(TForm1& w, const QString& name) {
    for (QAction* a : w.findChild<QMenu*>(QStringLiteral("Languages1"))->actions())
        if (a->text().endsWith(QStringLiteral("  ") + name)) return a->trigger();
    QFAIL(qPrintable(QStringLiteral("no menu entry for ") + name));
}

} // namespace

// Runs on an offscreen screen of 1280 x 720, the event laptop's.
class TestSmallScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 720));
        velmora::messages::setSink([](velmora::messages::Kind, const QString&) { return true; });
    }

    void windowFitsTheScreen_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Deutsch") << "Deutsch"; // the longer words
    }
    void windowFitsTheScreen() {
        QFETCH(QString, language);
        QTemporaryDir dir;
        TForm1 w(dir.path());
        chooseLanguage(w, language);
        w.show();
        // Sizes and positions are settled only once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY2(
            screen.contains(w.frameGeometry()),
            qPrintable(
                QStringLiteral("%1 x %2").arg(w.frameGeometry().width()).arg(w.frameGeometry().height())));
        for (const char* name :
             {"Button9", "StatusBar", "BlendBar", "ComBar", "ComProg", "StartBtn", "RecordBtn"}) {
            auto* c = w.findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(c && c->isVisible(), name);
            // Child positions are relative to their parent, so each is turned into screen
            // coordinates before the comparison.
            QVERIFY2(screen.contains(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())), name);
        }
        // Under a window manager the window is smaller than the screen; it must still fit.
        QVERIFY2(w.minimumSizeHint().height() <= screen.height() - DesktopAllowance,
                 qPrintable(QString::number(w.minimumSizeHint().height())));
        // The height check above leaves 720 - 60 = 660 pixels; the width may use the full 1280.
        QVERIFY(w.minimumSizeHint().width() <= screen.width());
    }
};

int main(int argc, char** argv) {
    // Declared before the application, so the file is there as long as the application runs.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 720,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    // Closing writes out what is still buffered, before Qt reads the file.
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
