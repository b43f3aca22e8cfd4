/*
 * Checks how INI text is parsed, changed and stored again. Text enters through fromText or load,
 * typed readers fetch a value or return the caller's default, writers change lines in place, and
 * toText or save gives the result back. The tests hold it to leaving comments, unknown keys and
 * damaged lines alone when one value changes, and to keeping the old file when a save fails.
 * Reading and writing of real numbers depends on the default locale, which is reset before every
 * row.
 */
#include "config/IniFile.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using velmora::IniFile;

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row too, which undoes the locale that readReal and writeReal set.
    // Otherwise a row meant for the C locale could run under the German one.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readReal_data();
    void readReal();
    void writeReal_data();
    void writeReal();
    void stringsRoundTrip_data();
    void stringsRoundTrip();
    void updateKeepsEverythingElse();
    void newKeysAndSections();
    void junkNeverConfusesNeighbours();
    void saveAndLoad();
    void failedSaveKeepsOldFile();
    void mixedEncodingKeepsUtf8Lines();
    void oversizedFileIsRefused();
};

void TestIniFile::readString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Must be the same text that readString passes as its default. It is chosen so that a missing
    // key can be told from one whose value is empty.
    const QString def = QStringLiteral("<def>");
    QTest::newRow("plain") << "[Settings]\nLanguage=Dutch\n"
                           << "Settings"
                           << "Language"
                           << "Dutch";
    QTest::newRow("case-blind") << "[settings]\nLANGUAGE=Dutch\n"
                                << "SETTINGS"
                                << "language"
                                << "Dutch";
    QTest::newRow("blanks around everything") << "  [ Settings ]  \n  Language  =   Dutch  \t\n"
                                              << "Settings"
                                              << "Language"
                                              << "Dutch";
    // Quotes are how a value keeps blanks at its ends; without them the blanks would be trimmed.
    QTest::newRow("double quotes") << "[S]\nK=\" a b \"\n"
                                   << "S"
                                   << "K"
                                   << " a b ";
    QTest::newRow("single quotes") << "[S]\nK='x'\n"
                                   << "S"
                                   << "K"
                                   << "x";
    // One outer pair is removed and the inner pair belongs to the value. Stripping repeatedly
    // would lose quotes that a writer meant to keep.
    QTest::newRow("one pair only") << "[S]\nK=\"\"x\"\"\n"
                                   << "S"
                                   << "K"
                                   << "\"x\"";
    QTest::newRow("mismatched quotes stay") << "[S]\nK=\"x'\n"
                                            << "S"
                                            << "K"
                                            << "\"x'";
    QTest::newRow("empty value is not absent") << "[S]\nK=\n"
                                               << "S"
                                               << "K"
                                               << "";
    // The line is split at the first equals sign, so later ones are part of the value.
    QTest::newRow("equals in value") << "[S]\nK=a=b\n"
                                     << "S"
                                     << "K"
                                     << "a=b";
    // The second key is read here because a carriage return left over from the first line would
    // show up around it, or at the end of its own value.
    QTest::newRow("CRLF") << "[S]\r\nK=v\r\nL=w\r\n"
                          << "S"
                          << "L"
                          << "w";
    // A byte order mark left in place would stand before the bracket, and the first section would
    // not be recognised.
    QTest::newRow("BOM") << QString(QChar(0xFEFF)) + "[S]\nK=v\n"
                         << "S"
                         << "K"
                         << "v";
    QTest::newRow("absent key") << "[S]\nK=v\n"
                                << "S"
                                << "X" << def;
    QTest::newRow("key of another section") << "[A]\nK=v\n[B]\n"
                                            << "B"
                                            << "K" << def;
    QTest::newRow("key before any section") << "K=v\n[S]\n"
                                            << "S"
                                            << "K" << def;
    QTest::newRow("first of duplicates") << "[S]\nK=1\nK=2\n"
                                         << "S"
                                         << "K"
                                         << "1";
    QTest::newRow("comment is not a key") << "[S]\n;K=v\n"
                                          << "S"
                                          << ";K" << def;
    // The 3000 characters exceed MaxStringLength, so the value is shortened to that length and is
    // not refused.
    QTest::newRow("long value cut") << "[S]\nK=" + QString(3000, 'a') + "\n"
                                    << "S"
                                    << "K" << QString(IniFile::MaxStringLength, 'a');
}

void TestIniFile::readString() {
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(IniFile::fromText(text).readString(section, key, QStringLiteral("<def>")), expected);
}

// The expected value -1 means that the text is no integer, since -1 is the default passed by
// readInteger. A row for a stored -1 would therefore prove nothing.
void TestIniFile::readInteger_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("negative") << "-50" << -50;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("blanks and quotes") << " \"12\" " << 12;
    QTest::newRow("hex") << "0x1F" << 31;
    QTest::newRow("HEX") << "0XfF" << 255;
    // A real form is refused even when the number is whole. Cutting it at the point would also
    // turn 40.9 into 40 without notice.
    QTest::newRow("real form of a whole number") << "40.0" << -1;
    QTest::newRow("comma real") << "40,0" << -1;
    QTest::newRow("trailing junk") << "12abc" << -1;
    QTest::newRow("inner blank") << "1 2" << -1;
    QTest::newRow("bare sign") << "-" << -1;
    QTest::newRow("bare 0x") << "0x" << -1;
    QTest::newRow("empty") << "" << -1;
    // Beyond the range of an int the default is returned. The next row is 2 to the power of 32,
    // which would wrap to 0 if the upper bits were dropped.
    QTest::newRow("too large") << "99999999999" << -1;
    QTest::newRow("hex too large") << "0x100000000" << -1;
    // These are Arabic-Indic digits for 1 and 2. Unicode counts them as digits, but the file
    // format takes ASCII digits alone.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << -1;
    QTest::newRow("word") << "true" << -1;
}

void TestIniFile::readInteger() {
    QFETCH(QString, value);
    QFETCH(int, expected);
    const IniFile ini = IniFile::fromText("[S]\nK=" + value + "\n");
    QCOMPARE(ini.readInteger("S", "K", -1), expected);
    // Booleans follow the integer rule: anything but 0 is true, non-integers give the default.
    QCOMPARE(ini.readBool("S", "K", true), expected == -1 ? true : expected != 0);
    // Reading with both defaults shows where a value comes from: for "true" the result follows the
    // default, while for "42" it is true both times.
    QCOMPARE(ini.readBool("S", "K", false), expected == -1 ? false : expected != 0);
}

void TestIniFile::readReal_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("C point") << "C"
                             << "8.5" << 8.5;
    QTest::newRow("C whole") << "C"
                             << "24" << 24.0;
    QTest::newRow("C comma rejected") << "C"
                                      << "8,5" << -1.0;
    // A comma is not skipped as a thousands separator. Accepting it would make "1,500" read as
    // 1500 here and as 1.5 under a German locale.
    QTest::newRow("C grouping rejected") << "C"
                                         << "1,500" << -1.0;
    QTest::newRow("de comma") << "de_DE"
                              << "8,5" << 8.5;
    QTest::newRow("de point also accepted") << "de_DE"
                                            << "8.5" << 8.5;
    // German text uses the point for grouping, but here it is a decimal point, so a file written
    // under the C locale keeps its meaning after a change of locale.
    QTest::newRow("de grouping is not a thousand") << "de_DE"
                                                   << "1.500" << 1.5;
    QTest::newRow("exponent") << "C"
                              << "1e3" << 1000.0;
    QTest::newRow("negative") << "C"
                              << "-0.5" << -0.5;
    QTest::newRow("word") << "C"
                          << "fast" << -1.0;
    // Infinity and NaN are refused although conversion routines may know the words, so callers get
    // a finite number to clamp. The overflow row, 1e999, ends in the default for the same reason.
    QTest::newRow("infinity") << "C"
                              << "inf" << -1.0;
    QTest::newRow("nan") << "C"
                         << "nan" << -1.0;
    QTest::newRow("overflow") << "C"
                              << "1e999" << -1.0;
    QTest::newRow("empty") << "C"
                           << "" << -1.0;
}

void TestIniFile::readReal() {
    QFETCH(QString, locale);
    QFETCH(QString, value);
    QFETCH(double, expected);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(IniFile::fromText("[S]\nK=" + value + "\n").readReal("S", "K", -1.0), expected);
}

void TestIniFile::writeReal_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole") << "C" << 24.0 << "24";
    QTest::newRow("half") << "C" << 8.5 << "8.5";
    QTest::newRow("half de") << "de_DE" << 8.5 << "8,5";
    // An English locale would normally print 14,410. The separator has to go because the reader
    // refuses grouped numbers.
    QTest::newRow("no grouping") << "en_US" << 14410.0 << "14410";
    // A general number format may switch to 1e+07 at this size, which readInteger could not read.
    QTest::newRow("large whole stays fixed") << "C" << 1e7 << "10000000";
    // The fewest digits that give the same double back are written, not the long expansion of its
    // binary value.
    QTest::newRow("shortest") << "C" << 0.1 << "0.1";
}

void TestIniFile::writeReal() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    IniFile ini;
    ini.writeReal("S", "K", value);
    QCOMPARE(ini.readString("S", "K"), expected);
    QCOMPARE(ini.readReal("S", "K", -1), value);
    // A whole number is written without a decimal sign, so it can be read as an integer too. The
    // limit of 1e9 keeps the conversion to int within range, and 8.5 is left out by the floor
    // test.
    if (value == std::floor(value) && value < 1e9) QCOMPARE(ini.readInteger("S", "K", -1), int(value));
}

void TestIniFile::stringsRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "/home/op/Pictures"
                           << "/home/op/Pictures";
    // The reader trims blanks, so the writer has to put quotes around this value for it to
    // survive.
    QTest::newRow("leading and trailing blanks") << "  x  "
                                                 << "  x  ";
    // The reader removes one pair of quotes, so a value that has its own needs a second pair
    // around it in the file.
    QTest::newRow("quoted") << "\"x\""
                            << "\"x\"";
    QTest::newRow("single quoted") << "'x'"
                                   << "'x'";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Fotos/Zoë 日本") << QString::fromUtf8("Fotos/Zoë 日本");
    // A line break must not smuggle a key of its own into the file.
    QTest::newRow("line break") << "a\n[S]\nK=evil"
                                << "a [S] K=evil";
}

void TestIniFile::stringsRoundTrip() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    IniFile ini;
    ini.writeString("S", "K", value);
    // A second key written after the first shows that an awkward value does not spill over into
    // the line that follows.
    ini.writeString("S", "Next", "n");
    const IniFile back = IniFile::fromText(ini.toText());
    QCOMPARE(back.readString("S", "K"), expected);
    QCOMPARE(back.readString("S", "Next"), QStringLiteral("n"));
    QVERIFY(!back.hasKey("S", "K=evil"));
}

void TestIniFile::updateKeepsEverythingElse() {
    const QString text = "; written by hand\r\n"
                         "[Mosaic]\r\n"
                         "Size = 48\r\n"
                         "Custom=keep me\r\n"
                         "\r\n"
                         "# note\r\n"
                         "[Extra]\r\n"
                         "Foo=bar\r\n";
    IniFile ini = IniFile::fromText(text);
    // Section and key are found without regard to case, and the spelling in the file is kept. The
    // changed line loses the blanks around its equals sign; the other lines keep their text.
    ini.writeInteger("MOSAIC", "size", 64);
    // Line ends come out as plain newlines, although the input used carriage returns as well.
    QCOMPARE(ini.toText(), QStringLiteral("; written by hand\n"
                                          "[Mosaic]\n"
                                          "Size=64\n"
                                          "Custom=keep me\n"
                                          "\n"
                                          "# note\n"
                                          "[Extra]\n"
                                          "Foo=bar\n"));
}

void TestIniFile::newKeysAndSections() {
    // Section A occurs twice, and its first part ends with a comment and an empty line. That
    // decides where a new key may be placed.
    IniFile ini = IniFile::fromText("[A]\nx=1\n; trailing comment of A\n\n[B]\n[A]\ny=2\n");
    // Goes into the first A, right after its last key, so the trailing comment and the empty line
    // stay at the end. In B, which has no keys, the next call puts First directly under the
    // header.
    ini.writeInteger("a", "New", 3);
    ini.writeInteger("B", "First", 4);
    // A section that does not exist is added at the end after an empty line. The following write
    // finds it there and does not add a second header.
    ini.writeBool("C", "Flag", true);
    ini.writeBool("C", "Other", false);
    QCOMPARE(ini.toText(),
             QStringLiteral("[A]\nx=1\nNew=3\n; trailing comment of A\n\n[B]\nFirst=4\n[A]\ny=2\n"
                            "\n[C]\nFlag=1\nOther=0\n"));
    // A later section of the same name still answers for keys the first one lacks.
    QCOMPARE(ini.readInteger("A", "y", 0), 2);

    IniFile fresh;
    fresh.writeString("S", "K", "v");
    // The first section of an empty file gets no empty line in front of it.
    QCOMPARE(fresh.toText(), QStringLiteral("[S]\nK=v\n"));
}

void TestIniFile::junkNeverConfusesNeighbours() {
    // One good key stands before the junk and one after it, so the test shows both that reading
    // goes on past the damage and that the section stays the same.
    QByteArray junk("[Mosaic]\nSize=50\n");
    // The length is given because the text contains zero bytes; without it the array would end at
    // the first one, which is the very first byte.
    junk += QByteArray("\x00\x01\xff\xfe garbage \x00=\x00\n", 17);
    // Without a closing bracket this is no header. If it opened a section, Quality further down
    // would no longer belong to Mosaic.
    junk += "[broken header\n";
    junk += "=no key\n";
    junk += "just words\n";
    junk += QByteArray(200, '\xc3'); // invalid UTF-8 run
    junk += "\nQuality=77\n";
    // Size must still read as 50 after this line: the header with an empty name is followed by a
    // Size that is not meant for Mosaic.
    junk += "[]\nSize=1\n";

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("junk.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(junk);
    f.close();

    IniFile ini = IniFile::load(path);
    QCOMPARE(ini.readInteger("Mosaic", "Size", 0), 50);
    QCOMPARE(ini.readInteger("Mosaic", "Quality", 0), 77);
    ini.writeInteger("Mosaic", "Quality", 78);
    QVERIFY(ini.save(path));

    // The junk survives the rewrite byte for byte wherever it was valid text.
    const IniFile again = IniFile::load(path);
    QCOMPARE(again.readInteger("Mosaic", "Size", 0), 50);
    QCOMPARE(again.readInteger("Mosaic", "Quality", 0), 78);
    QVERIFY(again.toText().contains("just words"));
    QVERIFY(again.toText().contains("[broken header"));
}

void TestIniFile::saveAndLoad() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither of the two folders exists yet. Loading from there gives an empty IniFile, and saving
    // has to create both.
    const QString path = dir.filePath("new/Settings/Velmora.ini");
    QCOMPARE(IniFile::load(path).toText(), QString());

    IniFile ini;
    ini.writeString("Settings", "Language", QString::fromUtf8("Français"));
    QString error;
    QVERIFY2(ini.save(path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The raw bytes confirm UTF-8, plain newlines and no byte order mark. The literal is split
    // because "a" is a hexadecimal digit and would otherwise be taken into the escape before it.
    QCOMPARE(f.readAll(), QByteArray("[Settings]\nLanguage=Fran\xc3\xa7"
                                     "ais\n"));
    QCOMPARE(IniFile::load(path).readString("settings", "language"), QString::fromUtf8("Français"));
}

// Makes a save fail in three ways and checks after each that what stood on disk is still there.
// The first two also require an error text.
void TestIniFile::failedSaveKeepsOldFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile ini;
    ini.writeInteger("S", "K", 2);
    QString error;

    // The folder would have to be made where a regular file stands.
    const QString blocker = dir.filePath("plainfile");
    QFile b(blocker);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write("not a folder");
    b.close();
    // plainfile is a regular file, so no folder can be created below it. The message has to name
    // the target so that the user knows which file was not stored.
    QVERIFY(!ini.save(blocker + "/Settings/Velmora.ini", &error));
    QVERIFY2(error.contains("Velmora.ini"), qPrintable(error));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), QByteArray("not a folder"));
    b.close();

    // The target is a folder, not a file.
    const QString folderTarget = dir.filePath("Velmora.ini");
    // The folder gets something inside so that the test can tell afterwards whether the save
    // removed or replaced it.
    QVERIFY(QDir().mkpath(folderTarget + "/inside"));
    error.clear();
    QVERIFY(!ini.save(folderTarget, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(folderTarget + "/inside").isDir());

    // A folder that refuses new files keeps the old file whole (not enforced for root).
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkpath(locked));
    const QString path = locked + "/Velmora.ini";
    IniFile old;
    old.writeInteger("S", "K", 1);
    QVERIFY(old.save(path));
    // Without write permission the folder takes no new entries, although the file already in it
    // may still be writable.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Asks what really applies and does not assume it, since a privileged user can write despite
    // the permissions. In that case the checks below are skipped.
    const bool enforced = !QFileInfo(locked).isWritable();
    const bool saved = ini.save(path);
    // Permissions are restored before anything is checked. A failed check leaves the function at
    // once, and the temporary folder could then not be removed.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (enforced) {
        QVERIFY(!saved);
        QCOMPARE(IniFile::load(path).readInteger("S", "K", 0), 1);
        // The old file must also be the sole one left, so a failed save may not leave a temporary
        // file behind.
        QCOMPARE(QDir(locked).entryList(QDir::Files), QStringList{"Velmora.ini"});
    }
}

// One Latin-1 byte in a comment once turned the whole file into Latin-1, and the rewrite then
// stored every UTF-8 folder path double-encoded ("Bühne" became "BÃ¼hne").
void TestIniFile::mixedEncodingKeepsUtf8Lines() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velmora.ini");
    const QByteArray utf8Line = "Picture path=/show/B\xc3\xbchne\n";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file mixes both encodings: the comment and the last path have single Latin-1 bytes,
    // while the path between them is valid UTF-8.
    f.write("; caf\xe9 (an old Latin-1 comment)\n[Settings]\n" + utf8Line + "Copy path=/K\xf6ln\n");
    f.close();

    IniFile ini = IniFile::load(path);
    // Both names come out right because the encoding is decided line by line: UTF-8 where the
    // bytes are valid, Latin-1 where they are not.
    QCOMPARE(ini.readString("Settings", "Picture path"), QString::fromUtf8("/show/Bühne"));
    QCOMPARE(ini.readString("Settings", "Copy path"), QString::fromUtf8("/Köln"));
    // Changes an unrelated key, so the path lines are merely carried through the rewrite and any
    // damage to them comes from decoding or encoding.
    ini.writeInteger("Mosaic", "Size", 48);
    QVERIFY(ini.save(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    QVERIFY2(written.contains(utf8Line), written.constData());
    QVERIFY(written.contains("Copy path=/K\xc3\xb6ln\n")); // the Latin-1 line is now UTF-8 too
    QCOMPARE(IniFile::load(path).readString("Settings", "Picture path"), QString::fromUtf8("/show/Bühne"));
}

// A runaway file (52 MB once took 525 MB of memory to read) is refused with a reason.
void TestIniFile::oversizedFileIsRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velmora.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A readable Size of 60 stands at the start. If any part of the file were used, the check
    // below would see 60 and not its default of 48.
    f.write("[Mosaic]\nSize=60\n");
    // The filler alone is as large as the limit, so the 17 bytes written before it push the file
    // over.
    f.write(QByteArray(IniFile::MaxFileSize, ';'));
    f.close();
    QString error;
    const IniFile ini = IniFile::load(path, &error);
    QCOMPARE(ini.readInteger("Mosaic", "Size", 48), 48);
    // The empty result looks like that of a missing file, so the error text is what tells a caller
    // that a file exists but was refused.
    QVERIFY2(error.contains("Velmora.ini") && error.contains("too large"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
