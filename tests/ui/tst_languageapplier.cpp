/*
 * Checks how a language's texts reach the controls: captions set by object name, labels that
 * combine a word with a value, and the entries of the combo boxes. Texts are generated by number,
 * parsed from a small language file written for the test, or read from the language files in the
 * checkout. They are applied to a Window, the panels plus a few menus and labels, with
 * ApplyCaptions or RefillLists, and the controls are then read back. Some tests apply several
 * languages in a row to one Window, because leftovers of the previous language show only then.
 */
#include "AllPanels.h"
#include "TestPaths.h"
#include "config/LanguageFile.h"
#include "ui/LanguageApplier.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {
// Goes through a real file because ReadLanguageFile takes a path. If writing fails or the file is
// refused, the result is an empty InterfaceTexts, so a test sees design captions and not a
// separate error.
InterfaceTexts readLanguage(const QByteArray& content) {
    // Removes the directory and the file when the function returns, by which time the texts have
    // been parsed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.lan"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) return {};
    // Closing flushes the buffered bytes; without it the reader could find an empty or cut-off
    // file under this path.
    f.close();
    return ReadLanguageFile(path).value_or(InterfaceTexts{});
}

// Reads a language file from the checkout by its name without the extension. A file that cannot be
// read yields empty texts, which then shows up as English captions where translated ones are
// expected.
InterfaceTexts shipped(const char* name) {
    return ReadLanguageFile(checkoutPath(QStringLiteral("/data/Languages/")) + QLatin1String(name) +
                            QStringLiteral(".lan"))
        .value_or(InterfaceTexts{});
}

// What a control shows, whatever its kind.
QString captionOf(QObject* o) {
    // One cast covers push buttons, check boxes and radio buttons. None of the five types derives
    // from another, so the order of the tests does not matter. Tab pages match none of them and
    // give an empty string; their captions are read with Window::tabText.
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    return {};
}

// A second prefix makes a second language that differs in every entry, so a text left over from
// the first one is recognisable.
InterfaceTexts numberedTexts(const QString& prefix = QStringLiteral("T")) {
    InterfaceTexts t;
    for (int n = 1; n <= InterfaceTexts::Count; ++n)
        t.setText(n, prefix + QString::number(n));
    return t;
}

// The menu and status parts belong to the window; a few stand-ins show that menus, actions and
// plain labels outside the panels are reached by name too.
struct Window : test::AllPanels {
    // Parented to root so that a search by name from there finds them, and so that root deletes
    // them. The base class is constructed before these members, so root already exists here. The
    // action is reached through its menu.
    QMenu* file = new QMenu(QStringLiteral("File"), &root);
    QAction* save = file->addAction(QStringLiteral("Save mosaic"));
    QMenu* projects = new QMenu(QStringLiteral("Projects"), &root);
    QLabel* mode = new QLabel(QStringLiteral("Static mode"), &root);
    QLabel* fps = new QLabel(&root);
    Window() {
        // Captions are matched by object name, so these strings must be exactly the ones the
        // applier looks for. A control without its name would silently keep its design text.
        file->setObjectName(QStringLiteral("File1"));
        save->setObjectName(QStringLiteral("Savemosaic1"));
        projects->setObjectName(QStringLiteral("Projects1"));
        mode->setObjectName(QStringLiteral("ModePanel"));
        fps->setObjectName(QStringLiteral("FPSPanel"));
    }
    // The caption of a tab belongs to the tab widget and not to the page, so the page is looked up
    // in both tab widgets. indexOf gives -1 where the page is not held; a page in neither gives an
    // empty string.
    QString tabText(const char* page) {
        auto* w = root.findChild<QWidget*>(QLatin1String(page));
        for (QTabWidget* tabs : {pages, admin})
            if (tabs->indexOf(w) >= 0) return tabs->tabText(tabs->indexOf(w));
        return {};
    }
};
} // namespace

class LanguageApplierTest : public QObject {
    Q_OBJECT
private slots:
    void captionsByKind() {
        Window w;
        ApplyCaptions(&w.root, numberedTexts());
        QCOMPARE(w.get<QAbstractButton>("CBBorder")->text(), QStringLiteral("T7"));
        QCOMPARE(w.get<QAbstractButton>("RBInterOff")->text(), QStringLiteral("T227"));
        // One text may serve several controls: both selection buttons take 238, and both source
        // tabs below take 98.
        QCOMPARE(w.get<QPushButton>("SelAllBtn1")->text(), QStringLiteral("T238"));
        QCOMPARE(w.get<QPushButton>("SelAllBtn2")->text(), QStringLiteral("T238"));
        QCOMPARE(w.get<QGroupBox>("GroupBox9")->title(), QStringLiteral("T32"));
        QCOMPARE(w.get<QLabel>("Label54")->text(), QStringLiteral("T241"));
        QCOMPARE(w.file->title(), QStringLiteral("T24"));
        QCOMPARE(w.save->text(), QStringLiteral("T85"));
        QCOMPARE(w.tabText("TabCam"), QStringLiteral("T223"));
        QCOMPARE(w.tabText("TabSource"), QStringLiteral("T98"));
        QCOMPARE(w.tabText("TabSource2"), QStringLiteral("T98"));
        QCOMPARE(w.tabText("TabRecord"), QStringLiteral("T323"));
        QCOMPARE(w.tabText("TabAdmin"), QStringLiteral("T4"));
        // A plain panel has no caption of its own, so its text goes to the window title, as it
        // does for the root widget.
        QCOMPARE(w.get<QWidget>("MosPanel")->windowTitle(), QStringLiteral("T73"));
        QCOMPARE(w.root.windowTitle(), QStringLiteral("T99"));
        QCOMPARE(w.mode->text(), QStringLiteral("T119")); // set twice; the later text stays
        // The label starts out empty, so the zero count comes from applying the captions and not
        // from an earlier value.
        QCOMPARE(w.fps->text(), QStringLiteral("T26 0 fps"));
    }

    // Labels that show a value keep it: the bare word would otherwise stay until the next change.
    void formattedLabelsKeepTheirValues() {
        Window w;
        // Both sliders are set before the captions are applied, and no label update is called
        // here. ApplyCaptions itself must therefore bring the values in: 3 half-seconds as 1.5
        // sec, and brightness 10 doubled to 20.
        w.get<QSlider>("ShowBar")->setValue(3);
        w.get<QSlider>("BrightBar")->setValue(10);
        ApplyCaptions(&w.root, numberedTexts());
        QCOMPARE(w.get<QLabel>("Label5")->text(), QStringLiteral("T60: 1.5 sec"));
        QCOMPARE(w.get<QLabel>("BrightnessLbl")->text(), QStringLiteral("T8: 20"));
        QCOMPARE(w.get<QLabel>("Label28")->text(), QStringLiteral("T54: 1024 x 768"));
        QCOMPARE(w.get<QLabel>("GrayQLbl")->text(), QStringLiteral("T28: 100%"));
        // A second language must replace only the word before the value. The size has to survive
        // the change, and nothing of "T54" may remain.
        ApplyCaptions(&w.root, numberedTexts(QStringLiteral("U")));
        QCOMPARE(w.get<QLabel>("Label28")->text(), QStringLiteral("U54: 1024 x 768"));
    }

    void emptyTextsKeepDesignCaptions() {
        Window w;
        // An empty text means "no translation" and not "blank caption": buttons, tabs and list
        // entries all keep their English words, including the blanks around " Camera ".
        ApplyCaptions(&w.root, InterfaceTexts{});
        RefillLists(&w.root, InterfaceTexts{});
        QCOMPARE(w.get<QPushButton>("InitBtn")->text(), QStringLiteral("Initiate Mosaic"));
        QCOMPARE(w.tabText("TabCam"), QStringLiteral(" Camera "));
        QCOMPARE(w.get<QComboBox>("EngineBox")->itemText(0), QStringLiteral("Random placement"));
    }

    void missingControlsAreSkipped() {
        QWidget bare;
        ApplyCaptions(&bare, numberedTexts());
        RefillLists(&bare, numberedTexts());
        // The root is captioned even though none of the named children exist; for those, the calls
        // only have to return without harm.
        QCOMPARE(bare.windowTitle(), QStringLiteral("T99"));
    }

    void refillKeepsOrResets_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("count");
        QTest::newRow("engine kept") << "EngineBox" << 2 << 2 << 4;
        QTest::newRow("engine kept at 0") << "EngineBox" << 0 << 0 << 4;
        QTest::newRow("mask kept") << "MaskBox" << 8 << 8 << 9;
        QTest::newRow("flight kept") << "FlyBox" << 3 << 3 << 4;
        QTest::newRow("movement kept") << "DynamicBox" << 62 << 62 << 63;
        // The scene boxes fall back to their first entry on a refill, whereas the engine, mask,
        // flight and movement boxes above keep their index.
        QTest::newRow("scene 1 reset") << "SceneBox1" << 1 << 0 << 2;
        QTest::newRow("scene 3 reset") << "SceneBox3" << 3 << 0 << 4;
        QTest::newRow("scene 6 reset") << "SceneBox6" << 2 << 0 << 3;
        // The index is 0 before and after, yet one change is still expected, so comparing the old
        // and new index is not enough to decide whether to signal. The engine row at 0 checks the
        // same for a kept choice.
        QTest::newRow("scene 2 at 0 stays") << "SceneBox2" << 0 << 0 << 2;
    }
    // Each box's handler runs exactly once with the final index, as an operator choice would.
    void refillKeepsOrResets() {
        QFETCH(QString, box);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, count);
        Window w;
        auto* combo = w.root.findChild<QComboBox*>(box);
        combo->setCurrentIndex(before);
        // Created after the starting index is set, so that this first change is not counted.
        QSignalSpy changes(combo, &QComboBox::currentIndexChanged);
        RefillLists(&w.root, numberedTexts());
        QCOMPARE(combo->count(), count);
        QCOMPARE(combo->currentIndex(), after);
        // Clearing and refilling a combo box normally signals the passing indices -1 and 0 as
        // well. Those must be held back, leaving a single signal that carries the final index.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.front().front().toInt(), after);
    }

    // Controls without a numbered text take the language's [Captions] entry, with the design
    // caption's blanks; whatever is missing, empty or misplaced leaves the design caption.
    void captionsSection_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        // Number 34 belongs to InitBtn, which the row with the overriding entry relies on. CBClear
        // has no numbered text, so only a [Captions] entry can change it.
        const QByteArray numbered = "[Interface]\n1=About\n34=Numbered\n";
        QTest::newRow("German check box") << QByteArray("Deutsch") << "CBClear"
                                          << " Leer beginnen";
        // The design caption " Variant builds " has a blank on each side, and the translated
        // caption gets both.
        QTest::newRow("German group") << QByteArray("Deutsch") << "VariantBox"
                                      << " Aufbauvarianten ";
        QTest::newRow("German label") << QByteArray("Deutsch") << "RebuildLbl"
                                      << "Aufbau in Blöcken";
        QTest::newRow("German menu") << QByteArray("Deutsch") << "Projects1"
                                     << "Projekte";
        QTest::newRow("German numbered text stays") << QByteArray("Deutsch") << "InitBtn"
                                                    << "Mosaik erstellen";
        QTest::newRow("no section") << numbered << "CBClear"
                                    << " Clear";
        QTest::newRow("empty value") << numbered + "[Captions]\nCBClear=\n"
                                     << "CBClear"
                                     << " Clear";
        QTest::newRow("misspelt section") << numbered + "[Caption]\nCBClear=Leer\n"
                                          << "CBClear"
                                          << " Clear";
        QTest::newRow("no equals sign") << numbered + "[Captions]\nCBClear Leer\n"
                                        << "CBClear"
                                        << " Clear";
        // Neither an entry for a control that does not exist nor one with an empty name may
        // disturb the others.
        QTest::newRow("unknown names only") << numbered + "[Captions]\nNoSuchControl=X\n=Y\n"
                                            << "CBClear"
                                            << " Clear";
        QTest::newRow("numbered control not overridden") << numbered + "[Captions]\nInitBtn=Other\n"
                                                         << "InitBtn"
                                                         << "Numbered";
        // Quotes preserve the value's own blanks, and these replace the design ones: the result
        // has two leading blanks, not the three that adding both would give.
        QTest::newRow("own blanks kept") << numbered + "[Captions]\nCBClear=\"  Leer\"\n"
                                         << "CBClear"
                                         << "  Leer";
        QTest::newRow("name without case") << numbered + "[Captions]\ncbclear=Leer\n"
                                           << "CBClear"
                                           << " Leer";
        // A file with no numbered key at all is refused when read; an empty one is enough.
        QTest::newRow("without numbered texts")
            << QByteArray("[Interface]\n1=\n[Captions]\nCBClear=Leer\n") << "CBClear"
            << " Leer";
    }
    void captionsSection() {
        QFETCH(QByteArray, file);
        QFETCH(QString, control);
        QFETCH(QString, expected);
        // The bare word "Deutsch" in the file column selects the shipped language; any other
        // content is written out and parsed. The two cannot be confused, since the written
        // contents start with a section header.
        const InterfaceTexts texts = file == "Deutsch" ? shipped("Deutsch") : readLanguage(file);
        Window w;
        ApplyCaptions(&w.root, texts);
        QObject* o = w.root.findChild<QObject*>(control);
        // captionOf returns an empty string for a null object, so a mistyped control name would
        // otherwise look like a missing caption.
        QVERIFY(o);
        QCOMPARE(captionOf(o), expected);
    }

    // The design caption comes back when the next language has no entry for the control.
    void captionsFollowTheLanguage() {
        // The same Window is used for all three languages; a new one for each would start from
        // design captions and prove nothing about restoring them.
        Window w;
        ApplyCaptions(&w.root, shipped("Deutsch"));
        QCOMPARE(w.projects->title(), QStringLiteral("Projekte"));
        QCOMPARE(w.tabText("TabXtra"), QStringLiteral("  Szenarien  "));
        ApplyCaptions(&w.root, readLanguage("[Interface]\n1=About\n[Captions]\nProjects1=Projets\n"));
        QCOMPARE(w.projects->title(), QStringLiteral("Projets"));
        // The second file names only Projects1. The German " Leer beginnen" must give way to the
        // design caption, which means the original wording has to outlast the first change of
        // language.
        QCOMPARE(w.get<QCheckBox>("CBClear")->text(), QStringLiteral(" Clear"));
        QCOMPARE(w.get<QGroupBox>("VariantBox")->title(), QStringLiteral(" Variant builds "));
        ApplyCaptions(&w.root, shipped("English"));
        QCOMPARE(w.projects->title(), QStringLiteral("Projects"));
        QCOMPARE(w.get<QCheckBox>("CBSlow")->text(),
                 QStringLiteral(" Use a slow start and finish flying path"));
    }

    void refillTakesLanguageWords() {
        Window w;
        auto* variant = w.get<QComboBox>("TransparentBox");
        // The choice is made before the spy exists, so the expected count of zero covers the
        // refill alone.
        variant->setCurrentIndex(2);
        QSignalSpy variantChanges(variant, &QComboBox::currentIndexChanged);
        RefillLists(&w.root, numberedTexts());
        // The variant box's words change in place: its choice stays and nothing re-runs.
        QCOMPARE(variant->itemText(0), QStringLiteral("T308"));
        QCOMPARE(variant->itemText(2), QStringLiteral("T310"));
        QCOMPARE(variant->currentIndex(), 2);
        QCOMPARE(variantChanges.size(), 0);
        // Index 3 is the last of four engine entries, as 8 and 62 are the last of the mask and
        // movement boxes. Checking the ends catches a list that is shifted or one entry short.
        QCOMPARE(w.get<QComboBox>("EngineBox")->itemText(3), QStringLiteral("T178"));
        QCOMPARE(w.get<QComboBox>("MaskBox")->itemText(8), QStringLiteral("T245"));
        QCOMPARE(w.get<QComboBox>("SceneBox5")->itemText(1), QStringLiteral("T307"));
        QCOMPARE(w.get<QComboBox>("DynamicBox")->itemText(62), QStringLiteral("T219"));
    }
};

QTEST_MAIN(LanguageApplierTest)
#include "tst_languageapplier.moc"
