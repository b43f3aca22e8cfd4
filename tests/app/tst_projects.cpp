/*
 * Drives a real main window on a throwaway data folder and checks, on screen and on disk, how
 * projects are saved and opened, how scenarios are created and when transparency can be chosen.
 * Show builds the folder first, the window is then made on it, and projects() swaps the name and
 * file dialogs for answers held in the test object. Before each run init() resets those answers
 * and installs a sink that records messages and replies to confirmations. A test sets its answers,
 * triggers a menu action or button, then compares controls, flags, log rows and file bytes.
 */
#include "config/IniFile.h"
#include "ui/EventLog.h"
#include "ui/OperatorMessages.h"
#include "ui/ProjectController.h"
#include "ui/SettingsBinder.h"
#include "ui/SourceLists.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>

using namespace velmora;

namespace {

// Looks through the whole tree of child widgets for one with this object name and type. The result
// is null when none matches, so the names given here must follow the names set in the window.
template <typename T = QWidget> T* get(const TForm1& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

// Creates the missing parent folders first, since opening a file for writing does not. The file is
// closed when f goes out of scope, so its bytes are on disk before the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker instead of an empty array, so a missing file is
// never mistaken for an empty one in a comparison.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A data folder whose settings name a source folder of two pictures, one with a transparent part.
struct Show {
    // Deletes the whole tree when the Show is destroyed. The tests declare the Show before the
    // window, so the window is destroyed first and its folder outlives it.
    QTemporaryDir dir;

    Show() {
        QVERIFY(QDir().mkpath(sources()));
        // The format needs an alpha channel, and so does the file type: PNG keeps it and JPEG has
        // none. Rows 0 to 9 of the 30 become transparent, the rest stays opaque.
        QImage cut(40, 30, QImage::Format_ARGB32);
        cut.fill(QColor(200, 60, 60, 255));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
                cut.setPixelColor(x, y, Qt::transparent);
        QVERIFY(cut.save(sources() + "/a_cut.png"));
        QImage plain(40, 30, QImage::Format_RGB32);
        plain.fill(Qt::darkCyan);
        QVERIFY(plain.save(sources() + "/b_plain.jpg"));
        // Also creates the data and Settings folders on the way. Projects is not made here; a test
        // that needs files there before the window exists writes them itself.
        writeFile(settingsFile(), QStringLiteral("[Settings]\nSource path=%1\n").arg(sources()).toUtf8());
    }
    QString data() const { return dir.filePath("data"); }
    QString sources() const { return dir.filePath("sources"); }
    QString settingsFile() const { return data() + "/Settings/Velmora.ini"; }
    QString projects() const { return data() + "/Projects"; }
    // Joins the name as it is and adds no extension, so a caller can also name hidden or oddly
    // spelt files.
    QString project(const char* file) const { return projects() + "/" + QLatin1String(file); }
};

// One message caught by the sink, kept in order of arrival so that a test can count by kind or
// read the last text.
struct Told {
    messages::Kind kind;
    QString text;
};

} // namespace

class TestProjects : public QObject {
    Q_OBJECT
    QList<Told> told_;
    bool answer_ = true;          // to every confirmation
    // No value stands for Cancel, which is not the same as an empty name: Cancel ends in silence,
    // an empty name is refused with a warning.
    std::optional<QString> name_; // typed into the name dialog
    // Empty stands for Cancel.
    QString chosen_;              // picked in the open dialog

    int count(messages::Kind kind) const {
        return int(
            std::count_if(told_.begin(), told_.end(), [kind](const Told& t) { return t.kind == kind; }));
    }
    // Besides being compared, this serves as the failure text of checks that expect no message, so
    // an unexpected one shows up in the test output.
    QString lastText() const { return told_.isEmpty() ? QString() : told_.last().text; }

    // Call this once the window exists and before an action that would ask for a name or a file,
    // or a real dialog would open. The lambdas read name_ and chosen_ when they are called, so a
    // test may change either afterwards and the next action sees the new value.
    ProjectController* projects(TForm1& w) {
        auto* p = w.findChild<ProjectController*>();
        p->askName = [this](const QString&, const QString&, const QString&) { return name_; };
        p->chooseProject = [this](const QString&) { return chosen_; };
        return p;
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so messages and
    // answers never carry over. The default answer is Yes and both dialogs start out cancelled.
    void init() {
        told_.clear();
        answer_ = true;
        name_.reset();
        chosen_.clear();
        // The returned value is the reply to a confirmation. The sink reads answer_ at the time of
        // the message, so changing the field between two saves is enough.
        messages::setSink([this](messages::Kind kind, const QString& text) {
            told_ << Told{kind, text};
            return answer_;
        });
    }

    // Saving Gala twice asks before the second save; Yes replaces it with the settings of now,
    // No writes nothing at all.
    void saveTwiceAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // The fixture's settings hold no Mosaic section. The 48 found after a No was therefore written
    // by the first save, and it shows that the refused save left the settings file alone as well
    // as the project.
    void saveTwiceAsks() {
        QFETCH(bool, yes);
        Show show;
        TForm1 w(show.data());
        projects(w);
        name_ = QStringLiteral("Gala");
        w.menu().saveProject->trigger();
        QCOMPARE(count(messages::Kind::Confirmation), 0);
        const QString gala = show.project("Gala.mpr");
        // The project is a byte for byte copy of the settings file, which the same save has just
        // written.
        QCOMPARE(bytesOf(gala), bytesOf(show.settingsFile()));
        QCOMPARE(w.folders().currentSettingsFile, gala);
        const QByteArray first = bytesOf(gala);

        // Makes the second save differ from the first; with equal settings, a Yes and a No would
        // leave the same bytes.
        get<QSpinBox>(w, "CellSpin")->setValue(64);
        answer_ = yes;
        w.menu().saveProject->trigger();
        QCOMPARE(count(messages::Kind::Confirmation), 1);
        if (yes) {
            QCOMPARE(IniFile::load(gala).readInteger("Mosaic", "Size", 0), 64);
            QCOMPARE(bytesOf(gala), bytesOf(show.settingsFile()));
        } else {
            QCOMPARE(bytesOf(gala), first);
            QCOMPARE(IniFile::load(show.settingsFile()).readInteger("Mosaic", "Size", 0), 48);
        }
        // Hidden files are listed too, so a temporary or backup file left behind by either save
        // would fail here.
        QCOMPARE(QDir(show.projects()).entryList(QDir::Files | QDir::Hidden), QStringList{"Gala.mpr"});
    }

    // show.final is saved as show.mpr, and the question is about show.mpr.
    void nameWithDot() {
        Show show;
        // The older file is what makes the question appear. Had the name become show.final.mpr,
        // nothing would be in the way and the count would be 0.
        writeFile(show.project("show.mpr"), "older show");
        TForm1 w(show.data());
        projects(w);
        name_ = QStringLiteral("show.final");
        w.menu().saveProject->trigger();
        QCOMPARE(count(messages::Kind::Confirmation), 1);
        QCOMPARE(QDir(show.projects()).entryList(QDir::Files), QStringList{"show.mpr"});
        QCOMPARE(bytesOf(show.project("show.mpr")), bytesOf(show.settingsFile()));
        QCOMPARE(w.folders().currentSettingsFile, show.project("show.mpr"));
    }

    // Names with nothing left to call a file by, names that hold a path, and names that start with
    // a dot. In each case one warning is expected and no file may change.
    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  ";
        QTest::newRow("extension only") << ".mpr";
        QTest::newRow("into the settings") << "../Settings/Velmora";
        QTest::newRow("backslash") << "..\\Gala";
        // Hidden files, which the open dialog never lists.
        QTest::newRow("dot dot") << "..";
        QTest::newRow("leading dot") << ".party";
        QTest::newRow("leading dot, extension") << ".party.final";
    }
    void refusedNames() {
        QFETCH(QString, name);
        Show show;
        // Read before the window is made, so the later comparison also catches a settings file
        // rewritten at start-up.
        const QByteArray settings = bytesOf(show.settingsFile());
        TForm1 w(show.data());
        projects(w);
        const QString before = w.folders().currentSettingsFile;
        name_ = name;
        w.menu().saveProject->trigger();
        QCOMPARE(count(messages::Kind::Warning), 1);
        // Subfolders and hidden entries count as well. The entries "." and ".." have to be left
        // out, or the list of an existing folder would never be empty.
        QVERIFY(QDir(show.projects())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
        QCOMPARE(bytesOf(show.settingsFile()), settings);
        QCOMPARE(w.folders().currentSettingsFile, before);

        told_.clear();
        // The warning above is cleared first, so the empty list below shows that cancelling says
        // nothing.
        name_.reset(); // Cancel
        w.menu().saveProject->trigger();
        QVERIFY(told_.isEmpty());
        QCOMPARE(bytesOf(show.settingsFile()), settings);
    }

    // The settings file is written first; a copy that fails is told, and names the file.
    void copyFailureIsTold_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("Projects is a file") << false;
        QTest::newRow("read-only Projects folder") << true;
    }
    // Both rows make the copy fail while the settings file stays writable. The order of the two
    // writes is visible in the result: the settings file holds the new 64, yet no project exists
    // and the current file has not moved on.
    void copyFailureIsTold() {
        QFETCH(bool, readOnly);
        Show show;
        TForm1 w(show.data());
        projects(w);
        const QString before = w.folders().currentSettingsFile;
        if (readOnly) {
            // Done after the window is made, as the fixture creates no Projects folder and the
            // permissions need one to be set on.
            QVERIFY(QFile::setPermissions(show.projects(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // A superuser can write whatever the permissions say, so the copy would succeed and
            // the row would prove nothing. The write permission is given back before the skip so
            // that the temporary folder can be removed.
            if (QFileInfo(show.projects()).isWritable()) {
                QFile::setPermissions(show.projects(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner);
                QSKIP("running with rights that write into any folder");
            }
        } else {
            // A plain file in the folder's place blocks any path below it, whatever rights the
            // test runs with.
            QVERIFY(QDir(show.projects()).removeRecursively());
            writeFile(show.projects(), "not a folder");
        }
        get<QSpinBox>(w, "CellSpin")->setValue(64);
        name_ = QStringLiteral("Gala");
        w.menu().saveProject->trigger();
        if (readOnly)
            QFile::setPermissions(show.projects(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The permissions are already back by now. A failing check returns at once, and the folder
        // would otherwise stay read-only and resist being deleted.
        QCOMPARE(count(messages::Kind::Error), 1);
        QVERIFY2(lastText().contains("Projects"), qPrintable(lastText()));
        QVERIFY(!QFileInfo::exists(show.project("Gala.mpr")));
        QCOMPARE(IniFile::load(show.settingsFile()).readInteger("Mosaic", "Size", 0), 64);
        QCOMPARE(w.folders().currentSettingsFile, before);
    }

    // Each box sets its control or flag when the scenario is created, and the project holds them.
    void scenarioBoxes_data() {
        // The six indexes go to SceneBox1 to SceneBox6 in order, and the other columns follow from
        // them: clear is box 1 at 1, invert is box 2 at 1, engine is box 3, accept is box 4 at 0,
        // trigger is box 5 and transparent is box 6. So {0, 1, 3, 0, 1, 2} gives no clearing,
        // inverted, engine 3, accepted, trigger 1, transparency 2.
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("trigger");
        QTest::addColumn<int>("transparent");
        QTest::newRow("first items") << QList<int>{0, 0, 0, 0, 0, 0} << false << false << 0 << true << 0 << 0;
        QTest::newRow("background colour")
            << QList<int>{1, 0, 2, 1, 1, 1} << true << false << 2 << false << 1 << 1;
        // Flying out is paired with box 1 at 0 because a background start would force box 2 back
        // to 0.
        QTest::newRow("flying out") << QList<int>{0, 1, 3, 0, 1, 2} << false << true << 3 << true << 1 << 2;
    }
    void scenarioBoxes() {
        QFETCH(QList<int>, boxes);
        QFETCH(bool, clear);
        QFETCH(bool, invert);
        QFETCH(int, engine);
        QFETCH(bool, accept);
        QFETCH(int, trigger);
        QFETCH(int, transparent);
        Show show;
        TForm1 w(show.data());
        projects(w);
        // A picture with a transparent part, so the transparency choices are open.
        w.flags().currentSourceIndex = w.sourceLists()->sourcePath(0).endsWith("a_cut.png") ? 0 : 1;
        // The index alone changes nothing on screen; loading the picture is what opens the
        // transparency boxes. The index was looked up by file name, so the order of the source
        // list does not matter.
        w.LoadPicture();
        // Everything the opposite of what the scenario sets.
        get<QCheckBox>(w, "CBClear")->setChecked(!clear);
        get<QCheckBox>(w, "CBInvert")->setChecked(!invert);
        // Any index other than the expected one will do: expected 0 starts from 1, expected 2 or 3
        // starts from 0. Without this a box that is never applied could pass by already being
        // right.
        get<QComboBox>(w, "EngineBox")->setCurrentIndex(engine == 0 ? 1 : 0);
        w.flags().acceptSnapshots = !accept;
        // Swaps 0 and 1, the two values used in the rows.
        w.flags().commercialTriggerMode = 1 - trigger;
        get<QComboBox>(w, "TransparentBox")->setCurrentIndex(transparent == 0 ? 1 : 0);
        for (int i = 0; i < 6; ++i)
            get<QComboBox>(w, qPrintable(QStringLiteral("SceneBox%1").arg(i + 1)))->setCurrentIndex(boxes[i]);

        name_ = QStringLiteral("Scene");
        get<QPushButton>(w, "SceneBtn")->click();
        QVERIFY2(told_.isEmpty(), qPrintable(lastText()));
        QCOMPARE(get<QCheckBox>(w, "CBClear")->isChecked(), clear);
        QCOMPARE(get<QCheckBox>(w, "CBInvert")->isChecked(), invert);
        QCOMPARE(get<QComboBox>(w, "EngineBox")->currentIndex(), engine);
        QCOMPARE(w.flags().acceptSnapshots, accept);
        QCOMPARE(w.flags().commercialTriggerMode, trigger);
        QCOMPARE(get<QComboBox>(w, "TransparentBox")->currentIndex(), transparent);

        const IniFile scene = IniFile::load(show.project("Scene.mpr"));
        // The fallback is the opposite of what is expected, or -1 for numbers, so a key missing
        // from the project fails instead of passing by default.
        QCOMPARE(scene.readBool("Mosaic", "Clear mosaic", !clear), clear);
        QCOMPARE(scene.readBool("Others", "Invert", !invert), invert);
        QCOMPARE(scene.readInteger("Mosaic", "Engine", -1), engine);
        QCOMPARE(scene.readInteger("Mosaic", "Transparency", -1), transparent);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(scene.readInteger("Scenario", QStringLiteral("Box%1").arg(i + 1), -1), boxes[i]);
        QCOMPARE(w.folders().currentSettingsFile, show.project("Scene.mpr"));
    }

    // A mosaic built up from the background colour has nothing to fly out of.
    void backgroundStartFixesFlyingIn() {
        Show show;
        TForm1 w(show.data());
        projects(w);
        auto* start = get<QComboBox>(w, "SceneBox1");
        auto* movement = get<QComboBox>(w, "SceneBox2");
        // Flying out is chosen first, so that choosing the background start has something to undo.
        movement->setCurrentIndex(1);
        start->setCurrentIndex(1);
        QCOMPARE(movement->currentIndex(), 0);
        QVERIFY(!movement->isEnabled());
        // Set by hand behind the scenario's back: creating the scenario must clear it again, since
        // movement 0 means not inverted.
        get<QCheckBox>(w, "CBInvert")->setChecked(true);
        name_ = QStringLiteral("Build");
        get<QPushButton>(w, "SceneBtn")->click();
        QVERIFY(!get<QCheckBox>(w, "CBInvert")->isChecked());
        QVERIFY(get<QCheckBox>(w, "CBClear")->isChecked());

        // Leaving the background start unlocks the movement box but does not bring back the
        // earlier choice of 1.
        start->setCurrentIndex(0);
        QVERIFY(movement->isEnabled());
        QCOMPARE(movement->currentIndex(), 0);
    }

    // A project that pairs a background start with flying out: the movement box is put back to
    // flying in, as choosing the background start does, so a scenario created next never saves a
    // cleared mosaic that flies out.
    void openedScenarioKeepsTheRule() {
        // Here the forbidden pair comes from a file instead of from clicks, so the rule has to
        // hold whichever way the boxes are filled.
        Show show;
        writeFile(show.project("Broken.mpr"),
                  QStringLiteral("[Settings]\nSource path=%1\n[Scenario]\nBox1=1\nBox2=1\n")
                      .arg(show.sources())
                      .toUtf8());
        TForm1 w(show.data());
        projects(w);
        chosen_ = show.project("Broken.mpr");
        w.menu().openProject->trigger();
        auto* movement = get<QComboBox>(w, "SceneBox2");
        QCOMPARE(get<QComboBox>(w, "SceneBox1")->currentIndex(), 1);
        QCOMPARE(movement->currentIndex(), 0);
        QVERIFY(!movement->isEnabled());

        // Messages from opening this short project are not the subject; from here on only creating
        // the scenario may add one.
        told_.clear();
        name_ = QStringLiteral("Scene");
        get<QPushButton>(w, "SceneBtn")->click();
        QVERIFY2(told_.isEmpty(), qPrintable(lastText()));
        // Fallbacks again differ from the expected values, so the three keys must really be in the
        // file.
        const IniFile scene = IniFile::load(show.project("Scene.mpr"));
        QCOMPARE(scene.readBool("Mosaic", "Clear mosaic", false), true);
        QCOMPARE(scene.readBool("Others", "Invert", true), false);
        QCOMPARE(scene.readInteger("Scenario", "Box2", -1), 0);
    }

    // Every project in the folder is one the open dialog lists and Qt opens: a hidden name loses
    // its leading dots, a name that is not UTF-8 takes its Latin-1 reading, and the log says so.
    void everyProjectIsListed() {
        // Four files go in before the window is made. ".party.mpr" would become "party.mpr", which
        // is taken, so it ends as "party (2).mpr"; "..mpr" has no name left without its dots and
        // becomes "Project.mpr"; the Latin-1 name is respelt; "party.mpr" stays.
        Show show;
        QVERIFY(QDir().mkpath(show.projects()));
        const QByteArray project =
            QStringLiteral("[Settings]\nSource path=%1\n[Mosaic]\nSize=64\n").arg(show.sources()).toUtf8();
        writeFile(show.project(".party.mpr"), project);
        writeFile(show.project("..mpr"), project);
        // Its size differs from the 64 in the other files, so opening "party (2).mpr" later shows
        // which of the two contents sits under that name.
        writeFile(show.project("party.mpr"), "[Mosaic]\nSize=32\n");
        // The byte E9 followed by a letter is not valid UTF-8. Such a name cannot be built from a
        // QString where names are encoded as UTF-8, so the path is put together as raw bytes.
        const QByteArray latin1 = QFile::encodeName(show.projects()) + "/F\xe9te.mpr";
        {
            QFile raw;
            // Goes round QFile's own name handling by opening the raw path. O_EXCL makes the call
            // fail if the file is already there.
            const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            // QFile takes over the descriptor and closes it at the end of this block, so the
            // content is written out before the window looks at the folder.
            QVERIFY(raw.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            QCOMPARE(raw.write(project), project.size());
        }
        TForm1 w(show.data());
        projects(w);
        // Taken after start-up, so only rows logged by the open action are counted below.
        const int logged = w.eventLog()->eventCount();
        w.menu().openProject->trigger(); // Cancel in the dialog
        QVERIFY(told_.isEmpty());
        const QStringList listed =
            QDir(show.projects()).entryList({"*.mpr"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        const QString fete = QString::fromLatin1("F\xe9te.mpr");
        QCOMPARE(listed, (QStringList{fete, "party (2).mpr", "party.mpr", "Project.mpr"}));
        // Equal counts mean that no hidden file is left and that nothing without the .mpr ending
        // was added.
        QVERIFY(QDir(show.projects()).entryList(QDir::Hidden | QDir::Files).size() == listed.size());
        QStringList lines;
        // Log rows count from 1, so the first new row is logged + 1. Three are expected, one for
        // each renamed file and none for "party.mpr".
        for (int row = logged + 1; row <= w.eventLog()->eventCount(); ++row)
            lines << w.eventLog()->entry(row).text;
        QCOMPARE(lines.size(), 3);
        const QString log = lines.join('\n');
        QVERIFY2(log.contains("party (2).mpr") && log.contains("Project.mpr") && log.contains(fete),
                 qPrintable(log));

        for (const QString& name : {fete, QStringLiteral("party (2).mpr")}) {
            // Moves the control away from 64, so the value read afterwards must come from the
            // project just opened, also on the second pass.
            get<QSpinBox>(w, "CellSpin")->setValue(48);
            chosen_ = show.projects() + u'/' + name;
            w.menu().openProject->trigger();
            QCOMPARE(w.folders().currentSettingsFile, chosen_);
            QCOMPARE(get<QSpinBox>(w, "CellSpin")->value(), 64);
        }
    }

    // Only a picture with an alpha channel opens the two transparency choices; it keeps their items.
    void transparencyFollowsAlpha() {
        Show show;
        TForm1 w(show.data());
        const int cut = w.sourceLists()->sourcePath(0).endsWith("a_cut.png") ? 0 : 1;
        auto* variant = get<QComboBox>(w, "TransparentBox");
        auto* scene = get<QComboBox>(w, "SceneBox6");
        // Takes the same two steps as choosing a source: the index first, then the load that reads
        // it.
        auto load = [&w](int index) {
            w.flags().currentSourceIndex = index;
            w.LoadPicture();
        };
        load(cut);
        QVERIFY(variant->isEnabled() && scene->isEnabled());
        variant->setCurrentIndex(2);
        scene->setCurrentIndex(1);
        // Loading a picture with alpha again must not reset the choices; the boxes go back to
        // their first item only when a picture without alpha comes in.
        load(cut);
        QCOMPARE(variant->currentIndex(), 2);
        QCOMPARE(scene->currentIndex(), 1);

        load(1 - cut);
        QVERIFY(!variant->isEnabled() && !scene->isEnabled());
        QCOMPARE(variant->currentIndex(), 0);
        QCOMPARE(scene->currentIndex(), 0);

        // The boxes open again, but the item chosen before the opaque picture is not restored.
        load(cut);
        QVERIFY(variant->isEnabled() && scene->isEnabled());
        QCOMPARE(variant->currentIndex(), 0);
    }

    // A project saved elsewhere: its settings and folders are taken over, the settings file and the
    // lists stay as they are, and the log names the folders this machine does not have.
    void openProjectFromAnotherMachine() {
        Show show;
        TForm1 w(show.data());
        projects(w);
        get<QSpinBox>(w, "CellSpin")->setValue(64);
        get<QCheckBox>(w, "CBClear")->setChecked(true);
        name_ = QStringLiteral("Tour");
        w.menu().saveProject->trigger();
        // Edits the saved project on disk to stand for one made elsewhere. The source folder is
        // kept as one that exists here, so the log must name the other two folders and not this
        // one.
        IniFile tour = IniFile::load(show.project("Tour.mpr"));
        tour.writeString("Settings", "Picture path", "/media/tour/library");
        tour.writeString("Settings", "Booth picture path", "/media/tour/booth");
        tour.writeString("Settings", "Source path", show.sources());
        QVERIFY(tour.save(show.project("Tour.mpr")));
        // Taken after the edit, for the check at the end that nothing writes into the project
        // again.
        const QByteArray project = bytesOf(show.project("Tour.mpr"));

        // Both controls leave the saved values of 64 and checked, so finding them back shows that
        // the project was applied.
        get<QSpinBox>(w, "CellSpin")->setValue(32);
        get<QCheckBox>(w, "CBClear")->setChecked(false);
        const int sources = w.sourceLists()->sourceCount();
        const int logged = w.eventLog()->eventCount();
        told_.clear();
        chosen_ = show.project("Tour.mpr");
        w.menu().openProject->trigger();
        QVERIFY2(told_.isEmpty(), qPrintable(lastText()));
        QCOMPARE(get<QSpinBox>(w, "CellSpin")->value(), 64);
        QVERIFY(get<QCheckBox>(w, "CBClear")->isChecked());
        QCOMPARE(w.folders().initialFolder, QStringLiteral("/media/tour/library"));
        QCOMPARE(w.folders().boothFolder, QStringLiteral("/media/tour/booth"));
        // The project becomes the current file by name only: WriteSettingsFile() below still
        // writes the settings file of the data folder.
        QCOMPARE(w.folders().currentSettingsFile, show.project("Tour.mpr"));
        QCOMPARE(w.sourceLists()->sourceCount(), sources);
        QStringList lines;
        for (int row = logged + 1; row <= w.eventLog()->eventCount(); ++row)
            lines << w.eventLog()->entry(row).text;
        const QString log = lines.join('\n');
        QVERIFY2(log.contains("/media/tour/library") && log.contains("/media/tour/booth"), qPrintable(log));
        QVERIFY2(!log.contains("(Source path)"), qPrintable(log));

        // The next save goes to the settings file of the data folder, never into the project.
        QVERIFY(w.WriteSettingsFile());
        QCOMPARE(bytesOf(show.project("Tour.mpr")), project);
        QCOMPARE(IniFile::load(show.settingsFile()).readString("Settings", "Picture path"),
                 QStringLiteral("/media/tour/library"));
    }

    // A damaged project is told. One that holds no settings changes nothing; one cut short applies
    // what it holds, says so, and keeps the rest as it was.
    void openDamagedProject_data() {
        // "applied" says whether the valid part of the file takes effect, and "said" is a piece of
        // text the single warning must contain next to the file name.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("said");
        // The length is given because the bytes include zeros, and a plain C string would end at
        // the first of them.
        QTest::newRow("corrupt") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18) << false
                                 << "cannot be opened";
        QTest::newRow("empty") << QByteArray() << false << "empty";
        QTest::newRow("truncated")
            << QByteArray("[Settings]\nMute=0\n[Colours]\nBrightness=12\n[Timers]\nBlend=30\nSh") << true
            << "Mosaic";
        // With no line end after it, the 2 may be the start of a longer number. The value is
        // therefore left out and quoted in the warning, while the complete lines before it are
        // applied.
        QTest::newRow("cut inside the last value")
            << QByteArray("[Settings]\nMute=0\n[Colours]\nBrightness=12\n[Timers]\nShow booth=2") << true
            << "it was not applied: Show booth=2";
    }
    void openDamagedProject() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, applied);
        QFETCH(QString, said);
        Show show;
        writeFile(show.project("Damaged.mpr"), bytes);
        TForm1 w(show.data());
        projects(w);
        // None of the rows holds a mosaic size, so 64 must survive in all of them. Brightness
        // starts at -5 and tells the cases apart: 12 if the file was applied, -5 if not.
        get<QSpinBox>(w, "CellSpin")->setValue(64);
        get<QSlider>(w, "BrightBar")->setValue(-5);
        // Read from the window instead of assumed; the cut value must leave the slider where it
        // was.
        const int booth = get<QSlider>(w, "BoothBar")->value();
        const QString before = w.folders().currentSettingsFile;
        chosen_ = show.project("Damaged.mpr");
        w.menu().openProject->trigger();
        QCOMPARE(count(messages::Kind::Warning), 1);
        QVERIFY2(lastText().contains("Damaged.mpr") && lastText().contains(said), qPrintable(lastText()));
        QCOMPARE(get<QSpinBox>(w, "CellSpin")->value(), 64);
        QCOMPARE(get<QSlider>(w, "BrightBar")->value(), applied ? 12 : -5);
        QCOMPARE(get<QSlider>(w, "BoothBar")->value(), booth);
        QCOMPARE(w.folders().currentSettingsFile, applied ? show.project("Damaged.mpr") : before);
        // Opening only reads: even a damaged project is neither repaired nor rewritten.
        QCOMPARE(bytesOf(show.project("Damaged.mpr")), bytes);
    }
};

// Supplies a main() that creates the QApplication these widgets need before it runs the tests.
QTEST_MAIN(TestProjects)
#include "tst_projects.moc"
