/*
 * Drives the grey analysis through the main window and looks at what comes out: preview pictures,
 * label texts, the event log and bitmap files. Stage lays out a temporary data folder, builds a
 * TForm1 on it and gathers the operator messages. The analysis needs an analysed library, so the
 * tests cover a refresh that sees to that itself, one that follows an Initiate and one that finds
 * no pictures. The last test writes screenshots and runs on request.
 */
#include "ShowFolders.h"
#include "TestPictures.h"
#include "ui/EventLog.h"
#include "ui/GreyAnalysisPanel.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"
#include "ui/panels/PicturePreview.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;

namespace {

// A data folder with a source picture and a small library; the window on it.
struct Stage {
    QTemporaryDir dir;
    // Built in the constructor's body, since the sink and the folders have to be there first.
    std::unique_ptr<TForm1> window;
    QStringList told;

    QString folder(const char* name) const { return dir.filePath(QLatin1String(name)); }

    Stage() {
        // Set before the window exists, so messages from its construction are kept in told as
        // well.
        messages::setSink([this](messages::Kind, const QString& text) {
            told << text;
            return true;
        });
        testing::MakeShowFolders(dir, 8);
        window = std::make_unique<TForm1>(dir.path());
        SetControlValue(window.get(), "CellSpin", 24);
        SetControlValue(window.get(), "AmountSpin", 16);
    }
    // Members go in reverse order, told before window; the sink points into this Stage and must be
    // off by then.
    ~Stage() { messages::setSink({}); }

    template <typename T> T* find(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    QString bitmaps() const { return window->findChild<GreyAnalysisPanel*>()->bitmapFolder(); }
    QString quality() const { return find<QLabel>("GrayQLbl")->text(); }
    QImage shown(const char* view) const { return find<PicturePreview>(view)->picture(); }
    bool logged(const QString& part) const {
        const EventLog* log = window->eventLog();
        for (int row = 1; row <= log->eventCount(); ++row)
            if (log->entry(row).text.contains(part)) return true;
        return false;
    }
};

// Checks the form and not the value: one to three digits and a percent sign.
const QRegularExpression QualityText(QStringLiteral("^Gray quality: \\d{1,3}%$"));

} // namespace

class TestGreyWindow : public QObject {
    Q_OBJECT
private slots:
    void refreshAnalysesTheLibraryFirst();
    void refreshAfterInitiateKeepsTheLibrary();
    void trueRatioRedrawsTheHistograms();
    void bitmapThatCannotBeWrittenIsLogged();
    void emptyLibraryStopsTheAnalysis();
    void writesScreenForLooking();
};

void TestGreyWindow::refreshAnalysesTheLibraryFirst() {
    Stage s;
    QVERIFY(!s.window->flags().libraryAnalysed);
    // A text that QualityText refuses, so the match further down proves that the refresh wrote the
    // label.
    s.find<QLabel>("GrayQLbl")->setText("Gray quality: x");
    s.find<QPushButton>("RefreshBtn")->click();
    QVERIFY2(s.told.isEmpty(), qPrintable(s.told.join('\n')));
    QVERIFY(s.window->flags().libraryAnalysed);
    QCOMPARE(s.window->mosaic().library.libraryCount, 8);
    QVERIFY2(QualityText.match(s.quality()).hasMatch(), qPrintable(s.quality()));
    QCOMPARE(s.shown("Hist32").size(), QSize(402, 97));
    QCOMPARE(s.shown("Gray32").size(), QSize(402, 20));
    QVERIFY(!s.shown("Recon32").isNull());
    QCOMPARE(s.window->statusPanels()->statusPanel()->text(), s.window->texts().text(90));
    QCOMPARE(QDir(s.bitmaps()).entryList(QDir::Files).size(), 6);
    QVERIFY(s.bitmaps().startsWith(s.dir.path()));
}

// The library is read once, by the Initiate: the analysis then works from the tables even after
// the pictures and the index have gone.
void TestGreyWindow::refreshAfterInitiateKeepsTheLibrary() {
    Stage s;
    s.window->AnalyzeAndInitiate(s.find<QObject>("InitBtn"));
    QVERIFY(s.window->flags().libraryAnalysed);
    QVERIFY(QDir(s.folder("Library")).removeRecursively());
    QFile::remove(s.window->folders().libraryIndexFile());
    s.find<QPushButton>("RefreshBtn")->click();
    QVERIFY2(s.told.isEmpty(), qPrintable(s.told.join('\n')));
    QVERIFY(QualityText.match(s.quality()).hasMatch());
    // Still missing, so the analysis did not write the index anew.
    QVERIFY(!QFile::exists(s.window->folders().libraryIndexFile()));
}

// More cells than pictures: the true ratio shortens the library's bars, and its click analyses.
void TestGreyWindow::trueRatioRedrawsTheHistograms() {
    Stage s;
    s.find<QPushButton>("RefreshBtn")->click();
    const QImage plain = s.shown("Hist32");
    // Removed so that its return shows that the click wrote it.
    QFile::remove(s.bitmaps() + "/colz32.bmp");
    s.find<QCheckBox>("CBTrueRatio")->click();
    QVERIFY(s.find<QCheckBox>("CBTrueRatio")->isChecked());
    QVERIFY(QFile::exists(s.bitmaps() + "/colz32.bmp"));
    const QImage ratio = s.shown("Hist32");
    // Counts the pixels in the lower half that differ from the background, which is sampled three
    // rows up from the bottom. In a picture of 402 by 97 that covers rows 49 to 95 and columns 1
    // to 400, leaving out the outermost pixels.
    auto inkBelow = [](const QImage& img) {
        int n = 0;
        const QRgb face = img.pixel(200, img.height() - 3);
        for (int y = 49; y < img.height() - 1; ++y)
            for (int x = 1; x < img.width() - 1; ++x)
                n += img.pixel(x, y) != face;
        return n;
    };
    // With 1000 pixels before, fewer than 250 may be left. A blank plain histogram fails too, as
    // no count is below zero.
    QVERIFY2(inkBelow(ratio) < inkBelow(plain) / 4,
             qPrintable(QStringLiteral("%1 %2").arg(inkBelow(ratio)).arg(inkBelow(plain))));
}

void TestGreyWindow::bitmapThatCannotBeWrittenIsLogged() {
    Stage s;
    // A folder with the bitmap's name makes the write fail; the analysis should log that and still
    // finish.
    QVERIFY(QDir().mkpath(s.bitmaps() + "/grey32_1.bmp"));
    s.find<QPushButton>("RefreshBtn")->click();
    QVERIFY(s.logged("grey32_1.bmp"));
    QVERIFY(QualityText.match(s.quality()).hasMatch());
    QVERIFY(!s.shown("Recon32").isNull());
    QCOMPARE(s.window->statusPanels()->statusPanel()->text(), s.window->texts().text(90));
}

void TestGreyWindow::emptyLibraryStopsTheAnalysis() {
    Stage s;
    // Emptied after the window is built. The folder itself stays, so the analysis meets no
    // pictures rather than no folder.
    for (const QString& f : QDir(s.folder("Library")).entryList(QDir::Files))
        QFile::remove(s.folder("Library") + "/" + f);
    s.find<QPushButton>("RefreshBtn")->click();
    QCOMPARE(s.told.size(), 1); // the library analysis says the folder is empty
    QVERIFY(!s.window->flags().libraryAnalysed);
    QCOMPARE(s.quality(), QStringLiteral("Gray quality: 100%"));
    QVERIFY(s.shown("Hist32").isNull());
}

void TestGreyWindow::writesScreenForLooking() {
    const QStringList dirs = qEnvironmentVariable("VELMORA_SCREENS").split(QLatin1Char(':'));
    // An unset variable splits into one empty part, so an ordinary run skips here.
    if (dirs.size() != 2) QSKIP("set VELMORA_SCREENS to <data dir>:<out dir> to write screenshots");
    messages::setSink([](messages::Kind, const QString&) { return true; });
    TForm1 w(dirs.at(0));
    w.resize(1280, 800);
    w.show();
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl3"));
    pages->setCurrentWidget(w.findChild<QWidget*>(QStringLiteral("TabCol")));
    w.findChild<QPushButton*>(QStringLiteral("RefreshBtn"))->click();
    // Runs the event loop for a while, so layout and painting can catch up before the grab.
    QTest::qWait(200);
    QVERIFY(w.grab().save(dirs.at(1) + QStringLiteral("/TabCol.png")));
    w.findChild<QCheckBox*>(QStringLiteral("CBTrueRatio"))->click();
    QTest::qWait(200);
    QVERIFY(w.grab().save(dirs.at(1) + QStringLiteral("/TabCol-ratio.png")));
    messages::setSink({});
}

QTEST_MAIN(TestGreyWindow)
#include "tst_greywindow.moc"
