/*
 * Runs a complete main window on a temporary data folder and checks, by pixels, sizes and
 * messages, how colour corrections and tile frames react to its controls. Apart from the
 * screenshot test, the tests build a Stage of their own, move sliders, boxes and list rows, then
 * read the result from the preview or the panels. Messages that would go to the operator are
 * collected in Stage::told instead, so a test can check both the wording and how often it was
 * said. Frames depend on the mosaic's measurements, so those tests either fake the grid or run
 * AnalyzeAndInitiate first.
 */
#include "ShowFolders.h"
#include "TestPictures.h"
#include "ui/CorrectionsPanel.h"
#include "ui/FramesPanel.h"
#include "ui/MosaicBuilder.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/TForm1.h"
#include "ui/panels/PicturePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;

namespace {

using testing::Patches;

// An opaque border around a fully transparent inside that starts at x = inside.
QImage PhotoFramePicture(int w, int h, int inside, bool withAlpha = true) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgba(150, 110, 60, 255));
    // With withAlpha false the loop never runs, so the picture stays one solid colour, and the
    // conversion below then drops the alpha channel altogether.
    for (int y = inside; y < h - inside && withAlpha; ++y)
        for (int x = inside; x < w - inside; ++x)
            img.setPixel(x, y, qRgba(0, 0, 0, 0));
    return withAlpha ? img : img.convertToFormat(QImage::Format_RGB32);
}

// A data folder with a source picture, a small library and three photo frames; the window on it.
struct Stage {
    // Declared before the window so that it is destroyed after it: the folder still exists while
    // the window is being torn down.
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
    QStringList told;

    QString folder(const char* name) const { return dir.filePath(QLatin1String(name)); }

    Stage() {
        // Set before the window is created, so that messages raised during its construction are
        // recorded too. Returning true answers the message at once.
        messages::setSink([this](messages::Kind, const QString& text) {
            told << text;
            return true;
        });
        testing::MakeShowFolders(dir, 8);
        QDir().mkpath(folder("Frames"));
        // The prefixes a, b and c fix the sorted order, and clickFrame(0), (1) and (2) rely on it:
        // square, not square, and square without a transparent inside.
        PhotoFramePicture(90, 90, 20).save(folder("Frames") + "/a-square.png");
        PhotoFramePicture(120, 90, 20).save(folder("Frames") + "/b-wide.png");
        PhotoFramePicture(90, 90, 20, false).save(folder("Frames") + "/c-opaque.png");
        window = std::make_unique<TForm1>(dir.path());
        SetControlValue(window.get(), "CellSpin", 24);
        SetControlValue(window.get(), "AmountSpin", 16);
    }
    // Runs before the members are destroyed. The sink holds a pointer to this Stage, so it has to
    // go before told does.
    ~Stage() { messages::setSink({}); }

    template <typename T> T* find(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    CorrectionsPanel* corrections() const { return window->findChild<CorrectionsPanel*>(); }
    FramesPanel* frames() const { return window->findChild<FramesPanel*>(); }
    QImage preview() const { return find<PicturePreview>("FilterImg")->picture(); }
    // Falls back to the English wording when the window has no text for that number, so
    // expectations hold with or without a language text.
    QString text(int n, const char* english) const {
        const QString t = window->texts().text(n);
        return t.trimmed().isEmpty() ? QString::fromUtf8(english) : t;
    }
    // Selecting a row from code does not emit itemClicked, which Qt sends for a mouse click, so
    // the signal is emitted by hand after the row is current.
    void clickFrame(int row) {
        auto* list = find<QListWidget>("MultiFrame");
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    }
    // A mosaic of 400 x 300 in cells of 40 x 30, without building one.
    void fakeMosaic() {
        // A reference, so the numbers go into the window's own grid. They must be set before a
        // frame is expected; without them FrameBitmap is null.
        MosaicGrid& g = window->mosaic().grid;
        g.cellWidth = 40;
        g.cellHeight = 30;
        g.mosaicWidth = 400;
        g.mosaicHeight = 300;
    }
};

// Forces the alpha to 255, as qRgb does, so that comparisons look at the colour alone whatever the
// picture's format.
QRgb At(const QImage& img, int x, int y) {
    return img.pixel(x, y) | 0xff000000u;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the one of the same name.
class TestCorrections : public QObject {
    Q_OBJECT
private slots:
    void previewFollowsSlidersAndReset();
    void sampleScaledToWidth_data();
    void sampleScaledToWidth();
    void openingAnotherSample();
    void frameFollowsMaskBoxAndStartSize();
    void initiateBuildsTheFrame();
    void photoFrameWarnings();
    void writesScreensForLooking();
};

// The preview shows the sample with the six settings, whatever the two check boxes say;
// Reset brings every slider and the untouched sample back.
void TestCorrections::previewFollowsSlidersAndReset() {
    Stage s;
    QImage grey(48, 36, QImage::Format_RGB888);
    grey.fill(QColor(200, 100, 40));
    s.corrections()->SetCorrectionSample(grey);
    // The sample is scaled to a width of 480, here ten times: 48 x 36 becomes 480 x 360.
    QCOMPARE(s.preview().size(), QSize(480, 360));
    QCOMPARE(At(s.preview(), 5, 5), qRgb(200, 100, 40));

    // The slider value is added to the channel and clipped: 200 + 100 = 300 gives 255, while green
    // and blue stay.
    s.find<QSlider>("RedBar")->setValue(100);
    QCOMPARE(At(s.preview(), 5, 5), qRgb(255, 100, 40));
    s.find<QSlider>("SaturationBar")->setValue(-100); // grey first, then red added
    const int mean = 113;                             // (200 + 100 + 40) / 3 = 113.3
    // Gives 213, 113, 113. Adding red before removing the colour would give three equal channels
    // instead. The point lies in the corner opposite the earlier one, so the whole picture must
    // have been redone.
    QCOMPARE(At(s.preview(), 470, 350), qRgb(qMin(255, mean + 100), mean, mean));
    s.find<QSlider>("BrightBar")->setValue(25);
    // The brightness label shows twice the slider value, 25 as 50, whereas saturation is shown as
    // it is. Taking the part after the colon keeps the caption's language out of the comparison.
    QCOMPARE(s.find<QLabel>("BrightnessLbl")->text().section(QLatin1Char(':'), 1).trimmed(),
             QStringLiteral("50"));
    QCOMPARE(s.find<QLabel>("SaturationLbl")->text().section(QLatin1Char(':'), 1).trimmed(),
             QStringLiteral("-100"));
    const QImage corrected = s.preview();
    s.find<QCheckBox>("CorrectBox2")->click();
    QCOMPARE(s.preview(), corrected);

    s.find<QPushButton>("ResetFilterBtn")->click();
    for (const char* bar : {"BrightBar", "ContrastBar", "SaturationBar", "RedBar", "GreenBar", "BlueBar"})
        QCOMPARE(s.find<QSlider>(bar)->value(), 0);
    QCOMPARE(s.preview(), s.corrections()->CorrectionSample());
    QCOMPARE(s.find<QLabel>("RedLbl")->text().section(QLatin1Char(':'), 1).trimmed(), QStringLiteral("0"));

    // What the live sequence takes for its worker: the settings at the time it was asked.
    s.find<QSlider>("BlueBar")->setValue(-100);
    // The returned function must carry its own copy of the settings. Blue goes back to 0 before it
    // is used, yet the tile, changed in place, still loses 100: 40 - 100 is clipped to 0.
    const auto correct = s.corrections()->correction();
    s.find<QSlider>("BlueBar")->setValue(0);
    QImage tile = grey;
    correct(tile);
    QCOMPARE(At(tile, 0, 0), qRgb(200, 100, 0));
}

// The height is picture height * 480 / picture width. For 7 x 3 that is 1440 / 7 = 205.7, so 206.
// For 960 x 5 it is exactly 2.5, the row that tells rounding to even (2) from rounding up (3).
void TestCorrections::sampleScaledToWidth_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("sample");
    QTest::newRow("4:3") << QSize(200, 150) << QSize(480, 360);
    QTest::newRow("height rounds up: 205.7") << QSize(7, 3) << QSize(480, 206);
    QTest::newRow("half rounds to even: 2.5") << QSize(960, 5) << QSize(480, 2);
    QTest::newRow("larger than the sample") << QSize(1200, 1000) << QSize(480, 400);
}

void TestCorrections::sampleScaledToWidth() {
    QFETCH(QSize, picture);
    QFETCH(QSize, sample);
    Stage s;
    s.corrections()->SetCorrectionSample(Patches(picture.width(), picture.height(), 3));
    QCOMPARE(s.corrections()->CorrectionSample().size(), sample);
    QCOMPARE(s.corrections()->CorrectionSample().format(), QImage::Format_RGB888);
}

void TestCorrections::openingAnotherSample() {
    Stage s;
    QCOMPARE(s.corrections()->CorrectionSample().size(), QSize(480, 360)); // the source picture at start-up
    const QString png = s.folder("Sources") + "/other.png", bad = s.folder("Sources") + "/bad.png";
    Patches(240, 100, 5).save(png);
    QFile broken(bad);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    QString chosen;
    // Replaces the question for a file. The lambda holds chosen by reference, so each later
    // assignment decides what the next double click opens.
    s.corrections()->choosePicture = [&chosen] { return chosen; };
    auto* filterImg = s.find<PicturePreview>("FilterImg");

    chosen = png;
    emit filterImg->doubleClicked();
    QCOMPARE(s.corrections()->CorrectionSample().size(), QSize(480, 200));
    QCOMPARE(s.preview().size(), QSize(480, 200));

    chosen.clear(); // cancelled: the sample stays
    emit filterImg->doubleClicked();
    QCOMPARE(s.preview().size(), QSize(480, 200));
    QVERIFY(s.told.isEmpty());

    chosen = bad; // unreadable: an empty preview and a warning naming the file
    emit filterImg->doubleClicked();
    QVERIFY(s.corrections()->CorrectionSample().isNull());
    QVERIFY(s.preview().isNull());
    QCOMPARE(s.told.size(), 1);
    QVERIFY(s.told.last().endsWith(QStringLiteral("bad.png")));
    s.find<QSlider>("RedBar")->setValue(30); // the corrections keep working without a sample
    QVERIFY(s.preview().isNull());
}

void TestCorrections::frameFollowsMaskBoxAndStartSize() {
    Stage s;
    FramesPanel* frames = s.frames();
    auto* mask = s.find<QComboBox>("MaskBox");
    mask->setCurrentIndex(7);
    QCOMPARE(frames->FrameBorder(), 0); // no mosaic yet
    QVERIFY(frames->FrameBitmap().isNull());

    s.fakeMosaic();
    // 95 % of 400 is 380, and the cell's 40 x 30 shape makes the height 380 * 30 / 40 = 285.
    mask->setCurrentIndex(3);
    QCOMPARE(frames->FrameBorder(), 24);
    QCOMPARE(frames->FrameBitmap().size(), QSize(380, 285)); // 95 % of 400, in the cell's shape
    mask->setCurrentIndex(7);
    QCOMPARE(frames->FrameBorder(), 12);
    // Columns count from 0, so with a border of 12 the last border column is 11 and the white
    // inside starts at 12.
    QCOMPARE(At(frames->FrameBitmap(), 11, 100), qRgb(250, 250, 250));
    QCOMPARE(At(frames->FrameBitmap(), 12, 100), qRgb(255, 255, 255));

    // Half of 380 is 190, and 190 * 30 / 40 = 142.5.
    s.find<QSlider>("StartSizeBar")->setValue(50);
    QCOMPARE(frames->FrameBitmap().size(), QSize(190, 142)); // 142.5 rounds to even

    // While a picture is being prepared the frame stays; the next build takes the new choice.
    s.window->flags().preparingPicture = true;
    mask->setCurrentIndex(0);
    QCOMPARE(frames->FrameBorder(), 12);
    s.window->flags().preparingPicture = false;
    frames->BuildCellFrame();
    QCOMPARE(frames->FrameBorder(), 0);
    // A border of 0 still gives a bitmap of full size; it is null only while there is no mosaic.
    QCOMPARE(frames->FrameBitmap().size(), QSize(190, 142));
}

void TestCorrections::initiateBuildsTheFrame() {
    Stage s;
    SetControlValue(s.window.get(), "MaskBox", 2);
    s.window->AnalyzeAndInitiate(s.find<QObject>("InitBtn"));
    QVERIFY(s.told.isEmpty());
    const TileStartSize start = s.window->builder()->last().startTile;
    // Guards the next comparison, which two empty sizes would also pass.
    QVERIFY(start.width > 0);
    QCOMPARE(s.frames()->FrameBitmap().size(), QSize(start.width, start.height));
    QCOMPARE(s.frames()->FrameBorder(), 20);
}

// A photo frame that is not square is warned about on choosing it; one without a transparent
// inside is warned about once and gives no frame.
void TestCorrections::photoFrameWarnings() {
    Stage s;
    auto* list = s.find<QListWidget>("MultiFrame");
    QCOMPARE(list->count(), 3);
    s.fakeMosaic();

    s.clickFrame(0);
    QVERIFY(s.told.isEmpty());
    // With entry 8 the frame comes from the picture clicked in the list, so the choice made before
    // switching to it must have been kept.
    SetControlValue(s.window.get(), "MaskBox", 8);
    QVERIFY(s.told.isEmpty());
    QCOMPARE(s.frames()->FrameBorder(), 21);

    s.clickFrame(1);
    QCOMPARE(s.told, QStringList{s.text(243, "This photo frame is not square.") + QLatin1Char('\n') +
                                 s.text(244, "Choose a square frame with a transparent inside.")});
    // Both a-square.png and b-wide.png have a 20 pixel border and give 21, so this value does not
    // show which of them is in use.
    QCOMPARE(s.frames()->FrameBorder(), 21); // taken at the next build, used unchanged
    s.frames()->BuildCellFrame();
    QCOMPARE(s.frames()->FrameBorder(), 21);
    QCOMPARE(s.told.size(), 1);

    // Emptied so that the count below covers the opaque picture alone: one warning on the click
    // and none from the three builds after it.
    s.told.clear();
    s.clickFrame(2);
    QCOMPARE(s.told.size(), 1);
    QVERIFY(s.told.last().startsWith(QStringLiteral("c-opaque.png\n")));
    QVERIFY(s.told.last().endsWith(
        s.text(241, "Photo frames must be square and inside must be made transparent")));
    for (int i = 0; i < 3; ++i)
        s.frames()->BuildCellFrame();
    QCOMPARE(s.told.size(), 1); // not again at every build of the evening
    QCOMPARE(s.frames()->FrameBorder(), 0);
    QCOMPARE(s.frames()->cellFrame().problem, PhotoFrameProblem::NoTransparentInside);
    // The two results differ here: frameForTile is null, while FrameBitmap is still a picture,
    // white right into its corners.
    QVERIFY(s.frames()->frameForTile().isNull()); // the tile flies unframed
    const QImage& white = s.frames()->FrameBitmap();
    QCOMPARE(At(white, 0, 0), qRgb(255, 255, 255));
    QCOMPARE(At(white, white.width() - 1, white.height() - 1), qRgb(255, 255, 255));

    // The frame preview shows the sample inside the chosen frame.
    s.clickFrame(0);
    // The click only records the choice; the build puts the square frame in place of the white
    // one.
    s.frames()->BuildCellFrame();
    s.window->resize(1280, 800);
    s.window->show();
    auto* pages = s.find<QTabWidget>("PageControl3");
    pages->setCurrentWidget(s.find<QWidget>("TabFrame"));
    const QImage shown = s.find<PicturePreview>("FramePreview")->picture();
    QCOMPARE(shown.size(), s.frames()->FrameBitmap().size());
    // The corner belongs to the border and must match the frame exactly, while the centre must
    // show something other than the frame's white.
    QCOMPARE(At(shown, 0, 0), At(s.frames()->FrameBitmap(), 0, 0));
    QVERIFY(At(shown, shown.width() / 2, shown.height() / 2) != qRgb(255, 255, 255)); // the sample inside
}

// The two tabs on a real data folder, for a person to look at: VELMORA_SCREENS=<data dir>:<out dir>.
void TestCorrections::writesScreensForLooking() {
    const QStringList dirs = qEnvironmentVariable("VELMORA_SCREENS").split(QLatin1Char(':'));
    // An unset variable splits into one empty part, so ordinary runs skip. A path that itself
    // contains a colon gives more than two parts and skips as well.
    if (dirs.size() != 2) QSKIP("set VELMORA_SCREENS to <data dir>:<out dir> to write screenshots");
    messages::setSink([](messages::Kind, const QString&) { return true; });
    TForm1 w(dirs.at(0));
    w.resize(1280, 800);
    w.show();
    w.AnalyzeAndInitiate(w.findChild<QObject*>(QStringLiteral("InitBtn")));
    // An unset VELMORA_MASK reads as 0.
    SetControlValue(&w, "MaskBox", qEnvironmentVariableIntValue("VELMORA_MASK"));
    SetControlValue(&w, "SaturationBar", 40);
    SetControlValue(&w, "BrightBar", 10);
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl3"));
    for (const char* tab : {"TabCol", "TabFrame"}) {
        pages->setCurrentWidget(w.findChild<QWidget*>(QLatin1String(tab)));
        // Lets the event loop run so that the newly chosen tab is laid out and painted before it
        // is grabbed.
        QTest::qWait(200);
        QVERIFY(w.grab().save(dirs.at(1) + QStringLiteral("/%1.png").arg(QLatin1String(tab))));
    }
    QVERIFY(w.findChild<FramesPanel*>()->FrameBitmap().save(dirs.at(1) + QStringLiteral("/FrameBitmap.png")));
    messages::setSink({});
}

// Widgets need a QApplication, which this macro sets up. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCorrections)
#include "tst_corrections.moc"
