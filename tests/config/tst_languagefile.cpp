/*
 * Checks how .lan files become interface texts, control captions and menu lists. Small files are
 * written to a temporary folder and read back through ReadLanguageFile, while the item lists are
 * built from texts held in memory. The English and German files of the checkout are read both as
 * raw keys and through the reader, so padding added by the reader can't hide a gap in a file. Qt
 * Test calls a function ending in _data first, then runs its partner once per row.
 */
#include "TestPaths.h"
#include "config/IniFile.h"
#include "config/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace velmora;

namespace {

QString languagesFolder() {
    return checkoutPath(QStringLiteral("/data/Languages"));
}

// QVERIFY leaves a function with a plain return, so this helper has to be void. A failure here is
// recorded but doesn't stop the calling test, which runs on without the file.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The file's bytes read as a language file.
std::optional<InterfaceTexts> readBytes(const QByteArray& content) {
    // The folder and its file are deleted when this function returns, so the texts have to be
    // complete in memory by then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.lan"));
    writeFile(path, content);
    return ReadLanguageFile(path);
}

// Keys of section "Interface" in file order, duplicates kept.
QList<int> interfaceKeys(const QString& path) {
    // A file that can't be opened gives the same empty list as a file without keys, so callers
    // must not take two equal lists as proof that both were read.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // The lazy group leaves blanks before "=" outside the key: "2 =   trimmed" captures "2".
    // Excluding ";", "#" and "[" drops comment lines, and a line such as "=Orphan" has no key to
    // capture.
    static const QRegularExpression keyLine(QStringLiteral("^\\s*([^=;#\\[]+?)\\s*="));
    QList<int> keys;
    bool inSection = false;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        // Every header line decides anew whether keys count, so a section that appears twice
        // contributes both of its parts.
        if (t.startsWith(u'[')) {
            inSection = t.compare(QStringLiteral("[Interface]"), Qt::CaseInsensitive) == 0;
        } else if (inSection) {
            const auto m = keyLine.match(t);
            if (m.hasMatch()) keys << m.captured(1).toInt(); // a non-number key reads as 0
        }
    }
    return keys;
}

// Text n is "t" plus n, so an expected value such as "t245" shows directly which number a function
// looked up.
InterfaceTexts numberedTexts() {
    InterfaceTexts texts;
    for (int n = 1; n <= InterfaceTexts::Count; ++n)
        texts.setText(n, QStringLiteral("t%1").arg(n));
    return texts;
}

} // namespace

// Qt Test finds the tests through the private slots listed here. A new test needs its declaration
// in this section, and its row function must carry the same name plus _data, or the rows are not
// used.
class TestLanguageFile : public QObject {
    Q_OBJECT

private slots:
    void readAndPad_data();
    void readAndPad();
    void missingOrUnreadableFile();
    void updateTextsAndRange();
    void captionsSection_data();
    void captionsSection();
    void itemLists_data();
    void itemLists();
    void dynamicItems_data();
    void dynamicItems();
    void shippedFiles_data();
    void shippedFiles();
    void germanHasTheEnglishKeys();
    void listAndFindLanguages();
    void hugeCaptionSection();
};

// Missing keys still get their padding. That makes an absent text visible as blanks whose count
// tells which padding its number has: none for 2 and 260, one in front for 3 and 223, two on both
// sides for 4 and 331.
void TestLanguageFile::readAndPad_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray onlyKey1 = "[Interface]\n1=Hello\n";
    QTest::newRow("only key 1: the text") << onlyKey1 << 1 << "Hello";
    QTest::newRow("only key 1: plain text empty") << onlyKey1 << 2 << "";
    QTest::newRow("only key 1: update text empty") << onlyKey1 << 260 << "";
    QTest::newRow("only key 1: one-blank text") << onlyKey1 << 3 << " ";
    QTest::newRow("only key 1: last one-blank text") << onlyKey1 << 223 << " ";
    // Four blanks are the two in front and the two behind an empty text.
    QTest::newRow("only key 1: two-blank text") << onlyKey1 << 4 << "    ";
    QTest::newRow("only key 1: last two-blank text") << onlyKey1 << 331 << "    ";

    // Key 2 stands in two sections with different values, and the right section is spelled in
    // lower case, so one file covers both the section choice and the case rule.
    const QByteArray mixed = "; a comment\n"
                             "[Other]\n2=not this section\n"
                             "[interface]\n"
                             "2 =   trimmed   \n"
                             "3=Activate\n"
                             "4=Admin\n"
                             "6=\"  Blue  \"\n"
                             "7=\"  Border\"\n"
                             "10=\" Viewer \"\n"
                             "350=Last\n";
    QTest::newRow("section name without case, blanks trimmed") << mixed << 2 << "trimmed";
    QTest::newRow("one blank before") << mixed << 3 << " Activate";
    QTest::newRow("two blanks around") << mixed << 4 << "  Admin  ";
    QTest::newRow("quotes keep blanks") << mixed << 6 << "  Blue  ";
    // Padding is added to the blanks kept by the quotes, not merged with them: two quoted blanks
    // plus one give three in front of "Border". For key 10, one quoted blank plus two give three
    // on each side.
    QTest::newRow("quoted blanks plus padding") << mixed << 7 << "   Border";
    QTest::newRow("quoted blanks plus two-blank padding") << mixed << 10 << "   Viewer   ";
    QTest::newRow("last key") << mixed << 350 << "Last";
    QTest::newRow("missing key") << mixed << 5 << " ";
}

void TestLanguageFile::readAndPad() {
    // QFETCH looks a column up by this variable name and type, so both must match the addColumn
    // call exactly.
    QFETCH(QByteArray, file);
    QFETCH(int, key);
    QFETCH(QString, expected);

    const auto texts = readBytes(file);
    QVERIFY(texts.has_value());
    QVERIFY(!texts->isEmpty());
    QCOMPARE(texts->text(key), expected);
}

// Goes through the ways a read can give no texts: no such file, a folder with the right extension,
// a file without numbered texts, and a file without read permission.
void TestLanguageFile::missingOrUnreadableFile() {
    QTemporaryDir dir;
    QVERIFY(!ReadLanguageFile(dir.filePath(QStringLiteral("None.lan"))).has_value());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder.lan")));
    QVERIFY(!ReadLanguageFile(dir.filePath(QStringLiteral("Folder.lan"))).has_value());

    // A file without one numbered text would blank every caption: it is refused with a reason.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("\x89\x01\xff=\x00\n[Captions]\nExit1=x\n", 25)}) {
        // The explicit length of 25 keeps what follows the zero byte; as a plain C string the
        // array would end there. The [Captions] line shows that a caption alone doesn't make a
        // file acceptable.
        const QString empty = dir.filePath(QStringLiteral("Empty.lan"));
        writeFile(empty, bytes);
        QString error;
        QVERIFY(!ReadLanguageFile(empty, &error).has_value());
        QVERIFY2(error.contains(QStringLiteral("no interface texts")), qPrintable(error));
    }
    // One text is enough: the rest reads as empty and padded.
    writeFile(dir.filePath(QStringLiteral("One.lan")), "[Interface]\n1=About\n");
    const auto one = ReadLanguageFile(dir.filePath(QStringLiteral("One.lan")));
    QVERIFY(one.has_value());
    QCOMPARE(one->text(90), QStringLiteral(" "));

    const QString locked = dir.filePath(QStringLiteral("Locked.lan"));
    writeFile(locked, "[Interface]\n1=Hello\n");
    // Clearing the permissions doesn't stop a user such as root. The probe finds that out by
    // opening the file itself, and the test is then skipped instead of failing on a file that is
    // readable after all.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    QFile probe(locked);
    if (probe.open(QIODevice::ReadOnly)) QSKIP("running with rights that read any file");
    QVERIFY(!ReadLanguageFile(locked).has_value());
}

void TestLanguageFile::updateTextsAndRange() {
    QVERIFY(InterfaceTexts().isEmpty());
    const InterfaceTexts texts = numberedTexts();
    // Update texts count from 0 and start at text 250, so index 24 is text 274 and ends the range.
    // Texts themselves run from 1 to 350; outside either range the answer is an empty string.
    QCOMPARE(texts.updateText(0), QStringLiteral("t250"));
    QCOMPARE(texts.updateText(24), QStringLiteral("t274"));
    for (int outside : {-1, 25})
        QCOMPARE(texts.updateText(outside), QString());
    for (int outside : {0, 351, -5})
        QCOMPARE(texts.text(outside), QString());
    QCOMPARE(texts.text(350), QStringLiteral("t350"));
}

void TestLanguageFile::captionsSection_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");

    const QByteArray plain = "[Interface]\n1=About\n[Captions]\nProjects1=Projekte\nCBClear=\" Leer \"\n";
    QTest::newRow("by name") << plain << "Projects1"
                             << "Projekte";
    QTest::newRow("name without case") << plain << "PROJECTS1"
                                       << "Projekte";
    QTest::newRow("quotes keep blanks") << plain << "CBClear"
                                        << " Leer ";
    QTest::newRow("not given") << plain << "Exit1"
                               << "";
    QTest::newRow("no section") << QByteArray("[Interface]\n1=About\n") << "Projects1"
                                << "";
    // The first line of a key wins even when its value is empty; "Later" must not fill the gap.
    QTest::newRow("empty value is no caption")
        << QByteArray("[Captions]\nProjects1=\nProjects1=Later\n") << "Projects1"
        << "";
    QTest::newRow("first of a repeated key") << QByteArray("[Captions]\nExit1=One\nexit1=Two\n") << "Exit1"
                                             << "One";
    // The captions stand in a second, differently spelled [captions] section after [Interface], so
    // reading may not stop at the end of the first one.
    QTest::newRow("section given twice")
        << QByteArray("[Captions]\nExit1=One\n[Interface]\n1=A\n[captions]\nCBClear=Two\n") << "CBClear"
        << "Two";
    // A name without "=" gives no caption, and the value of the nameless line below must not be
    // attached to it.
    QTest::newRow("line without a value") << QByteArray("[Captions]\nProjects1\n=Orphan\n") << "Projects1"
                                          << "";
    QTest::newRow("comment") << QByteArray("[Captions]\n;Exit1=Comment\n") << "Exit1"
                             << "";
    QTest::newRow("other section") << QByteArray("[Interface]\nExit1=Wrong\n[Other]\nExit1=Wrong\n")
                                   << "Exit1"
                                   << "";
}

void TestLanguageFile::captionsSection() {
    QFETCH(QByteArray, file);
    QFETCH(QString, control);
    QFETCH(QString, expected);

    const auto texts = readBytes("[Interface]\n1=A\n" + file); // a language needs a numbered text
    QVERIFY(texts.has_value());
    QCOMPARE(texts->caption(control), expected);
}

// The lists are already computed while the rows are built, because the functions take different
// arguments. The test itself then has nothing left to do but compare.
void TestLanguageFile::itemLists_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("expected");

    const InterfaceTexts t = numberedTexts();
    QTest::newRow("engines") << EngineItems(t) << QStringList{"t175", "t176", "t177", "t178"};
    // The ninth entry comes from text 245, outside the run 180 to 187, so this list can't be
    // produced by one loop over neighbouring numbers.
    QTest::newRow("masks then photo frame")
        << MaskItems(t)
        << QStringList{"t180", "t181", "t182", "t183", "t184", "t185", "t186", "t187", "t245"};
    QTest::newRow("fly paths") << FlyItems(t) << QStringList{"t188", "t189", "t190", "t191"};
    QTest::newRow("scene 1") << SceneItems(t, 1) << QStringList{"t300", "t301"};
    QTest::newRow("scene 2") << SceneItems(t, 2) << QStringList{"t302", "t303"};
    // Scene 3 has no texts of its own in the 300 range: the numbers go on from 303 in scene 2 to
    // 304 in scene 4.
    QTest::newRow("scene 3 engines") << SceneItems(t, 3) << EngineItems(t);
    QTest::newRow("scene 4") << SceneItems(t, 4) << QStringList{"t304", "t305"};
    QTest::newRow("scene 5") << SceneItems(t, 5) << QStringList{"t306", "t307"};
    QTest::newRow("scene 6") << SceneItems(t, 6) << QStringList{"t308", "t309", "t310"};
    QTest::newRow("no scene 0") << SceneItems(t, 0) << QStringList{};
    QTest::newRow("no scene 7") << SceneItems(t, 7) << QStringList{};
}

void TestLanguageFile::itemLists() {
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);
    QCOMPARE(items, expected);
}

void TestLanguageFile::dynamicItems_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // The cinema decodes item d as path k = (d - 2) / 10, movement m = d - 10 k - 2.
    QTest::newRow("mask") << 0 << "t211";
    QTest::newRow("random mask") << 1 << "t212";
    QTest::newRow("first movement, first path") << 2 << "t201 - t213";
    QTest::newRow("last movement, first path") << 11 << "t210 - t213";
    QTest::newRow("first movement, second path") << 12 << "t201 - t214";
    // Item 37 gives k = 35 / 10 = 3 and m = 37 - 30 - 2 = 5, hence movement text 201 + 5 = 206 and
    // path text 213 + 3 = 216.
    QTest::newRow("middle") << 37 << "t206 - t216";
    QTest::newRow("last movement, last path") << 61 << "t210 - t218";
    QTest::newRow("vibrate") << 62 << "t219";
}

void TestLanguageFile::dynamicItems() {
    QFETCH(int, index);
    QFETCH(QString, expected);
    const QStringList items = DynamicItems(numberedTexts());
    // The 63 items are two masks, six paths with ten movements, and vibrate. The size is compared
    // first because at() must not be called with an index beyond the end.
    QCOMPARE(items.size(), 63);
    QCOMPARE(items.at(index), expected);
}

void TestLanguageFile::shippedFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << "English";
    QTest::newRow("Deutsch") << "Deutsch";
}

void TestLanguageFile::shippedFiles() {
    QFETCH(QString, name);
    const QString path = languagesFolder() + u'/' + name + QStringLiteral(".lan");

    // Sorting makes the order in the file irrelevant, while a repeated key, a gap or a stray key
    // read as 0 still makes the list differ from 1 to Count.
    QList<int> keys = interfaceKeys(path);
    std::sort(keys.begin(), keys.end());
    QList<int> all;
    for (int n = 1; n <= InterfaceTexts::Count; ++n)
        all << n;
    QCOMPARE(keys, all); // every key once, nothing else

    // The values are read raw here, since the padded text of an empty key can consist of blanks
    // and would not look empty.
    const IniFile ini = IniFile::load(path);
    for (int n = 1; n <= InterfaceTexts::Count; ++n)
        QVERIFY2(!ini.readString(QStringLiteral("Interface"), QString::number(n)).trimmed().isEmpty(),
                 qPrintable(QStringLiteral("%1: key %2 is empty").arg(name).arg(n)));

    const auto texts = ReadLanguageFile(path);
    QVERIFY(texts.has_value());
    QVERIFY(!texts->text(90).startsWith(QStringLiteral("  "))); // padding added once, not in the file
    QVERIFY(texts->text(4).startsWith(QStringLiteral("  ")) && texts->text(4).endsWith(QStringLiteral("  ")));
    // Together with the line above, this pins the front padding of text 4 to exactly two blanks. A
    // third would mean that the file holds a blank of its own.
    QVERIFY(!texts->text(4).startsWith(QStringLiteral("   ")));
    if (name == u"English") {
        QCOMPARE(texts->text(1), QStringLiteral("About Velmora"));
        QCOMPARE(texts->text(90), QStringLiteral(" Ready"));
        QCOMPARE(texts->updateText(15), QStringLiteral("Download"));
    } else {
        QCOMPARE(texts->text(29), QStringLiteral("Grün")); // read as UTF-8
    }
}

void TestLanguageFile::germanHasTheEnglishKeys() {
    const QList<int> english = interfaceKeys(languagesFolder() + QStringLiteral("/English.lan"));
    const QList<int> german = interfaceKeys(languagesFolder() + QStringLiteral("/Deutsch.lan"));
    // Without this check, two files that can't be opened would give two equal empty sets and the
    // comparison would pass.
    QVERIFY(!english.isEmpty());
    QCOMPARE(QSet<int>(german.begin(), german.end()), QSet<int>(english.begin(), english.end()));
}

void TestLanguageFile::listAndFindLanguages() {
    QTemporaryDir dir;
    // None of these files has a numbered text, so ReadLanguageFile would refuse them. They are
    // listed all the same: listing goes by file name, not by content.
    for (const char* file : {"b.lan", "Zed.lan", "A.lan", "c.LAN", "English.v2.lan", "notes.txt"})
        writeFile(dir.filePath(QString::fromLatin1(file)), "[Interface]\n");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder.lan")));

    // The order ignores case, the extension matches in either case, and just the last extension is
    // cut off, which keeps "English.v2" whole. The folder and the .txt file stay out.
    QCOMPARE(ListLanguageNames(dir.path()), (QStringList{"A", "b", "c", "English.v2", "Zed"}));
    QCOMPARE(ListLanguageNames(dir.filePath(QStringLiteral("missing"))), QStringList{});

    QCOMPARE(FindLanguageFile(dir.path(), QStringLiteral("Zed")), dir.filePath(QStringLiteral("Zed.lan")));
    // The search ignores case but returns the name as spelled on disk, which matters where the
    // file system tells cases apart.
    QCOMPARE(FindLanguageFile(dir.path(), QStringLiteral("zED")), dir.filePath(QStringLiteral("Zed.lan")));
    QCOMPARE(FindLanguageFile(dir.path(), QStringLiteral("c")), dir.filePath(QStringLiteral("c.LAN")));
    for (const char* absent : {"", "Missing", "Folder", "../b", "sub/b"})
        QCOMPARE(FindLanguageFile(dir.path(), QString::fromLatin1(absent)), QString());

    QCOMPARE(LanguageMenuCaption(3, QStringLiteral("Deutsch")), QStringLiteral("3.  Deutsch"));
    QCOMPARE(LanguageMenuCaption(1, QString()), QStringLiteral("1.  "));
}

// 40,000 caption keys took over a minute while each key scanned the whole section; read once
// into a hash they take a moment. A key repeated far below still reads as its first line.
void TestLanguageFile::hugeCaptionSection() {
    QByteArray file = "[Interface]\n1=About\n[Captions]\n";
    for (int i = 0; i < 40000; ++i)
        file += "Control" + QByteArray::number(i) + "=Caption " + QByteArray::number(i) + "\n";
    // The repeat differs in case and stands last, so a hash that overwrites earlier entries, or
    // one that keeps case apart, is told from the expected first-line rule by the two lookups
    // below and the rows above.
    file += "control7=Repeated\n";
    const auto texts = readBytes(file);
    QVERIFY(texts.has_value());
    QCOMPARE(texts->caption(QStringLiteral("Control39999")), QStringLiteral("Caption 39999"));
    QCOMPARE(texts->caption(QStringLiteral("Control7")), QStringLiteral("Caption 7"));
}

// Generates a main() with a QCoreApplication, so the test needs no display. The .moc include has
// to follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_languagefile.moc"
