/*
 * Runs the update dialog, and the menu command that opens it, against a local HTTP server with
 * keys and signatures the test makes itself. serve() puts pages, downloads and signatures on the
 * server, and makeDialog() builds a dialog whose client holds the matching public key, with the
 * save-name question and the opening of the result replaced by hooks. A check reads a page,
 * Download fetches and verifies the file, and the tests then look at labels, recorded openings and
 * the disk. Answers arrive through the event loop, so each network step is followed by a QTRY
 * wait. Two tests use a whole TForm1 instead and put the address and key into its settings file.
 */
#include "LoopbackHttp.h"
#include "TestPaths.h"
#include "UpdateFixtures.h"
#include "config/IniFile.h"
#include "config/LanguageFile.h"
#include "ui/OperatorMessages.h"
#include "ui/ProjectController.h"
#include "ui/TForm1.h"
#include "ui/UpdateDialog.h"
#include "ui/commands/HelpCommand.h"
#include "ui/commands/UpdateCommand.h"
#include "ui/commands/WindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

InterfaceTexts englishTexts() {
    // The checkout's own English file supplies the captions, so the English literals compared
    // below do not depend on the language of the machine.
    return ReadLanguageFile(checkoutPath(QStringLiteral("/data/Languages/English.lan"))).value();
}

// What the dialog asked to have opened, copied out of the verified update at that moment.
struct Opened {
    QString file;
    QString parameters;
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
    TestMaker maker_;
    // Handed to each dialog that makeDialog() builds.
    InterfaceTexts texts_ = englishTexts();
    // 200,004 bytes: four leading ones, then filler. Offset 10, which serve() alters for the
    // tampered copy, falls in the filler.
    QByteArray content_ = QByteArray("PK\x03\x04") + QByteArray(200'000, 'n');
    // Both are made with maker_, whose public key makeDialog() gives to the client. A signature
    // from another TestMaker would not fit that key.
    QByteArray signature_, tamperedSignature_;
    QTemporaryDir work_;

    void serve(LoopbackHttp& server) {
        server.page("/newer", UpdatePage("4.1.0.110"));
        server.page("/same", UpdatePage("4.1.0.101"));
        server.page("/plain", "<html>no tags</html>");
        server.file("/files/Velmora.zip", content_);
        server.file("/files/Velmora.zip.minisig", signature_);
        server.page("/tampered", UpdatePage("4.1.0.110", "/files/tampered.zip"));
        // One byte changes and the length stays, while tamperedSignature_ was made over the
        // untouched content. So the signature itself is genuine and only the comparison with the
        // downloaded bytes can fail.
        QByteArray bad = content_;
        bad[10] = 'x';
        server.file("/files/tampered.zip", bad);
        server.file("/files/tampered.zip.minisig", tamperedSignature_);
    }

    // Takes the place of really opening the download, so no test starts another program. The hook
    // keeps the bare pointer, so the list must outlive the dialog: declare it first, as the tests
    // do.
    static void record(UpdateDialog* dialog, QList<Opened>* opened) {
        dialog->openDownload = [opened](const VerifiedUpdate& update) {
            *opened << Opened{update.file, update.runParameters};
            // Reports the opening as successful, which lets the dialog go on to its end state.
            return true;
        };
    }

    // The caller owns the returned dialog. Tests that pass an empty saveTo never press Download,
    // so the save-name hook plays no part in them.
    UpdateDialog* makeDialog(QList<Opened>* opened, const QString& saveTo) {
        auto* client = new UpdateClient;
        client->setPublicKey(ParseMinisignKey(maker_.publicKey));
        // The client's private folder is under work_, apart from the folder of the chosen save
        // name; the download test tells the two copies apart by this.
        client->setWorkFolder(work_.filePath(QStringLiteral("updates")));
        auto* dialog = new UpdateDialog(texts_, client);
        dialog->chooseSaveName = [saveTo](QWidget*, const QString&) { return saveTo; };
        record(dialog, opened);
        return dialog;
    }

    // These helpers find widgets by object name, so the names are part of what the tests rely on:
    // findChild() gives null for a renamed one.
    static QString status(UpdateDialog* d) { return d->findChild<QLabel*>("UpdateStatusLbl")->text(); }
    // Reads the tool tip, not the label's text; the comparisons below hold only while the dialog
    // puts the whole message there.
    static QString detail(UpdateDialog* d) { return d->findChild<QLabel*>("UpdateDetailLbl")->toolTip(); }
    static QPushButton* downloadBtn(UpdateDialog* d) { return d->findChild<QPushButton*>("DownloadBtn"); }

private slots:
    // Qt Test runs this once before the other tests, so serve() can count on both signatures. The
    // parameters are part of the signed release text, which is how the download test can tell them
    // from anything a page says.
    void initTestCase() {
        signature_ =
            maker_.sign(content_, TestMaker::release("4.1.0.110", "Velmora.zip", "--apply \"signed\""));
        tamperedSignature_ = maker_.sign(content_, TestMaker::release("4.1.0.110", "tampered.zip"));
    }

    void init() {
        // Runs before each test and answers every message with true, so no message box can stop
        // the run.
        messages::setSink([](messages::Kind, const QString&) { return true; });
    }

    void layout() {
        QList<Opened> opened;
        std::unique_ptr<UpdateDialog> d(makeDialog(&opened, {}));
        QCOMPARE(d->size(), QSize(520, 250));
        QVERIFY(!d->isModal());
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        auto* box = d->findChild<QGroupBox*>("UpdateBox");
        // The box ends at x 505 and y 202 (13 + 493 - 1, 8 + 195 - 1). The buttons start at y 212
        // and end at 236, inside the dialog's height of 250.
        QCOMPARE(box->geometry(), QRect(13, 8, 493, 195));
        QCOMPARE(box->title(), QStringLiteral(" Update information "));
        QCOMPARE(d->findChild<QLabel*>("AvailableLbl")->pos(), QPoint(300, 94));
        QCOMPARE(d->findChild<QProgressBar*>("UpdateProg")->geometry(), QRect(8, 170, 476, 16));
        QCOMPARE(downloadBtn(d.get())->geometry(), QRect(53, 212, 90, 25));
        QCOMPARE(downloadBtn(d.get())->text(), QStringLiteral("Download"));
        QCOMPARE(d->findChild<QPushButton*>("UpdateCloseBtn")->geometry(), QRect(383, 212, 90, 25));
    }

    void newerVersionDownloadsVerifiesAndOpens() {
        LoopbackHttp server;
        serve(server);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Velmora.zip"));
        QList<Opened> opened;
        std::unique_ptr<UpdateDialog> d(makeDialog(&opened, target));
        // The spy must exist before the check starts, or an early signal would go uncounted.
        QSignalSpy ended(d.get(), &UpdateDialog::updateOpened);
        d->show();
        d->check(server.url(QStringLiteral("/newer")));
        // Compared without a wait: check() has to set this line before it returns, as the answer
        // could replace it once the event loop runs.
        QCOMPARE(detail(d.get()), QStringLiteral("Reading the update information..."));
        // The button becomes enabled when an offer is on show, so the labels can be compared
        // without further waiting.
        QTRY_VERIFY_WITH_TIMEOUT(downloadBtn(d.get())->isEnabled(), 20000);
        QCOMPARE(status(d.get()), QStringLiteral("A new version is available"));
        QCOMPARE(d->findChild<QLabel*>("ProductLbl")->text(), QStringLiteral("Velmora"));
        // This name comes from the page and is for display here; the download below is named after
        // its address, Velmora.zip.
        QCOMPARE(d->findChild<QLabel*>("ClientNameLbl")->text(), QStringLiteral("Velmora-4.1.0.110.zip"));
        QCOMPARE(d->findChild<QLabel*>("InstalledLbl")->text(), QStringLiteral("4.1.0.101"));
        QCOMPARE(d->findChild<QLabel*>("AvailableLbl")->text(), QStringLiteral("4.1.0.110"));

        QTest::mouseClick(downloadBtn(d.get()), Qt::LeftButton);
        // As with check(), the click must set the progress line at once, before the first data
        // arrives.
        QCOMPARE(detail(d.get()), QStringLiteral("Downloading: Velmora.zip"));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 20000);
        // The checked file in the private folder opens, with the signed parameters, not the page's.
        QCOMPARE(opened.first().file, d->client()->verifiedUpdate().file);
        // The opened path lies in the client's work folder and not in dir, where the operator's
        // copy goes.
        QVERIFY(opened.first().file.startsWith(work_.path()));
        QCOMPARE(opened.first().parameters, QStringLiteral("--apply \"signed\""));
        QCOMPARE(status(d.get()), QStringLiteral("Download complete"));
        QCOMPARE(ended.size(), 1);
        // The copy under the chosen name is complete too, so opening the private file does not
        // replace saving.
        QFile got(target);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), content_);
    }

    void tamperedDownloadIsDeletedNotOpened() {
        LoopbackHttp server;
        serve(server);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Velmora.zip"));
        QList<Opened> opened;
        std::unique_ptr<UpdateDialog> d(makeDialog(&opened, target));
        QSignalSpy ended(d.get(), &UpdateDialog::updateOpened);
        // The page announces a newer version, so the download is offered as usual; the mismatch
        // can show only after the bytes have arrived.
        d->check(server.url(QStringLiteral("/tampered")));
        QTRY_VERIFY_WITH_TIMEOUT(downloadBtn(d.get())->isEnabled(), 20000);
        QTest::mouseClick(downloadBtn(d.get()), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(status(d.get()), QStringLiteral("Signature check failed"), 20000);
        QVERIFY(detail(d.get()).startsWith(QStringLiteral("The signature does not match the download")));
        QVERIFY(opened.isEmpty());
        QCOMPARE(ended.size(), 0);
        // Hidden files are listed as well, so a partial download under a dotted name would also be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(downloadBtn(d.get())->isEnabled()); // the operator may try again
    }

    // The status must match exactly, an empty one included, while the detail needs only to begin
    // with the given text.
    void nothingOfferedOrFailureSaysWhy_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("detail");
        QTest::newRow("same version") << "/same"
                                      << "Update information received"
                                      << "No newer version is available.";
        QTest::newRow("page without tags") << "/plain"
                                           << ""
                                           << "The update page holds no update information";
        QTest::newRow("404") << "/missing"
                             << ""
                             << "The update server answered with an error: HTTP 404 Failed";
    }
    void nothingOfferedOrFailureSaysWhy() {
        // These locals hide the static helpers of the same names, hence the class name in front of
        // the calls below.
        QFETCH(QString, path);
        QFETCH(QString, status);
        QFETCH(QString, detail);
        LoopbackHttp server;
        serve(server);
        QList<Opened> opened;
        std::unique_ptr<UpdateDialog> d(makeDialog(&opened, {}));
        d->check(server.url(path));
        // The button stays disabled in every row, so it cannot signal the end. The wait uses
        // busy() instead, which needs check() to make the client busy before it returns.
        QTRY_VERIFY_WITH_TIMEOUT(!d->client()->busy(), 20000);
        QCOMPARE(TestUpdateCheck::status(d.get()), status);
        QVERIFY2(TestUpdateCheck::detail(d.get()).startsWith(detail),
                 qPrintable(TestUpdateCheck::detail(d.get())));
        QVERIFY(!downloadBtn(d.get())->isEnabled());
    }

    // Page values are the maker's text: markup in them is shown as written, never rendered.
    void pageValuesAreShownAsPlainText() {
        LoopbackHttp server;
        // Decoding the entities once yields a real tag. The quotes are escaped too, as a plain one
        // would end the content attribute early.
        const QByteArray markup = "&lt;img src=&quot;/nonexistent/fifo&quot;&gt;";
        server.page("/markup", "<meta name=mxProduct content=\"" + markup +
                                   "\">"
                                   "<meta name=mxClientSideName content=\"&lt;b&gt;setup&lt;/b&gt;\">"
                                   "<meta name=mxVersion content=\"&lt;i&gt;9&lt;/i&gt;\">");
        // The redirection target is expected back in the detail line, which makes that label show
        // page text as well.
        server.page("/moved", "<meta name=mxRedirection content=\"ftp://&lt;u&gt;x&lt;/u&gt;/\">");
        QList<Opened> opened;
        std::unique_ptr<UpdateDialog> d(makeDialog(&opened, {}));
        d->show();
        d->check(server.url(QStringLiteral("/markup")));
        QTRY_VERIFY_WITH_TIMEOUT(!d->client()->busy(), 20000);
        QCOMPARE(d->findChild<QLabel*>("ProductLbl")->text(),
                 QStringLiteral("<img src=\"/nonexistent/fifo\">"));
        QCOMPARE(d->findChild<QLabel*>("ClientNameLbl")->text(), QStringLiteral("<b>setup</b>"));
        QCOMPARE(d->findChild<QLabel*>("AvailableLbl")->text(), QStringLiteral("<i>9</i>"));
        // The same dialog is used again, so a finished check must leave it ready for the next.
        d->check(server.url(QStringLiteral("/moved")));
        QTRY_VERIFY_WITH_TIMEOUT(detail(d.get()).contains(QStringLiteral("<u>")), 20000);
        // Every label counts, also those now empty. QLabel's default, AutoText, turns to rich text
        // as soon as a value looks like markup.
        for (QLabel* label : d->findChildren<QLabel*>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }

    // A project is anybody's file: opening or saving one never decides whose updates are trusted
    // or where help comes from.
    void projectsDoNotChooseUpdatesOrHelp() {
        LoopbackHttp server;
        serve(server);
        server.page("/foreign", UpdatePage("4.1.0.110"));
        QTemporaryDir data;
        TForm1 w(data.path());
        QVERIFY(w.WriteSettingsFile()); // so the project holds every setting
        // The window exists already when these values are stored, so the update command has to
        // take them from the file afterwards.
        IniFile ini = IniFile::load(w.folders().settingsFile());
        ini.writeString(QLatin1String(SupportSection), QLatin1String(UpdateAddressKey),
                        server.url(QStringLiteral("/newer")).toString());
        ini.writeString(QLatin1String(SupportSection), QLatin1String(UpdateKeyKey), maker_.publicKey);
        QVERIFY(ini.save(w.folders().settingsFile()));

        // A second key pair: the project's key is well formed but belongs to somebody else.
        const TestMaker stranger;
        // Starts as a copy of the settings, so the two files differ just in the update address,
        // the update key and the help address.
        IniFile project = ini;
        project.writeString(QLatin1String(SupportSection), QLatin1String(UpdateAddressKey),
                            server.url(QStringLiteral("/foreign")).toString());
        project.writeString(QLatin1String(SupportSection), QLatin1String(UpdateKeyKey), stranger.publicKey);
        project.writeString(QLatin1String(SupportSection), QLatin1String(HelpAddressKey),
                            QStringLiteral("https://foreign.example/help"));
        const QString projectFile = w.folders().projectsFolder + QStringLiteral("/Foreign.mpr");
        QVERIFY(project.save(projectFile));
        auto* projects = w.findChild<ProjectController*>();
        projects->chooseProject = [&](const QString&) { return projectFile; };
        projects->OpenProject();
        // Without this the rest would prove nothing: the project must really have become the
        // current file.
        QCOMPARE(w.folders().currentSettingsFile, projectFile);
        QList<QUrl> help;
        w.findChild<HelpCommand*>()->openUrl = [&help](const QUrl& url) {
            help << url;
            return true;
        };
        // Once after opening the project, once after saving it as a project of its own.
        for (int round = 1; round <= 2; ++round) {
            if (round == 2) QVERIFY(projects->saveAs(QStringLiteral("Again")));
            w.menu().update->trigger();
            // Looked up again each round, since a new check may bring a new dialog.
            UpdateDialog* d = w.findChild<WindowCommands*>()->update()->dialog();
            QTRY_VERIFY_WITH_TIMEOUT(!d->client()->busy(), 20000);
            // The list grows with each round: after round 2 it must be "/newer" twice. A single
            // request for "/foreign" would break the equality.
            QCOMPARE(server.requests(), QStringList(round, QStringLiteral("/newer")));
            // The client gives the full address, on the same server as the page.
            QCOMPARE(d->client()->downloadAddress(), server.url(QStringLiteral("/files/Velmora.zip")));
            d->close();
            w.menu().help->trigger();
            QCOMPARE(help.size(), round);
            // The settings hold no help address, so the built-in default is used; the project's
            // foreign one must not show up in its place.
            QCOMPARE(help.last(), QUrl(QString::fromLatin1(DefaultHelpAddress)));
        }
        // Saving while a project is current is the moment at which its values could slip into the
        // settings file, so that file is read back.
        QVERIFY(w.WriteSettingsFile());
        const IniFile after = IniFile::load(w.folders().settingsFile());
        const auto support = [&after](const char* key) {
            return after.readString(QLatin1String(SupportSection), QLatin1String(key));
        };
        QCOMPARE(support(UpdateAddressKey), server.url(QStringLiteral("/newer")).toString());
        QCOMPARE(support(UpdateKeyKey), maker_.publicKey);
        QCOMPARE(support(HelpAddressKey), QString());
    }

    // The page's name for the file is only a suggestion inside the chosen folder.
    void safeFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Velmora-4.2.zip"
                               << "Velmora-4.2.zip";
        // Only the part after the last separator is kept.
        QTest::newRow("climbing out") << "../../.config/autostart/x.desktop"
                                      << "x.desktop";
        // A backslash separates folders here as well, although it is an ordinary character in a
        // Linux file name.
        QTest::newRow("windows path") << "C:\\Temp\\setup.zip"
                                      << "setup.zip";
        // A name with a leading dot gives way to a fixed one, whereas an empty name or ".." falls
        // back to the last part of the address.
        QTest::newRow("hidden file") << ".bashrc"
                                     << "update.zip";
        QTest::newRow("empty: the address's name") << ""
                                                   << "v.zip";
        QTest::newRow("dots") << ".."
                              << "v.zip";
    }
    void safeFileName() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(UpdateDialog::SafeFileName(name, QUrl(QStringLiteral("https://example.org/files/v.zip"))),
                 safe);
    }

    // Last: the program's exit ends the test's event loops.
    void menuChecksTheStoredAddressAndExitsAfterOpening() {
        LoopbackHttp server;
        serve(server);
        QTemporaryDir data;
        TForm1 w(data.path());
        IniFile ini = IniFile::load(w.folders().settingsFile());
        ini.writeString(QLatin1String(SupportSection), QLatin1String(UpdateAddressKey),
                        server.url(QStringLiteral("/newer")).toString());
        ini.writeString(QLatin1String(SupportSection), QLatin1String(UpdateKeyKey), maker_.publicKey);
        QVERIFY(ini.save(w.folders().settingsFile()));

        w.menu().update->trigger();
        UpdateDialog* d = w.findChild<WindowCommands*>()->update()->dialog();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), w.texts().text(165));
        const QString target = data.filePath(QStringLiteral("Velmora.zip"));
        QList<Opened> opened;
        // The check is already running, but these hooks are needed only when Download is pressed,
        // so setting them now is early enough.
        d->chooseSaveName = [target](QWidget*, const QString&) { return target; };
        record(d, &opened);
        QTRY_VERIFY_WITH_TIMEOUT(downloadBtn(d)->isEnabled(), 20000);

        // A second check replaces the first dialog.
        w.menu().update->trigger();
        d = w.findChild<WindowCommands*>()->update()->dialog();
        // The hooks belong to one dialog, so the new one needs its own. Both dialogs record into
        // the same list.
        d->chooseSaveName = [target](QWidget*, const QString&) { return target; };
        record(d, &opened);
        QTRY_VERIFY_WITH_TIMEOUT(downloadBtn(d)->isEnabled(), 20000);
        // The replaced dialog may go only when the event loop runs, hence a wait and not a plain
        // comparison.
        QTRY_COMPARE(w.findChildren<UpdateDialog*>().size(), 1);

        // With the file gone, its return can only come from a save made after this point.
        QFile::remove(w.folders().settingsFile());
        QTest::mouseClick(downloadBtn(d), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 20000);
        QTRY_VERIFY(QFile::exists(w.folders().settingsFile())); // saved as every exit saves
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
