/*
 * Drives a real main window, and in one test the library scan alone, to check that every shipped
 * interface text is complete and arrives where it is shown. Helpers read captions and grid titles
 * back from the live widgets and switch language by triggering the menu entry, so the tests take
 * the operator's route. Each test builds its own window or library in a temporary folder. Operator
 * messages are caught by a sink installed before each test, so a language change can be shown to
 * raise none.
 */
#include "TestPaths.h"
#include "config/IniFile.h"
#include "config/LanguageFile.h"
#include "engine/LibraryAnalysis.h"
#include "ui/EventLog.h"
#include "ui/LanguageApplier.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;

namespace {

// What a control shows as its caption; nullopt for controls that show none.
std::optional<QString> captionOf(QObject* o) {
    // A tab page's caption belongs to the tab widget. Qt keeps pages in an internal stack, so the
    // tab widget is the page's grandparent, not its parent. indexOf() rejects other widgets at
    // that depth. This goes first so that a page which is itself a group box or label still
    // reports its tab text.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
            tabs && tabs->indexOf(w) >= 0)
            return tabs->tabText(tabs->indexOf(w));
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    return std::nullopt;
}

QString caption(const QObject* root, const char* name) {
    return captionOf(root->findChild<QObject*>(QLatin1String(name))).value_or(QStringLiteral("<none>"));
}

// Entries are matched by their ending, two blanks and then the language name, so whatever stands
// before the blanks does not matter. QFAIL leaves only this helper: the failure is recorded, but
// the calling test runs on to its next check.
void chooseLanguage(TForm1& w, const QString& name) {
    auto* menu = w.findChild<QMenu*>(QStringLiteral("Languages1"));
    for (QAction* a : menu->actions())
        if (a->text().endsWith(QStringLiteral("  ") + name)) return a->trigger();
    QFAIL(qPrintable(QStringLiteral("no menu entry for ") + name));
}

QString header(const QTableView* grid, int column) {
    return grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Written while the program runs (values, states, the picture of a light), not words of a language.
const QStringList Live = {"Label43",          "RAMPanel",    "CamPanel",
                          "GuestServerState", "GuestCounts", "GuestKeepUpState"};

} // namespace

class TestLanguages : public QObject {
    Q_OBJECT
    QStringList told_;

private slots:
    // Qt Test calls this before every test function and every data row, so told_ holds only the
    // messages of the current run.
    void init() {
        told_.clear();
        messages::setSink([this](messages::Kind, const QString& text) {
            told_ << text;
            return true;
        });
    }

    // A control with a caption of its own and no numbered text must have a word in every shipped
    // language, and every word there must reach a control; otherwise German shows English.
    void shippedCaptionsCoverTheWindow_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Deutsch") << "Deutsch";
    }
    void shippedCaptionsCoverTheWindow() {
        QFETCH(QString, language);
        QTemporaryDir dir;
        TForm1 w(dir.path());
        const QString path = w.folders().languagesFolder() + u'/' + language + QStringLiteral(".lan");
        const std::optional<InterfaceTexts> texts = ReadLanguageFile(path);
        QVERIFY(texts);
        const QStringList numbered = NumberedCaptionNames();

        QStringList missing;
        QSet<QString> captioned;
        // The object name is the key into the language file, so unnamed objects cannot be
        // translated and are passed over.
        for (QObject* o : w.findChildren<QObject*>()) {
            const QString name = o->objectName();
            const std::optional<QString> shown = captionOf(o);
            if (name.isEmpty() || !shown || numbered.contains(name) || Live.contains(name)) continue;
            // Recorded before the blank check: a control whose caption is empty at the moment may
            // still have an entry in the file. Numbered and Live controls never get here, so a
            // [Captions] entry for one of them is reported as unknown below. Lower case makes the
            // comparison ignore case.
            captioned.insert(name.toLower());
            if (!shown->trimmed().isEmpty() && texts->caption(name).isEmpty())
                missing << name + u'=' + *shown;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));

        QStringList unknown;
        // The opposite direction: the file's raw keys are listed, since a misspelt name would
        // never be asked for by any control.
        for (const QString& key : IniFile::load(path).keys(QStringLiteral("Captions")))
            if (!captioned.contains(key.toLower())) unknown << key;
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
    }

    // Chosen from the menu while the program runs: the captions without numbered texts and the
    // titles of both grids follow, the log keeps its lines, and English brings everything back.
    void languageChangeReachesEverything() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        auto* log = w.findChild<QTableView*>(QStringLiteral("EventGrid"));
        auto* images = w.findChild<QTableView*>(QStringLiteral("StringGrid"));
        QVERIFY(log && images);
        QCOMPARE(header(log, 1), QStringLiteral(" Event"));
        w.EventLogAppend(QStringLiteral("kept"));
        // Entries count from 1, so this number is also the index of the line just appended.
        const int lines = w.eventLog()->eventCount();

        chooseLanguage(w, QStringLiteral("Deutsch"));
        QVERIFY(told_.isEmpty());
        QCOMPARE(caption(&w, "Projects1"), QStringLiteral("Projekte"));
        QCOMPARE(caption(&w, "Openproject1"), QStringLiteral("Projekt öffnen"));
        QCOMPARE(caption(&w, "CBClear"), QStringLiteral(" Leer beginnen"));
        QCOMPARE(caption(&w, "VariantBox"), QStringLiteral(" Aufbauvarianten "));
        QCOMPARE(caption(&w, "RBRecord"), QStringLiteral(" Aufnahmen"));
        QCOMPARE(caption(&w, "InitBtn"), QStringLiteral("Mosaik erstellen")); // numbered, as before
        QCOMPARE(header(log, 0), QStringLiteral(" Zeit"));
        QCOMPARE(header(log, 1), QStringLiteral(" Ereignis"));
        // An equal count shows that the change neither drops lines nor logs one of its own.
        QCOMPARE(w.eventLog()->eventCount(), lines);
        QCOMPARE(w.eventLog()->entry(lines).text, QStringLiteral(" kept"));
        const QStringList german = {" Nr.", " Bild", " Gezeigt", " Fotobox"};
        // Titles must also fit: a column sized for the English word could cut off a longer German
        // one.
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(header(images, c), german.at(c));
            QVERIFY(images->columnWidth(c) >=
                    images->horizontalHeader()->fontMetrics().horizontalAdvance(german.at(c)));
        }

        chooseLanguage(w, QStringLiteral("English"));
        QCOMPARE(caption(&w, "Projects1"), QStringLiteral("Projects"));
        QCOMPARE(caption(&w, "CBClear"), QStringLiteral(" Clear"));
        QCOMPARE(header(log, 0), QStringLiteral(" Time"));
        QCOMPARE(header(images, 3), QStringLiteral(" Booth"));
        QCOMPARE(w.eventLog()->entry(lines).text, QStringLiteral(" kept"));
    }

    // The library scan's log line joins two texts; one of them is padded for its tab caption.
    void libraryReadLineHasNoStrayBlanks_data() {
        QTest::addColumn<QString>("language");
        // Rows come from the folder itself, so a language file added there is tested without
        // touching this code.
        const QDir shipped(checkoutPath(QStringLiteral("/data/Languages")));
        for (const QString& file : shipped.entryList({QStringLiteral("*.lan")}, QDir::Files))
            QTest::newRow(qPrintable(file)) << shipped.filePath(file);
    }
    void libraryReadLineHasNoStrayBlanks() {
        QFETCH(QString, language);
        const std::optional<InterfaceTexts> texts = ReadLanguageFile(language);
        QVERIFY(texts);
        QTemporaryDir library;
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(Qt::gray);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(tile.save(library.filePath(QLatin1String(name)), "JPG"));
        QStringList log;
        EngineHooks hooks;
        hooks.log = [&log](const QString& line) { log << line; };
        hooks.text = [&texts](int n) { return texts->text(n); };
        auto tables = std::make_unique<LibraryTables>();
        QVERIFY(ScanInitialFolder(library.path(), *tables, hooks));
        // Built from trimmed texts around the count of the three pictures saved above. contains()
        // compares whole entries, so one surplus blank in the scan's line fails the test.
        const QString line =
            texts->text(164).trimmed() + QStringLiteral(" (3 ") + texts->text(96).trimmed() + u')';
        QVERIFY2(log.contains(line), qPrintable(log.join(u'|')));
        // Trimming removes only the outer blanks; this catches doubled ones inside the texts.
        QVERIFY(!line.contains(QStringLiteral("  ")));
        if (language.endsWith(QStringLiteral("/English.lan")))
            QCOMPARE(line, QStringLiteral("Library folder read (3 pictures)"));
        // The tab caption keeps its padding.
        QVERIFY(texts->text(96).startsWith(QStringLiteral("  ")));
    }

    // The floating settings window open while the language changes keeps the whole panel in view.
    void openSettingsWindowFollowsTheLanguage() {
        QTemporaryDir dir;
        TForm1 w(dir.path());
        w.show();
        w.findChild<QPushButton*>(QStringLiteral("MosBtn"))->click();
        auto* floating = w.findChild<QWidget*>(QStringLiteral("MosaicSettingsWindow"));
        auto* panel = w.findChild<QWidget*>(QStringLiteral("MosPanel"));
        QVERIFY(floating && floating->isVisible());
        // German first, then English, so the window has to follow the panel in both directions.
        for (const char* language : {"Deutsch", "English"}) {
            chooseLanguage(w, QLatin1String(language));
            // expandedTo takes the larger value per dimension: a hint of 300 x 400 with a minimum
            // of 320 x 380 requires 320 x 400.
            QCOMPARE(floating->size(), panel->sizeHint().expandedTo(panel->minimumSizeHint()));
            QCOMPARE(floating->windowTitle(), panel->windowTitle());
        }
        floating->close();
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
