/*
 * Checks project files from the name the user types to the copy on disk: how a name is judged and
 * completed, what a whole, cut or foreign file does to the settings, and how a copy behaves when
 * it fails. The read tests pass in current settings that differ from the file's, so each result
 * shows whether a value was taken from the file or kept. Intact project text is made by the
 * application's own writer and then cut at chosen places. Files live in temporary folders that
 * vanish with the test.
 */
#include "FileSizeLimit.h"
#include "config/IniFile.h"
#include "config/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// Comparing the count catches a short write, which would otherwise look like a file cut on
// purpose.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The marker keeps a file that can't be opened apart from an empty one, so a comparison with the
// expected bytes fails visibly in both cases.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Settings that differ from the defaults in every section the tests look at.
AppSettings showSettings() {
    // Each call builds an equal value afresh, so tests can write one, read it back and compare
    // with another without sharing state.
    AppSettings s;
    s.settings.picturePath = QStringLiteral("/show/library");
    s.colours.brightness = 12;
    s.transition.pictureIn = 7;
    s.timers.blend = 30;
    s.mosaic.size = 72;
    s.mosaic.clearMosaic = true;
    s.scenario.box1 = 1;
    return s;
}

// Going through WriteAppSettings gives the tests the real section order and key names, on which
// the cuts below depend.
QByteArray projectText(const AppSettings& s) {
    IniFile ini;
    WriteAppSettings(s, ini);
    return ini.toText().toUtf8();
}

} // namespace

class TestProjectFile : public QObject {
    Q_OBJECT

private slots:
    // What follows the last dot is replaced by "mpr": "gala.2026.final" keeps "gala.2026".
    // Different names can therefore lead to the same file, as "Gala", "Gala." and "Gala.mpr" do.
    void fileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "Gala"
                               << "Gala.mpr";
        QTest::newRow("last extension replaced") << "show.final"
                                                 << "show.mpr";
        QTest::newRow("only the last dot") << "gala.2026.final"
                                           << "gala.2026.mpr";
        QTest::newRow("already a project") << "Gala.mpr"
                                           << "Gala.mpr";
        QTest::newRow("trailing dot") << "Gala."
                                      << "Gala.mpr";
    }
    void fileName() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(ProjectFileName(name), file);
    }

    // The enum travels through the table as int, so it needs no metatype of its own and a mismatch
    // is printed as a number.
    void nameCheck_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("problem");
        QTest::newRow("plain") << "Gala" << int(ProjectNameProblem::None);
        QTest::newRow("with dot") << "show.final" << int(ProjectNameProblem::None);
        QTest::newRow("blanks inside") << "Gala 2026" << int(ProjectNameProblem::None);
        QTest::newRow("empty") << "" << int(ProjectNameProblem::Empty);
        QTest::newRow("blanks") << "   " << int(ProjectNameProblem::Empty);
        // The open dialog never lists a hidden file.
        QTest::newRow("extension only") << ".final" << int(ProjectNameProblem::Hidden);
        QTest::newRow("dot") << "." << int(ProjectNameProblem::Hidden);
        QTest::newRow("dot dot") << ".." << int(ProjectNameProblem::Hidden);
        QTest::newRow("leading dot") << ".party" << int(ProjectNameProblem::Hidden);
        QTest::newRow("leading dot, extension") << ".party.final" << int(ProjectNameProblem::Hidden);
        QTest::newRow("dot inside") << "gala.party.final" << int(ProjectNameProblem::None);
        // This name and "..\\Gala" also begin with a dot, yet the expected answer is
        // PathCharacters: separators take precedence over the hidden-file rule.
        QTest::newRow("slash") << "../Settings/Velmora" << int(ProjectNameProblem::PathCharacters);
        QTest::newRow("absolute") << "/tmp/Gala" << int(ProjectNameProblem::PathCharacters);
        QTest::newRow("backslash") << "..\\Gala" << int(ProjectNameProblem::PathCharacters);
    }
    void nameCheck() {
        QFETCH(QString, name);
        QFETCH(int, problem);
        QCOMPARE(int(CheckProjectName(name)), problem);
    }

    void completeProjectReadsAsWritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Gala.mpr");
        writeFile(path, projectText(showSettings()));
        // The fallback is a default AppSettings, so the values that showSettings changes can't
        // come from anywhere but the file.
        const ProjectRead read = ReadProjectFile(path, AppSettings{});
        QCOMPARE(int(read.outcome), int(ProjectRead::Outcome::Complete));
        QVERIFY(read.settings == showSettings());
        QCOMPARE(read.readSections.size(), 8);
        QVERIFY(read.partSections.isEmpty() && read.missingSections.isEmpty());
        QCOMPARE(read.folders.size(), 6);
        QCOMPARE(read.folders.at(1).key, QStringLiteral("Picture path"));
        QCOMPARE(read.folders.at(1).path, QStringLiteral("/show/library"));
    }

    // A file cut short (a crash while it was copied by hand, a full stick) applies what it holds;
    // the settings it no longer reaches keep the values they had, not the defaults.
    void truncatedProjectAppliesWhatItHolds() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Cut.mpr");
        const QByteArray whole = projectText(showSettings());
        // The cut falls inside [Timers], after its Blend value and before Sleep has a value. That
        // one place yields all three kinds of section: read, partly read and missing.
        const qsizetype cut = whole.indexOf("Sleep=");
        // indexOf gives -1 for a key that isn't found; the cut would then keep two bytes and test
        // something else.
        QVERIFY(cut > 0);
        writeFile(path, whole.left(cut + 3)); // "Sle": a key cut in its name

        // These values differ from those in the file, so the checks can tell them apart: mosaic
        // size is 64 here and 72 there, and the file's 72 lies behind the cut.
        AppSettings current;
        current.mosaic.size = 64;
        current.timers.sleep = 99;
        const ProjectRead read = ReadProjectFile(path, current);
        QCOMPARE(int(read.outcome), int(ProjectRead::Outcome::Partial));
        QCOMPARE(read.readSections, (QStringList{"Settings", "Colours", "Transition", "Cinema", "Others"}));
        QCOMPARE(read.partSections, QStringList{"Timers"});
        QCOMPARE(read.missingSections, (QStringList{"Mosaic", "Scenario"}));
        QCOMPARE(read.settings.colours.brightness, 12);
        // Blend stands before the cut and is applied although its section is incomplete; sleep
        // keeps the 99 from the current settings. The decision is made per key, not per section.
        QCOMPARE(read.settings.timers.blend, 30);
        QCOMPARE(read.settings.timers.sleep, 99);
        QCOMPARE(read.settings.mosaic.size, 64);
        QCOMPARE(read.settings.mosaic.clearMosaic, false);
        QCOMPARE(read.settings.scenario.box1, 0);
    }

    // The writer ends every line, so a last line without its end may have been cut inside its value
    // ("Show booth=22" cut to "Show booth=2"): it is not applied, and the read says which line it was.
    void lastLineWithoutEndIsNotApplied_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cutLine");
        QTest::addColumn<int>("showBooth");
        AppSettings s = showSettings();
        s.timers.showBooth = 22;
        s.scenario.commercials = QStringLiteral("1,0,1"); // the last line the writer writes
        // A project whose last section is the scenario's, as one saved before guest uploads.
        QByteArray whole = projectText(s);
        // 18 is the length of "Commercials=1,0,1" with its line end, so the text stops right
        // behind that line. The rows with a proper line end still expect a complete read.
        whole.truncate(whole.indexOf("Commercials=1,0,1\n") + 18);
        const qsizetype booth = whole.indexOf("Show booth=22");
        // Both offsets depend on text the writer produced. If the key were missing or the last
        // line had no end, the rows below would not show what their names say.
        QVERIFY(booth > 0 && whole.endsWith('\n'));
        // Twelve bytes from the start of the key keep "Show booth=2". A 2 is a valid number, so
        // nothing but the missing line end reveals the cut, and the current 99 must stay.
        QTest::newRow("cut inside a value") << whole.left(booth + 12) << "Show booth=2" << 99;
        // The final line end is removed before searching, as lastIndexOf would otherwise find that
        // one and leave an empty line.
        const QByteArray lastLine = whole.chopped(1).mid(whole.chopped(1).lastIndexOf('\n') + 1);
        // The value here is whole, but the reader can't know that, so the line is refused as well.
        // Show booth stands earlier, on a line with its end, and is applied as 22.
        QTest::newRow("no end after the last key") << whole.chopped(1) << QString::fromUtf8(lastLine) << 22;
        QTest::newRow("line end") << whole << "" << 22;
        // The carriage return must not end up in a value: commercials is compared with plain
        // "1,0,1" afterwards.
        QTest::newRow("CRLF line ends") << QByteArray(whole).replace("\n", "\r\n") << "" << 22;
        QTest::newRow("blanks after the last line end") << whole + "  "
                                                        << "" << 22;
    }
    void lastLineWithoutEndIsNotApplied() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cutLine);
        QFETCH(int, showBooth);
        QTemporaryDir dir;
        const QString path = dir.filePath("Cut.mpr");
        writeFile(path, bytes);
        AppSettings current;
        // 99 and "0,0" appear nowhere in the written project for these keys, so seeing them in the
        // result proves that the current value was kept.
        current.timers.showBooth = 99;
        current.scenario.commercials = QStringLiteral("0,0");
        const ProjectRead read = ReadProjectFile(path, current);
        QCOMPARE(read.cutLine, cutLine);
        QCOMPARE(int(read.outcome),
                 int(cutLine.isEmpty() ? ProjectRead::Outcome::Complete : ProjectRead::Outcome::Partial));
        QCOMPARE(read.settings.timers.showBooth, showBooth);
        // Either cut short, the file never reaches its last key: the value of now stays.
        QCOMPARE(read.settings.scenario.commercials, cutLine.isEmpty() ? "1,0,1" : "0,0");
    }

    void unreadableProjectChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The length of 11 is given because the bytes contain zeros, at which a plain C string
        // would end.
        QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
        jpeg.append(QByteArray(3000, '\x7f'));
        QTest::newRow("empty") << QByteArray() << "empty";
        QTest::newRow("zeros") << QByteArray(4096, '\0') << "no settings";
        QTest::newRow("a picture") << jpeg << "no settings";
        QTest::newRow("other ini") << QByteArray("[Interface]\n1=About\n") << "no settings";
        // One byte over the limit is reported as 4.1 MB, so the size is rounded up; "4.0 MB; the
        // limit is 4 MB" would contradict itself. Exactly 5 MB in the next row stays 5.0.
        QTest::newRow("too large") << QByteArray(IniFile::MaxFileSize + 1, ';')
                                   << "too large (4.1 MB; the limit is 4 MB)";
        QTest::newRow("5 MB") << QByteArray(5 * 1024 * 1024, ';') << "too large (5.0 MB; the limit is 4 MB)";
        // The bytes are a marker that makes the test create a folder at the path instead of a
        // file. This row asks for some error message without fixing its wording.
        QTest::newRow("a folder") << QByteArray("<folder>") << "";
    }
    void unreadableProjectChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("Bad.mpr");
        if (bytes == "<folder>")
            QVERIFY(QDir().mkpath(path));
        else
            writeFile(path, bytes);
        // The settings passed in are not the defaults, so the comparison below also notices a read
        // that fails and resets everything.
        const ProjectRead read = ReadProjectFile(path, showSettings());
        QCOMPARE(int(read.outcome), int(ProjectRead::Outcome::Unreadable));
        QVERIFY(!read.error.isEmpty());
        QVERIFY2(read.error.contains(reason), qPrintable(read.error));
        QVERIFY(read.settings == showSettings());
        QVERIFY(read.folders.isEmpty());
    }

    void copyIsByteForByte() {
        QTemporaryDir dir;
        const QString settings = dir.filePath("Settings/Velmora.ini");
        QVERIFY(QDir().mkpath(dir.filePath("Settings")));
        // A comment, CRLF line ends and a [Support] section have to arrive unchanged, which means
        // copying bytes instead of parsing the settings and writing them again.
        const QByteArray bytes = "; kept\r\n[Settings]\r\nMute=1\r\n[Support]\r\nHelp address=x\r\n";
        writeFile(settings, bytes);
        QString error;
        // Projects doesn't exist yet; the copy has to create this one folder itself.
        QVERIFY2(CopyProjectFile(settings, dir.filePath("Projects/Gala.mpr"), &error), qPrintable(error));
        QCOMPARE(bytesOf(dir.filePath("Projects/Gala.mpr")), bytes);
        // Hidden files are listed too, so a temporary file left beside the project would show up.
        QCOMPARE(QDir(dir.filePath("Projects")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Gala.mpr"});
        // One level only: a Projects folder whose parent is gone is not made up.
        QVERIFY(!CopyProjectFile(settings, dir.filePath("gone/Projects/Gala.mpr"), &error));
        QVERIFY(error.contains("gone"));
    }

    // The disk fills while the project is copied: the project saved before stays whole.
    void failedCopyKeepsOldProject() {
        QTemporaryDir dir;
        const QString settings = dir.filePath("Velmora.ini");
        const QString target = dir.filePath("Projects/Gala.mpr");
        QVERIFY(QDir().mkpath(dir.filePath("Projects")));
        writeFile(target, "old project");
        writeFile(settings, QByteArray(64 * 1024, 'x'));
        QString error;
        {
            // The source has 64 KiB and the limit is 16 KiB, so the copy fails partway, after some
            // data could already be written. The inner block ends the life of this object before
            // the checks that follow.
            FileSizeLimit full(16 * 1024);
            // If the limit could not be set, the copy would succeed and the test would prove
            // nothing about a full disk.
            QVERIFY(full.active());
            QVERIFY(!CopyProjectFile(settings, target, &error));
        }
        QVERIFY2(error.contains("Gala.mpr"), qPrintable(error));
        QCOMPARE(bytesOf(target), QByteArray("old project"));
        // The broken-off copy may leave nothing behind next to the old project, not even a hidden
        // file.
        QCOMPARE(QDir(dir.filePath("Projects")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Gala.mpr"});

        // With a missing source, the error names the source instead of the target, and the
        // existing project must not have been emptied on the way.
        QVERIFY(!CopyProjectFile(dir.filePath("missing.ini"), target, &error));
        QVERIFY(error.contains("missing.ini"));
        QCOMPARE(bytesOf(target), QByteArray("old project"));
    }
};

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
