/*
 * Pins down how the operator's controls start and how stored settings reach them. The tests build
 * a test::AllPanels, look controls up by object name below its root, and compare ranges, start
 * values, list entries and states with tables; a data-driven test gets a new set of panels for
 * every row, so a changed control cannot affect the next row. Settings travel from controls to
 * AppSettings to IniFile and back through the same functions in reverse, which the smooth motion
 * test follows end to end. The names in the tables are therefore part of the contract: renaming a
 * control breaks its lookup.
 */
#include "AllPanels.h"
#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "live/PictureQueue.h"
#include "media/transitions/TransitionNames.h"
#include "platform/Folders.h"
#include "ui/AppState.h"
#include "ui/ImageListModel.h"
#include "ui/SettingsBinder.h"
#include "ui/panels/ColourSwatch.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace velmora;

namespace {
// Holds integer and real controls alike as doubles, so one table can describe both. The small
// whole numbers of the integer controls convert exactly.
struct Range {
    double min = 0, max = 0, value = 0;
    // Tells a control that really has the range 0 to 0 from an object that is no numeric control
    // at all.
    bool found = false;
};

// Tries the three numeric kinds in turn. QSpinBox and QDoubleSpinBox are siblings in Qt, neither
// derived from the other, so each needs its own cast; a null pointer or another kind of object
// falls through to a Range with found still false.
Range rangeOf(QObject* o) {
    if (auto* s = qobject_cast<QAbstractSlider*>(o))
        return {double(s->minimum()), double(s->maximum()), double(s->value()), true};
    if (auto* s = qobject_cast<QSpinBox*>(o))
        return {double(s->minimum()), double(s->maximum()), double(s->value()), true};
    if (auto* s = qobject_cast<QDoubleSpinBox*>(o)) return {s->minimum(), s->maximum(), s->value(), true};
    return {};
}
} // namespace

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Every numeric control the settings file fills, with the file's range and default, and the
    // operator settings that start from fixed values at every start.
    void numericControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("start");
        QTest::newRow("BrightBar") << "BrightBar" << -50.0 << 50.0 << 0.0;
        QTest::newRow("ContrastBar") << "ContrastBar" << -50.0 << 50.0 << 0.0;
        QTest::newRow("SaturationBar") << "SaturationBar" << -100.0 << 100.0 << 0.0;
        QTest::newRow("RedBar") << "RedBar" << -100.0 << 100.0 << 0.0;
        QTest::newRow("GreenBar") << "GreenBar" << -100.0 << 100.0 << 0.0;
        QTest::newRow("BlueBar") << "BlueBar" << -100.0 << 100.0 << 0.0;
        // DuraEdit is a field with half-second steps, while the bars around it count in whole
        // numbers; rangeOf() hides that difference from the table.
        QTest::newRow("DuraEdit") << "DuraEdit" << 6.0 << 15.0 << 8.0;
        QTest::newRow("FreqBox") << "FreqBox" << 1.0 << 60.0 << 6.0;
        QTest::newRow("FrameBox") << "FrameBox" << 10.0 << 50.0 << 15.0;
        QTest::newRow("BlendBar") << "BlendBar" << 0.0 << 50.0 << 8.0;
        QTest::newRow("ShowBar") << "ShowBar" << 0.0 << 120.0 << 10.0;
        QTest::newRow("FlyBar") << "FlyBar" << 1.0 << 120.0 << 10.0;
        QTest::newRow("SleepBar") << "SleepBar" << 0.0 << 120.0 << 10.0;
        QTest::newRow("WaitBar") << "WaitBar" << 0.0 << 360.0 << 20.0;
        QTest::newRow("BoothBar") << "BoothBar" << 0.0 << 120.0 << 10.0;
        QTest::newRow("ComBar") << "ComBar" << 60.0 << 14410.0 << 1200.0;
        QTest::newRow("PictBar") << "PictBar" << 0.0 << 360.0 << 10.0;
        QTest::newRow("SnapEdit") << "SnapEdit" << 10.0 << 300.0 << 60.0;
        QTest::newRow("CellSpin") << "CellSpin" << 24.0 << 96.0 << 48.0;
        QTest::newRow("AmountSpin") << "AmountSpin" << 16.0 << 96.0 << 40.0;
        QTest::newRow("Qbar") << "Qbar" << 0.0 << 100.0 << 90.0;
        QTest::newRow("DistBar") << "DistBar" << 0.0 << 15.0 << 6.0;
        QTest::newRow("ShapeBar") << "ShapeBar" << 56.0 << 178.0 << 75.0;
        QTest::newRow("BlendBar2") << "BlendBar2" << 0.0 << 80.0 << 15.0;
        QTest::newRow("ColBar2") << "ColBar2" << 0.0 << 80.0 << 15.0;
        QTest::newRow("StartSizeBar") << "StartSizeBar" << 20.0 << 100.0 << 100.0;
        QTest::newRow("RateBox") << "RateBox" << 10.0 << 50.0 << 24.0;
        QTest::newRow("RelaxBar") << "RelaxBar" << 0.0 << 100.0 << 80.0;
        QTest::newRow("RefreshSpin") << "RefreshSpin" << 25.0 << 100.0 << 50.0;
        QTest::newRow("Duration") << "Duration" << 0.0 << 600.0 << 0.0;
        // The fields take what the settings file keeps, or a stored time would be cut on reading.
        for (const char* fade : {"PictFadeIn", "PictFadeOut", "VidFadeIn", "VidFadeOut"})
            QTest::newRow(fade) << fade << ranges::fade.min << ranges::fade.max << 4.5;
    }
    void numericControls() {
        QFETCH(QString, name);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, start);
        test::AllPanels w;
        // Searches for plain QObject, so a second object of another class with the same name also
        // counts. Exactly one hit is required before front() is used, which would be undefined on
        // an empty list.
        const auto all = w.root.findChildren<QObject*>(name);
        QCOMPARE(all.size(), 1);
        const Range r = rangeOf(all.front());
        QVERIFY2(r.found, "not a slider or number field");
        QCOMPARE(r.min, min);
        QCOMPARE(r.max, max);
        QCOMPARE(r.value, start);
    }

    void halfSecondSteps() {
        test::AllPanels w;
        for (const char* name : {"DuraEdit", "PictFadeIn", "PictFadeOut", "VidFadeIn", "VidFadeOut"}) {
            // The typed lookup also proves that the field is a real-number one; an integer spin
            // box could not hold half seconds.
            auto* s = w.get<QDoubleSpinBox>(name);
            QVERIFY2(s, name);
            QCOMPARE(s->singleStep(), 0.5);
            QCOMPARE(s->decimals(), 1);
        }
        // A stored 47 tenths must show as 4.7 s, not snap to the step.
        auto* fade = w.get<QDoubleSpinBox>("VidFadeIn");
        QCOMPARE(fade->value(), 4.5);
        fade->setValue(4.7);
        // QCOMPARE compares doubles with a tolerance, so the binary rounding of 4.7 does not
        // matter, while a snap to 4.5 or 5.0 would fail.
        QCOMPARE(fade->value(), 4.7);
    }

    // count is the number of entries, index the entry selected at the start and item its text.
    // Checking the text as well as the index catches a list whose entries were reordered without
    // changing their number.
    void lists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("item");
        // The four transition lists share the 242 entries of TransitionNames() and differ only in
        // the entry they start on.
        QTest::newRow("PictTransInBox")
            << "PictTransInBox" << 242 << 139 << "Diagonal Sweep Counter-Clockwise";
        QTest::newRow("PictTransOutBox") << "PictTransOutBox" << 242 << 140 << "Half Sweep Clockwise";
        QTest::newRow("VideoTransInBox") << "VideoTransInBox" << 242 << 187 << "Page Flip";
        QTest::newRow("VideoTransOutBox") << "VideoTransOutBox" << 242 << 189 << "Reverse Page Flip";
        QTest::newRow("EngineBox") << "EngineBox" << 4 << 0 << "Random placement";
        QTest::newRow("FlyBox") << "FlyBox" << 4 << 3 << "Random";
        QTest::newRow("RebuildBox") << "RebuildBox" << 6 << 0 << "1 x 1";
        QTest::newRow("MaskBox") << "MaskBox" << 9 << 0 << "No mask";
        QTest::newRow("TransparentBox") << "TransparentBox" << 3 << 0 << "Do not cut out transparent parts";
        QTest::newRow("DynamicBox") << "DynamicBox" << 63 << 0 << "Use a mask";
        QTest::newRow("SceneBox1") << "SceneBox1" << 2 << 0 << "Start with visible mosaic";
        QTest::newRow("SceneBox3") << "SceneBox3" << 4 << 0 << "Random placement";
        QTest::newRow("SceneBox6") << "SceneBox6" << 3 << 0 << "Do not cut out transparent parts";
        // These three start empty. A QComboBox without entries has current index -1 and an empty
        // current text, which is what the row expects.
        QTest::newRow("CodecBox") << "CodecBox" << 0 << -1 << "";
        QTest::newRow("CamBox") << "CamBox" << 0 << -1 << "";
        QTest::newRow("FormatBox") << "FormatBox" << 0 << -1 << "";
    }
    void lists() {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, item);
        test::AllPanels w;
        auto* box = w.root.findChild<QComboBox*>(name);
        QVERIFY(box);
        QCOMPARE(box->count(), count);
        QCOMPARE(box->currentIndex(), index);
        QCOMPARE(box->currentText(), item);
    }

    void transitionTable() {
        // Spot checks at both ends guard the order, since the position of a name is its number in
        // the lists: one entry inserted or lost in between changes the size or moves the last
        // name.
        const QStringList& names = TransitionNames();
        QCOMPARE(names.size(), 242);
        QCOMPARE(names.front(), QStringLiteral("None"));
        QCOMPARE(names.at(1), QStringLiteral("Random transition"));
        QCOMPARE(names.at(2), QStringLiteral("Cross Fade"));
        QCOMPARE(names.back(), QStringLiteral("3D Cube Rotate from Bottom"));
    }

    // The movement list must decode the same before and after a language: path-major, ten movements each.
    void designMovements() {
        // From entry 2 on, the index is 2 + 10 * path + movement. Entry 12 is path 1, movement 0,
        // and entry 61 is path 5, movement 9. Two entries before the block and one after it make 2
        // + 60 + 1 = 63, the count that DynamicBox has in lists_data().
        const QStringList items = AnimationPage::DesignMovementItems();
        QCOMPARE(items.size(), 63);
        QCOMPARE(items.at(2), QStringLiteral("Random linear - Linear"));
        QCOMPARE(items.at(11), QStringLiteral("Blowing to right - Linear"));
        QCOMPARE(items.at(12), QStringLiteral("Random linear - Spiral"));
        QCOMPARE(items.at(61), QStringLiteral("Blowing to right - Vortex"));
        QCOMPARE(items.at(62), QStringLiteral("Vibrate"));
    }

    void checksAndButtonsStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        // Check boxes and radio buttons share the tables, because the test reads both through
        // QAbstractButton.
        for (const char* off : {"CBTrueRatio", "CBSnap", "CBMirror", "CBAutoConv", "CBMessage", "CBFull",
                                "CBBorder", "RBInterOn", "CBClear", "CBInvert", "CBCopy", "CBForceGray",
                                "CorrectBox", "CorrectBox2", "CBVideo"})
            QTest::newRow(off) << off << false;
        for (const char* on : {"CBSlow", "SmoothMotion", "RBInterOff", "CBMute", "CBMute2", "RBBooth"})
            QTest::newRow(on) << on << true;
    }
    void checksAndButtonsStart() {
        QFETCH(QString, name);
        QFETCH(bool, checked);
        test::AllPanels w;
        auto* b = w.root.findChild<QAbstractButton*>(name);
        QVERIFY(b);
        // A plain push button would report isChecked() as false and pass an "off" row by accident.
        QVERIFY(b->isCheckable());
        QCOMPARE(b->isChecked(), checked);
    }

    // The settings reader assigns every stored value: check boxes, lists and number fields run
    // their handlers even when the value stays (an opened project re-applies what it holds);
    // sliders only on a change.
    void assignmentRunsHandlers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("emitted");
        // value is a number for fields and sliders, an index for lists and 0 or 1 for check boxes.
        // Qt's own setters stay silent when the value does not change, so the "same" rows hold
        // only if SetControlValue() does more than call them. The "changed" rows guard the other
        // side: the handlers must run once, not twice.
        QTest::newRow("number field, same") << "CellSpin" << 48.0 << 1;
        QTest::newRow("number field, changed") << "CellSpin" << 50.0 << 1;
        QTest::newRow("real field, same") << "VidFadeIn" << 4.5 << 1;
        QTest::newRow("list, same") << "EngineBox" << 0.0 << 1;
        QTest::newRow("check box, same") << "CBClear" << 0.0 << 1;
        QTest::newRow("check box, changed") << "CBClear" << 1.0 << 1;
        QTest::newRow("slider, same") << "Qbar" << 90.0 << 0;
        QTest::newRow("slider, changed") << "Qbar" << 50.0 << 1;
    }
    void assignmentRunsHandlers() {
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(int, emitted);
        test::AllPanels w;
        QObject* o = w.root.findChild<QObject*>(name);
        // Made only now, after the panels are built, so signals sent during construction are not
        // counted. Each kind of control has its own change signal, hence the chain of casts.
        std::unique_ptr<QSignalSpy> spy;
        if (auto* s = qobject_cast<QAbstractSlider*>(o))
            spy = std::make_unique<QSignalSpy>(s, &QAbstractSlider::valueChanged);
        else if (auto* d = qobject_cast<QDoubleSpinBox*>(o))
            spy = std::make_unique<QSignalSpy>(d, &QDoubleSpinBox::valueChanged);
        else if (auto* i = qobject_cast<QSpinBox*>(o))
            spy = std::make_unique<QSignalSpy>(i, &QSpinBox::valueChanged);
        else if (auto* c = qobject_cast<QComboBox*>(o))
            spy = std::make_unique<QSignalSpy>(c, &QComboBox::currentIndexChanged);
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            spy = std::make_unique<QSignalSpy>(b, &QAbstractButton::toggled);
        // Stays null if the name finds nothing or the control is of none of these kinds.
        QVERIFY(spy);
        SetControlValue(&w.root, qPrintable(name), value);
        QCOMPARE(spy->count(), emitted);
    }

    // Smooth motion switched off is written and comes back off in a fresh window; a file from
    // before it existed leaves it on.
    void smoothMotionThroughTheSettingsFile() {
        FolderSet folders;
        AppFlags flags;
        test::AllPanels w;
        // Off is the opposite of the start state, so an unchecked box in the second window can
        // only come from the file.
        w.get<QCheckBox>("SmoothMotion")->setChecked(false);
        IniFile ini;
        WriteAppSettings(CollectSettingsFromControls(&w.root, AppSettings{}, folders, flags), ini);
        QCOMPARE(ini.readString(QStringLiteral("Cinema"), QStringLiteral("Smooth motion")),
                 QStringLiteral("0"));
        test::AllPanels back;
        ApplySettingsToControls(&back.root, ReadAppSettings(ini, {}), folders, flags);
        QVERIFY(!back.get<QCheckBox>("SmoothMotion")->isChecked());
        // Goes to the window whose box was just switched off. A missing key must therefore
        // actively switch it on again; leaving the control untouched would fail here.
        ApplySettingsToControls(
            &back.root, ReadAppSettings(IniFile::fromText(QStringLiteral("[Cinema]\n")), {}), folders, flags);
        QVERIFY(back.get<QCheckBox>("SmoothMotion")->isChecked());
    }

    // Radio groups must not steal each other's check: the interlace pair and the six locations.
    void radioGroupsAreIndependent() {
        test::AllPanels w;
        // Qt makes radio buttons with the same parent exclusive unless they are grouped. If both
        // sets were one group, checking RBSource would clear RBInterOff, which is checked from the
        // start.
        w.get<QRadioButton>("RBSource")->setChecked(true);
        QVERIFY(w.get<QRadioButton>("RBInterOff")->isChecked());
        w.get<QRadioButton>("RBInterOn")->setChecked(true);
        QVERIFY(w.get<QRadioButton>("RBSource")->isChecked());
        // The counterpart: RBVideo and RBSource belong to the same group, so checking one must
        // clear the other.
        w.get<QRadioButton>("RBVideo")->setChecked(true);
        QVERIFY(!w.get<QRadioButton>("RBSource")->isChecked());
    }

    void mainButtons() {
        test::AllPanels w;
        for (const char* enabled : {"MosBtn", "ShowBtn", "InitBtn", "Button9"})
            QVERIFY2(w.get<QPushButton>(enabled)->isEnabled(), enabled);
        // These wait for something to happen first and must not be clickable in fresh panels.
        for (const char* disabled : {"StartBtn", "RecordBtn", "TestCinemaBtn", "ForceCinemaBtn"})
            QVERIFY2(!w.get<QPushButton>(disabled)->isEnabled(), disabled);
        QCOMPARE(w.get<QWidget>("LeftPanel")->width(), 265);
        QCOMPARE(w.get<QLabel>("Label28")->text(), QStringLiteral("Mosaic size (pixels): 1024 x 768"));
        QCOMPARE(w.get<QLineEdit>("RecordName")->text(), QStringLiteral("Recording.avi"));
        QCOMPARE(w.get<ColourSwatch>("BackCol")->colour(), QColor(Qt::black));
        QVERIFY(w.get<QWidget>("ScreenProg")->isHidden());
        QVERIFY(w.get<QWidget>("PlayerImg")->isHidden());
    }

    void imagesGrid() {
        test::AllPanels w;
        auto* grid = w.get<QTableView>("StringGrid");
        QVERIFY(grid);
        // One column for each of the four titles that setTitles() receives in the next test.
        QCOMPARE(grid->model()->columnCount(), 4);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // The design widths are a floor: titles of any language and long file names are never cut;
    // short ones give the room back.
    void imagesGridFitsTitlesAndNames_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("English") << QStringList{" No.", " Picture", " Shown", " Booth"};
        QTest::newRow("German") << QStringList{" Nr.", " Bild", " Gezeigt", " Fotobox"};
        QTest::newRow("long") << QStringList{" Laufende Nummer", " Dateiname des Bildes", " Wie oft gezeigt",
                                             " Von der Fotobox"};
    }
    void imagesGridFitsTitlesAndNames() {
        QFETCH(QStringList, titles);
        test::AllPanels w;
        auto* grid = w.get<QTableView>("StringGrid");
        auto* model = qobject_cast<ImageListModel*>(grid->model());
        // Widens the columns with long titles first. The titles under test then replace them, so a
        // column that only ever grows would fail the exact comparison below for the short ones.
        model->setTitles(
            {" Laufende Nummer", " Dateiname des Bildes", " Wie oft gezeigt", " Von der Fotobox"});
        model->setTitles(titles);
        // The least width of each column in pixels, in the order of the titles.
        const int design[] = {44, 216, 44, 44};
        // Titles are measured in the header's font, which may differ from the font of the cells
        // used for file names further down.
        const QFontMetrics metrics(grid->horizontalHeader()->font());
        for (int c = 0; c < 4; ++c) {
            const int text = metrics.horizontalAdvance(titles.at(c));
            // A title needs its text plus at least 8 pixels. With a text of 60 the first column
            // must be 68 or wider; with 20 it must be exactly 44, because 20 + 24 still fits the
            // design width. Between the two limits only the lower bound is checked, as the style's
            // margin varies.
            QVERIFY2(grid->columnWidth(c) >= std::max(design[c], text + 8), qPrintable(titles.at(c)));
            if (text + 24 <= design[c]) QCOMPARE(grid->columnWidth(c), design[c]); // with room for any margin
        }

        PictureQueue queue;
        model->setQueue(&queue);
        const QString longName = QStringLiteral("Hochzeit_Mueller_Schmidt_2026-12-14_Fotobox_0042.jpg");
        // The names arrive after the queue was attached, so the column has to follow later changes
        // of the queue and not just its content at setQueue().
        queue.refill({QStringLiteral("a.jpg"), longName});
        QVERIFY(grid->columnWidth(1) >= grid->fontMetrics().horizontalAdvance(longName));
        // The queue is declared after the panels and so is destroyed before them. The model has to
        // let go of its address while it is still valid.
        model->setQueue(nullptr);
    }

    // Code finds controls by name, so a name used twice would silently reach the wrong one.
    void namesAreUnique() {
        test::AllPanels w;
        QSet<QString> seen;
        QStringList twice;
        // The search is recursive and takes in objects that are not widgets, such as models and
        // actions, since a lookup by name can hit those as well.
        for (QObject* o : w.root.findChildren<QObject*>()) {
            const QString name = o->objectName();
            // Qt names the inner parts of its own widgets; those are not ours.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
                qobject_cast<QTabBar*>(o->parent()))
                continue;
            if (seen.contains(name)) twice << name;
            seen.insert(name);
        }
        // Names are collected first and reported together, so one run lists all the duplicates.
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1String(", "))));
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
