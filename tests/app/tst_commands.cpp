/*
 * Drives the operator's window commands through a TForm1 opened on a temporary folder and checks
 * what reaches the disk, the window's flags and its widgets. The dialogs and the opening of a web
 * page are replaced through function members of the commands (chooseFile, chooseSkin, openUrl),
 * which have to be set before the command is called. Messages to the operator go to a sink that
 * init() installs afresh for each test, so told_ shows whether a command stayed silent, warned or
 * reported an error. Widgets are looked up by object name, so renaming one in the window breaks
 * the tests that use it.
 */
#include "config/IniFile.h"
#include "platform/VersionText.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/Skins.h"
#include "ui/TForm1.h"
#include "ui/commands/AboutWindow.h"
#include "ui/commands/HelpCommand.h"
#include "ui/commands/LocationsCommand.h"
#include "ui/commands/MosaicSettingsWindow.h"
#include "ui/commands/SaveMosaic.h"
#include "ui/commands/SkinCommand.h"
#include "ui/commands/WindowCommands.h"

#include <QFile>
#include <QFileSystemModel>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

using namespace velmora;

namespace {

// One message as the sink received it; the kind lets a test tell a refusal (Warning) from a failed
// write (Error).
struct Told {
    messages::Kind kind;
    QString text;
};

// One red over the whole 64 x 48 picture, so a test can sample a single pixel and know which value
// it should have. The size differs from that of the flying tile, 16 x 16.
QImage twoColourMosaic() {
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(QColor(200, 40, 40));
    return picture;
}

// Truncates or creates the file with bytes that are no picture. QVERIFY returns from this helper
// alone: after a failure the calling test is marked failed but still runs on. The file is closed
// when f goes out of scope, so the caller can replace or delete it straight away.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("index");
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
    QList<Told> told_;

    // The commands object is a child of the window and lives no longer than it does. The tests use
    // the result without a null check.
    static WindowCommands* commands(TForm1& w) { return w.findChild<WindowCommands*>(); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so messages of
    // one row never count in the next.
    void init() {
        told_.clear();
        messages::setSink([this](messages::Kind kind, const QString& text) {
            told_ << Told{kind, text};
            return true;
        });
    }

    void versionText_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        QTest::newRow("installed") << QStringLiteral("4.1.0.101") << QStringLiteral("v4.1 build 101");
        QTest::newRow("release part skipped")
            << QStringLiteral("5.12.3.7") << QStringLiteral("v5.12 build 7");
        // With no fourth part the build number is 0, not left out.
        QTest::newRow("short version") << QStringLiteral("4.1") << QStringLiteral("v4.1 build 0");
    }
    void versionText() {
        QFETCH(QString, version);
        QFETCH(QString, text);
        QCOMPARE(VersionText(version), text);
    }

    // The base picture only (the flying tile is a layer over it), in the format of the filter entry
    // whatever extension was typed, and nothing else left in the folder.
    void saveMosaicByFilter_data() {
        QTest::addColumn<QString>("typed");
        // Position in the list of filters that the command offers, not a filter text.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        // The chosen filter wins over the typed extension: show.png under entry 0 becomes show.jpg
        // with JPEG content.
        QTest::newRow("All, png name") << "show.png" << 0 << "show.jpg" << QByteArray("jpeg");
        QTest::newRow("Bitmaps, png name") << "show.png" << 1 << "show.bmp" << QByteArray("bmp");
        QTest::newRow("Compressed, no extension") << "show" << 2 << "show.jpg" << QByteArray("jpeg");
        // Just the last suffix is exchanged, so my.event.jpg keeps "my.event" and becomes
        // my.event.bmp.
        QTest::newRow("Bitmaps, dotted name") << "my.event.jpg" << 1 << "my.event.bmp" << QByteArray("bmp");
    }
    void saveMosaicByFilter() {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        QTemporaryDir data, out;
        TForm1 w(data.path());
        w.viewer()->setPicture(twoColourMosaic());
        // The green tile is laid over the full 64 x 48 picture. If the layer were saved along with
        // the base, the centre pixel would be green instead of red.
        QImage tile(16, 16, QImage::Format_RGB888);
        tile.fill(Qt::green);
        w.viewer()->setFlyTile(tile);
        w.viewer()->setFlyRect(QRectF(0, 0, 64, 48));

        QStringList offered;
        SaveMosaicCommand* save = commands(w)->saveMosaic();
        // Takes the place of the file dialog. The choice carries the text of the filter, so the
        // command has to work out the format from the list it offered itself.
        save->chooseFile = [&](QWidget*, const QString&, const QString&, const QStringList& filters) {
            offered = filters;
            return SaveMosaicCommand::Choice{out.filePath(typed), filters.at(filter)};
        };
        save->SaveInitialMosaicFile();

        QCOMPARE(offered.size(), 4);
        // Checked before the files, so that a failed save shows its message in the test output.
        // The description may be evaluated even when the check holds, and first() needs a
        // non-empty list.
        QVERIFY2(told_.isEmpty(), told_.isEmpty() ? "" : qPrintable(told_.first().text));
        // Comparing the full listing also catches a leftover temporary file. The folder is
        // separate from the window's data folder, whose own files would otherwise appear here.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
        // The reader is asked for the format because a right suffix says nothing about the bytes
        // behind it.
        QImageReader reader(out.filePath(written));
        QCOMPARE(reader.format(), format);
        const QImage saved = reader.read();
        QCOMPARE(saved.size(), QSize(64, 48));
        const QColor centre = saved.pixelColor(32, 24);
        // JPEG is lossy, so red may stray from 200 by up to 7. A saved tile would bring green to
        // about 255, far above the limit of 60.
        QVERIFY2(qAbs(centre.red() - 200) < 8 && centre.green() < 60, "the flying tile was saved");
    }

    void saveMosaicRefusals() {
        QTemporaryDir data;
        TForm1 w(data.path());
        SaveMosaicCommand* save = commands(w)->saveMosaic();
        int asked = 0;
        // Captured by reference: it is empty for the cancelled round and gets a path for the last
        // one, with the same chooser in place.
        QString target;
        save->chooseFile = [&](QWidget*, const QString&, const QString&, const QStringList& filters) {
            ++asked;
            return SaveMosaicCommand::Choice{target, filters.at(0)};
        };

        save->SaveInitialMosaicFile(); // no mosaic yet: told, no dialog
        QCOMPARE(asked, 0);
        QCOMPARE(told_.size(), 1);
        QCOMPARE(told_.first().kind, messages::Kind::Warning);

        w.viewer()->setPicture(twoColourMosaic());
        // The warning of the first round is still recorded and would make the next isEmpty() check
        // fail.
        told_.clear();
        save->SaveInitialMosaicFile(); // cancelled: nothing happens
        QCOMPARE(asked, 1);
        QVERIFY(told_.isEmpty());

        // The parent folders do not exist, and the command is expected to report that rather than
        // create them.
        target = data.filePath(QStringLiteral("missing/folder/show.jpg"));
        save->SaveInitialMosaicFile(); // failure reaches the operator
        QCOMPARE(told_.size(), 1);
        QCOMPARE(told_.first().kind, messages::Kind::Error);
        QVERIFY(!QFile::exists(data.filePath(QStringLiteral("missing/folder/show.jpg"))));
    }

    // An existing file is replaced whole; a failed write leaves it untouched.
    void saveMosaicReplacesAtomically() {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("show.bmp"));
        // The old content is not a picture, so reading a 64 x 48 image back proves that the file
        // was replaced.
        touch(path);
        QString error;
        // On success the function returns the path it wrote; the 1 is the bitmap entry, as in the
        // filter table above.
        QCOMPARE(SaveMosaicPicture(twoColourMosaic(), path, 1, &error), path);
        QCOMPARE(QImage(path).size(), QSize(64, 48));
        // A null image cannot be written: the result is an empty path and a filled error text, and
        // the picture saved before must still be readable.
        QVERIFY(SaveMosaicPicture(QImage(), path, 1, &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QCOMPARE(QImage(path).size(), QSize(64, 48));
        // One file in the folder means that neither the good nor the failed write left a temporary
        // file behind.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
    }

    void showControlsKeepsOneWindow() {
        QTemporaryDir data;
        TForm1 w(data.path());
        auto* panel = w.findChild<QWidget*>(QStringLiteral("MosPanel"));
        // The page on which the panel rests while it is not floating; it must return there each
        // time its window goes.
        auto* home = w.findChild<QWidget*>(QStringLiteral("TabInvisible"));
        MosaicSettingsWindow* settings = commands(w)->mosaicSettings();

        w.findChild<QPushButton*>(QStringLiteral("MosBtn"))->click();
        FloatingPanelWindow* first = settings->floating();
        QVERIFY(first);
        // A second click has to reuse the open window, so the pointer stays the same and the count
        // of floating windows stays at 1.
        w.findChild<QPushButton*>(QStringLiteral("MosBtn"))->click();
        QCOMPARE(settings->floating(), first);
        QCOMPARE(w.findChildren<FloatingPanelWindow*>().size(), 1);
        QCOMPARE(panel->parentWidget(), first);
        QVERIFY(first->isVisible());
        QVERIFY(first->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(first->windowTitle(), panel->windowTitle());
        QVERIFY(first->width() >= panel->minimumSizeHint().width());
        // Its controls stay the window's: settings and languages find them while they float.
        QVERIFY(w.findChild<QSpinBox*>(QStringLiteral("CellSpin")));

        first->close();
        // A deferred deletion waits for the event loop, which does not run inside this test
        // function, so it is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!settings->floating());
        // The panel has to leave the floating window before that is deleted, since Qt deletes
        // children with their parent. Finding CellSpin again shows that the controls survived.
        QCOMPARE(panel->parentWidget(), home);
        QVERIFY(w.findChild<QSpinBox*>(QStringLiteral("CellSpin")));

        QVERIFY(settings->ShowAdmin());
        QCOMPARE(panel->parentWidget(), settings->floating());
        emit w.closingSecondaryWindows(); // what the window does on exit
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!settings->floating());
        QCOMPARE(panel->parentWidget(), home);
    }

    void showLocationFolderOpensTreeAtFolder() {
        QTemporaryDir data, place;
        const QString booth = QDir::cleanPath(place.filePath(QStringLiteral("booth")));
        QVERIFY(QDir().mkpath(booth));
        TForm1 w(data.path());
        // Set before the click, because choosing the location is what brings its folder into the
        // path field.
        w.folders().boothFolder = booth;
        w.findChild<QRadioButton*>(QStringLiteral("RBBooth"))->click();
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), booth);
        QTextDocument tip; // a tooltip is read as rich text
        tip.setHtml(w.findChild<QTreeView*>(QStringLiteral("ShellTreeView"))->toolTip());
        QCOMPARE(tip.toPlainText(), booth);

        // This folder was never created; the field then stays empty instead of naming a place that
        // is not there.
        w.folders().copyFolder = place.filePath(QStringLiteral("gone"));
        w.findChild<QRadioButton*>(QStringLiteral("RBCopy"))->click();
        QVERIFY(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text().isEmpty());
    }

    // The tree does not watch the disk while hidden; shown again it is read afresh, at the
    // chosen location's folder.
    void hiddenTreeIsReadAfreshWhenShown() {
        QTemporaryDir data, place;
        const QString booth = QDir::cleanPath(place.filePath(QStringLiteral("booth")));
        QVERIFY(QDir().mkpath(booth));
        TForm1 w(data.path());
        w.folders().boothFolder = booth;
        auto* tree = w.findChild<QTreeView*>(QStringLiteral("ShellTreeView"));
        auto* page = w.findChild<QWidget*>(QStringLiteral("TabLoc"));
        // A tab page's parent is the stacked widget inside the QTabWidget, hence two steps up. The
        // check below stops the test if the layout has changed.
        auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
        auto* admin = w.findChild<QWidget*>(QStringLiteral("TabAdmin"));
        auto* outer = qobject_cast<QTabWidget*>(admin->parentWidget()->parentWidget());
        QVERIFY(tabs && outer);
        outer->setCurrentWidget(admin);
        tabs->setCurrentWidget(page);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QRadioButton*>(QStringLiteral("RBBooth"))->click();
        QVERIFY(tree->isVisible());
        // Moves to some other page: 1 if the tree's page is at 0, otherwise 0.
        tabs->setCurrentIndex(tabs->indexOf(page) == 0 ? 1 : 0);
        QVERIFY(!tree->isVisible());
        QVERIFY(qobject_cast<QFileSystemModel*>(tree->model())
                    ->testOption(QFileSystemModel::DontWatchForChanges));

        // Made while the model is not watching, so it can appear later only through a fresh read.
        QVERIFY(QDir().mkpath(place.filePath(QStringLiteral("made meanwhile"))));
        tabs->setCurrentWidget(page);
        // Asked for again after the page is shown, so the test does not depend on the tree keeping
        // the same model.
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        QVERIFY(!model->testOption(QFileSystemModel::DontWatchForChanges));
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), booth);
        const QModelIndex parent = model->index(QDir::cleanPath(place.path()));
        // QFileSystemModel reads folders in the background, so the rows are waited for. Two are
        // expected: "booth" and "made meanwhile".
        QTRY_VERIFY(
            model->index(QDir::cleanPath(place.filePath(QStringLiteral("made meanwhile")))).isValid() &&
            model->rowCount(parent) == 2);
        // The selection still reaches the path field.
        tree->setCurrentIndex(
            model->index(QDir::cleanPath(place.filePath(QStringLiteral("made meanwhile")))));
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
                 QDir::cleanPath(place.filePath(QStringLiteral("made meanwhile"))));
    }

    void selectFolder_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<bool>("indexDeleted");
        // Changing the folder of the Initial location removes the library index, changing the
        // booth's keeps it, and while the show runs neither the folder nor the index is touched.
        QTest::newRow("initial") << false << "RBInitial" << true << true;
        QTest::newRow("booth keeps the index") << false << "RBBooth" << true << false;
        QTest::newRow("running: nothing") << true << "RBInitial" << false << false;
    }
    void selectFolder() {
        QFETCH(bool, running);
        QFETCH(QString, radio);
        QFETCH(bool, changes);
        QFETCH(bool, indexDeleted);
        QTemporaryDir data, place;
        const QString before = QDir::cleanPath(place.filePath(QStringLiteral("before")));
        const QString after = QDir::cleanPath(place.filePath(QStringLiteral("after")));
        QVERIFY(QDir().mkpath(before) && QDir().mkpath(after));
        TForm1 w(data.path());
        const Location location = radio == QLatin1String("RBInitial") ? Location::Initial : Location::Booth;
        // LocationFolder gives access to the stored folder itself, so this assignment changes the
        // window's setting.
        LocationFolder(w.folders(), location) = before;
        w.findChild<QRadioButton*>(radio)->click();
        auto* tree = w.findChild<QTreeView*>(QStringLiteral("ShellTreeView"));
        // Selecting in the tree only fills the path field; the setting still holds "before" until
        // SelectFolder is called.
        tree->setCurrentIndex(qobject_cast<QFileSystemModel*>(tree->model())->index(after));
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), after);
        // The index has to exist beforehand, or its deletion could not be told from its never
        // having been there.
        touch(w.folders().libraryIndexFile());
        w.flags().dynamicsRunning = running;

        commands(w)->locations()->SelectFolder();

        QCOMPARE(LocationFolder(w.folders(), location), changes ? after : before);
        QCOMPARE(!QFile::exists(w.folders().libraryIndexFile()), indexDeleted);
        // A change is confirmed with one message, text 146 followed by the path; the refusal
        // during a show is silent.
        QCOMPARE(told_.size(), changes ? 1 : 0);
        if (changes) QCOMPARE(told_.first().text, w.texts().text(146) + QStringLiteral(": ") + after);
    }

    void webAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://help.example.org/velmora?page=1" << true;
        // Surrounding blanks are trimmed before the address is judged.
        QTest::newRow("http, spaces around") << "  http://example.org/help  " << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("program") << "/usr/bin/xterm" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // The scheme alone is not enough: with three slashes the host part is empty.
        QTest::newRow("no host") << "https:///help" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webAddress() {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(!WebAddress(address).isEmpty(), accepted);
    }

    void helpOpensTheStoredAddress() {
        QTemporaryDir data;
        TForm1 w(data.path());
        HelpCommand* help = commands(w)->help();
        QList<QUrl> opened;
        help->openUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        // Nothing has been stored in the settings yet, so the default address is opened.
        help->ShowHelp();
        QCOMPARE(opened, QList<QUrl>{QUrl(QString::fromLatin1(DefaultHelpAddress))});

        IniFile ini = IniFile::load(w.folders().currentSettingsFile);
        ini.writeString(QLatin1String(SupportSection), QLatin1String(HelpAddressKey),
                        QStringLiteral("file:///etc/passwd"));
        QVERIFY(ini.save(w.folders().currentSettingsFile));
        // The same window is asked again after its settings file changed, so the address must be
        // read at each call. A local file is refused with a warning, and the count of opened
        // addresses stays at 1.
        help->ShowHelp();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(told_.size(), 1);
        QCOMPARE(told_.first().kind, messages::Kind::Warning);
    }

    void selectSkinAppliesAndStores() {
        QTemporaryDir data;
        TForm1 w(data.path());
        SkinCommand* skin = commands(w)->skin();
        int offeredCurrent = -1;
        qsizetype offeredCount = 0;
        // Captured by reference, so setting it to nullopt later turns the same chooser into a
        // cancelled dialog.
        std::optional<int> answer = 1;
        skin->chooseSkin = [&](QWidget*, const QStringList& names, int current) {
            offeredCount = names.size();
            offeredCurrent = current;
            return answer;
        };
        skin->SelectSkin();
        QVERIFY(offeredCount >= 5);
        QCOMPARE(offeredCurrent, DefaultSkin);
        QCOMPARE(w.flags().skinIndex, 1);
        // These lists take the colour of the chosen skin as their background, which shows that it
        // was applied and not merely noted in the flags.
        for (const char* list : {"MultiSource", "MultiVideo", "MultiMask"})
            QCOMPARE(w.findChild<QListWidget*>(QLatin1String(list))->palette().color(QPalette::Base),
                     SkinButtonFace(1));
        answer = std::nullopt; // Cancel
        skin->SelectSkin();
        // The second dialog starts from skin 1, the one picked before, and cancelling leaves it in
        // force.
        QCOMPARE(offeredCurrent, 1);
        QCOMPARE(w.flags().skinIndex, 1);
    }

    void aboutShowsOneWindowAndClosesOnClick() {
        QTemporaryDir data;
        TForm1 w(data.path());
        QCOMPARE(AboutLogo().size(), QSize(350, 100));
        AboutWindow* about = commands(w)->about()->ShowAbout();
        QCOMPARE(commands(w)->about()->ShowAbout(), about);
        QCOMPARE(about->size(), QSize(350, 100));
        auto* version = about->findChild<QLabel*>(QStringLiteral("VersionLbl"));
        QCOMPARE(version->text(), QStringLiteral("Velmora v4.1 build 101"));
        QVERIFY(about->rect().contains(version->geometry()));
        // Turns null when the window is deleted, which a plain pointer could not show.
        QPointer<AboutWindow> guard(about);
        // The click lands on the logo label, not on the window itself, and must still close it.
        QTest::mouseClick(about->findChild<QLabel*>(QStringLiteral("Logo")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }
};

// The test class is declared in this source, so its moc output has to be included here; otherwise
// its meta-object is missing when linking.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
