/*
 * Checks how settings travel between an AppSettings value and INI text. ReadAppSettings turns an
 * IniFile into settings, filling gaps from defaults and from the current folders, and
 * WriteAppSettings puts them back as text; the tests compare the text, the fields or both after
 * such a trip. Further tests cover the helpers for colours, event codes and the strings that store
 * which sources and commercials are checked. Data-driven tests take their rows from the function
 * of the same name ending in _data. The default locale is shared state that decides how real
 * numbers are spelled, so it is reset before every row.
 */
#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "config/LanguageFile.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// Renders selection checks as "1"/"0" characters so a table row reads like the stored string.
QString checksText(const QList<bool>& checks) {
    QString s;
    for (bool c : checks)
        s += c ? u'1' : u'0';
    return s;
}

// Reverse of checksText, used to build the input lists from table rows. A character other than "1"
// counts as unchecked, and empty text gives an empty list.
QList<bool> checksFrom(const QString& text) {
    QList<bool> checks;
    for (QChar c : text)
        checks.append(c == u'1');
    return checks;
}

// Each [Guests] key's field as text, so one table row can name any of them.
QHash<QString, QString> guestFields(const AppSettings::Guests& g) {
    // The keys must be spelled as in the INI file, since guestsValue looks a field up by the key
    // it has just stored. Booleans come out as "1" or "0", the same form the file uses.
    return {{"Enabled", QString::number(g.enabled)},
            {"Port", QString::number(g.port)},
            {"Code", g.code},
            {"Moderate", QString::number(g.moderate)},
            {"Max size MB", QString::number(g.maxSizeMb)},
            {"Show QR", QString::number(g.showQr)},
            {"QR corner", QString::number(g.qrCorner)},
            {"Keep up", QString::number(g.keepUp)},
            {"Keep up floor", QString::number(g.keepUpFloor)}};
}

} // namespace

// Qt Test finds the tests through the private slots, so a new test needs a declaration here as
// well as a body. Tests run in the order of declaration.
class TestAppSettings : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. storedValue and roundTrip
    // change the default locale, and without this reset a German row would make later rows read
    // and write "7,5" instead of "7.5".
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void freshFileHasDefaultsInWrittenOrder();
    void noFileGivesDefaults();
    void storedValue_data();
    void storedValue();
    void fadesInSeconds();
    void roundTrip_data();
    void roundTrip();
    void rewriteKeepsForeignKeys();
    void guestsValue_data();
    void guestsValue();
    void guestsCodeMadeWhenEnabled();
    void colourText_data();
    void colourText();
    void namedColoursRoundTrip();
    void storeSelection_data();
    void storeSelection();
    void restoreSources_data();
    void restoreSources();
    void restoreCommercials_data();
    void restoreCommercials();
};

// Pins the whole text of a first save: section order, key order, spelling and defaults. A new
// setting or a changed default has to be entered here too. The recording folder is set by hand so
// that the expected text holds a known path.
void TestAppSettings::freshFileHasDefaultsInWrittenOrder() {
    AppSettings a;
    a.settings.recordingPath = "/data/Recordings";
    IniFile ini;
    WriteAppSettings(a, ini);
    // Every section but the first is preceded by an empty line. Fades appear in tenths of a
    // second, so the default of 4.5 seconds is written as 45.
    QCOMPARE(ini.toText(),
             QStringLiteral("[Settings]\n"
                            "CopyBoothPicture=0\n"
                            "Booth picture path=\n"
                            "Picture path=\n"
                            "Video path=\n"
                            "Source path=\n"
                            "Copy path=\n"
                            "Recording path=/data/Recordings\n"
                            "Mute=1\n"
                            "Language=English\n"
                            "Codec=99\n"
                            "Recording=Recording.avi\n"
                            "Framerate=24\n"
                            "Skin=4\n"
                            "Sourceview=1\n"
                            "\n[Colours]\n"
                            "Brightness=0\nContrast=0\nSaturation=0\nRed=0\nGreen=0\nBlue=0\n"
                            "\n[Transition]\n"
                            "Picture in=139\n"
                            "Picture out=140\n"
                            "Video in=187\n"
                            "Video out=189\n"
                            "Video fade in=45\n"
                            "Video fade out=45\n"
                            "Picture fade in=45\n"
                            "Picture fade out=45\n"
                            "\n[Cinema]\n"
                            "Movie length=8\n"
                            "Movement=0\n"
                            "Frequency=6\n"
                            "Framerate=15\n"
                            "Activate cinema=0\n"
                            "Smooth motion=1\n"
                            "\n[Others]\n"
                            "Backcolour=clBlack\n"
                            "Invert=0\n"
                            "\n[Timers]\n"
                            "Blend=8\nShow=10\nFly=10\nSleep=10\nWait booth=20\nShow booth=10\n"
                            "Video=1200\nPicture=10\nWebcam=60\n"
                            "\n[Mosaic]\n"
                            "Engine=0\nSize=48\nAmount=40\nQuality=90\nDistance=6\nGrayscale=0\n"
                            "Mask=0\nShape=75\nBlend=15\nColorize=15\nCorrect booth colour=0\n"
                            "Correct library colour=0\nStartsize=100\nManyfold=0\nTransparency=0\n"
                            "Clear mosaic=0\n"
                            "\n[Scenario]\n"
                            "Box1=0\nBox2=0\nBox3=0\nBox4=0\nBox5=0\nBox6=0\n"
                            "Sources=1\nCommercials=1\n"
                            "\n[Guests]\n"
                            "Enabled=0\nPort=8090\nCode=\nModerate=1\nMax size MB=30\nShow QR=0\n"
                            "QR corner=3\nKeep up=1\nKeep up floor=40\n"));
}

void TestAppSettings::noFileGivesDefaults() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppSettings current;
    current.settings.recordingPath = "/data/Recordings";
    current.settings.sourcePath = "/pics/source";
    // Only the folders follow the current values; every other key falls back to the table.
    current.mosaic.size = 30;
    current.timers.video = 600;

    // The temporary folder is empty, so there is no file to load and the resulting IniFile answers
    // no key. That is the situation on a first start.
    const AppSettings read = ReadAppSettings(IniFile::load(dir.filePath("Settings/Velmora.ini")), current);
    // Built from fresh defaults plus the two folders, so comparing whole values also catches a
    // field that leaked over from the current settings.
    AppSettings expected;
    expected.settings.recordingPath = "/data/Recordings";
    expected.settings.sourcePath = "/pics/source";
    QVERIFY(read == expected);
    // Size was 30 and the video interlude 600 in the current settings. Seeing 48 and 1200 here
    // shows that the defaults were used, and a failure prints the actual number, which the
    // comparison above cannot do.
    QCOMPARE(read.mosaic.size, 48);
    QCOMPARE(read.timers.video, 1200);
}

// Each row stores one value under one key and names the text expected after a read and a write.
// The locale column matters for real numbers, whose decimal sign follows it.
void TestAppSettings::storedValue_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("rewritten");

    auto row = [](const char* name, const char* locale, const char* section, const char* key, QString stored,
                  QString rewritten) {
        QTest::newRow(name) << locale << section << key << stored << rewritten;
    };
    // A number outside its range moves to the nearest limit and does not fall back to the default:
    // 150 becomes 100 here, and 0 becomes 1 in the next row.
    row("quality above range", "C", "Mosaic", "Quality", "150", "100");
    row("fly below range", "C", "Timers", "Fly", "0", "1");
    // Size is read as an integer, and "40.0" does not count as one even though its value is whole.
    // The result is therefore the default 48, not 40.
    row("size in real form", "C", "Mosaic", "Size", "40.0", "48");
    row("size in real form, comma", "de_DE", "Mosaic", "Size", "40,0", "48");
    row("size whole", "C", "Mosaic", "Size", "64", "64");
    // Hexadecimal input is accepted but written back in decimal: 0x20 is 2 * 16 = 32.
    row("size hex", "C", "Mosaic", "Size", "0x20", "32");
    row("frequency in real form", "C", "Cinema", "Frequency", "6.0", "6");
    row("webcam below range", "C", "Timers", "Webcam", "1", "10");
    // A number too large for an int cannot be read at all, so it gives the default 1200. A
    // readable number below the range, like -5 in the next row, is clamped to 60 instead.
    row("interlude overflowing int", "C", "Timers", "Video", "99999999999", "1200");
    row("interlude negative", "C", "Timers", "Video", "-5", "60");
    // Under a German locale both "7,5" and "7.5" are read as seven and a half, and both are
    // written with a comma. Under the C locale a comma makes the value unreadable, so the default
    // 8 appears.
    row("movie length by locale", "de_DE", "Cinema", "Movie length", "7,5", "7,5");
    row("movie length with point", "de_DE", "Cinema", "Movie length", "7.5", "7,5");
    row("movie length comma in C", "C", "Cinema", "Movie length", "7,5", "8");
    row("movie length above range", "C", "Cinema", "Movie length", "99", "15");
    row("recording rate below range", "C", "Settings", "Framerate", "5", "10");
    row("skin beyond a byte", "C", "Settings", "Skin", "300", "255");
    row("engine beyond the list", "C", "Mosaic", "Engine", "9", "3");
    row("transition below the list", "C", "Transition", "Picture in", "-1", "0");
    row("scenario box beyond its list", "C", "Scenario", "Box6", "7", "2");
    // Fades are stored in tenths of a second, so the limit of 600 is one minute.
    row("fade far too long", "C", "Transition", "Video fade in", "100000", "600");
    row("fade not a number", "C", "Transition", "Picture fade out", "slow", "45");
    // An integer other than 0 means true and is normalised to 1 on writing. A word such as "no" is
    // not an integer, so Mute keeps its default of 1 and is not switched off.
    row("bool other integer", "C", "Others", "Invert", "-3", "1");
    row("bool word keeps default", "C", "Settings", "Mute", "no", "1");
    // The blanks outside the quotes go first, then the pair of quotes. Neither comes back on
    // writing, because "Dutch" does not need them.
    row("string trimmed", "C", "Settings", "Language", "  'Dutch'  ", "Dutch");
    row("colour by value", "C", "Others", "Backcolour", "$00FF8000", "$00FF8000");
    row("colour name any case", "C", "Others", "Backcolour", "CLWHITE", "clWhite");
    row("colour unreadable", "C", "Others", "Backcolour", "sunset", "clBlack");
    // A colour with a nonzero top byte is not a plain colour value and cannot be converted, so the
    // default black is used, as it is for an unknown word.
    row("colour system", "C", "Others", "Backcolour", "$FF00000F", "clBlack");
    // The selection is a string of digits, not a number. Read as an integer, "0210" would lose its
    // leading zero and every mark would shift by one position.
    row("sources kept as text", "C", "Scenario", "Sources", "0210", "0210");
}

// A stored value goes through reading, clamping and writing; the rewritten text shows what the
// program made of it.
void TestAppSettings::storedValue() {
    QFETCH(QString, locale);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, rewritten);
    // Must come before the read, because both reading and writing of real numbers consult the
    // default locale. init puts it back before the next row.
    QLocale::setDefault(QLocale(locale));

    const AppSettings read =
        ReadAppSettings(IniFile::fromText("[" + section + "]\n" + key + "=" + stored + "\n"), {});
    IniFile out;
    WriteAppSettings(read, out);
    QCOMPARE(out.readString(section, key), rewritten);
}

void TestAppSettings::fadesInSeconds() {
    const IniFile ini = IniFile::fromText("[Transition]\nVideo fade in=45\nVideo fade out=47\n"
                                          "Picture fade in=45.0\nPicture fade out=0\n");
    const AppSettings read = ReadAppSettings(ini, {});
    QCOMPARE(read.transition.videoFadeIn, 4.5);
    QCOMPARE(read.transition.videoFadeOut, 4.7);
    QCOMPARE(read.transition.pictureFadeIn, 4.5);
    // A stored 0 is a real value meaning no fade. It must not be mistaken for a missing key, which
    // would give the default of 4.5 seconds.
    QCOMPARE(read.transition.pictureFadeOut, 0.0);

    IniFile out;
    WriteAppSettings(read, out);
    QCOMPARE(out.readString("Transition", "Video fade in"), QStringLiteral("45"));
    QCOMPARE(out.readString("Transition", "Video fade out"), QStringLiteral("47"));

    // Tenths are rounded, halves to even.
    AppSettings a;
    // Rounding halves up would turn 2.5 into 3; rounding to even gives 2. The next value, 3.5,
    // goes to 4 under either rule, so the pair tells the two rules apart.
    a.transition.videoFadeIn = 0.25;  // 2.5 tenths
    a.transition.videoFadeOut = 0.35; // 3.5 tenths
    a.transition.pictureFadeIn = 4.44;
    // Writes into the same IniFile as before, so the fades stored earlier have to be replaced for
    // the new numbers to show up.
    WriteAppSettings(a, out);
    QCOMPARE(out.readString("Transition", "Video fade in"), QStringLiteral("2"));
    QCOMPARE(out.readString("Transition", "Video fade out"), QStringLiteral("4"));
    QCOMPARE(out.readString("Transition", "Picture fade in"), QStringLiteral("44"));
}

// The C locale writes a decimal point, the German and French ones a decimal comma. The file must
// be readable in each of them.
void TestAppSettings::roundTrip_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("de_DE") << "de_DE";
    QTest::newRow("fr_FR") << "fr_FR";
}

// Every field away from its default survives a save and a load: read and write agree on every key.
void TestAppSettings::roundTrip() {
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));

    AppSettings a;
    // These lists fill the fields in the order they are declared, so inserting or moving a field
    // shifts the values after it. All values must lie within their ranges, since clamping on read
    // would otherwise make the comparison fail.
    a.settings = {"/s rc", "/lib",  "/booth", "/ads",      "/copy", "/rec", true,
                  false,   "Dutch", 3,        "Event.avi", 30,      7,      false};
    a.colours = {-50, 50, -100, 100, 12, -12};
    a.transition = {1, 2, 3, 241, 0.5, 10, 4.7, 0};
    a.cinema = {12.5, 60, 50, 62, true, false};
    a.others = {QColor(1, 2, 3), true};
    a.timers = {0, 120, 1, 0, 360, 0, 14410, 360, 300};
    a.mosaic = {3, 96, 16, 100, 15, true, 8, 178, 80, 0, true, true, 20, 5, 2, true};
    a.scenario = {1, 1, 3, 1, 1, 2, "0210", "0001"};
    // The code has to be a valid one. With guests enabled, a refused code would be replaced by a
    // freshly made one and the settings would no longer match.
    a.guests = {true, 1024, "HJKM2345", false, 200, true, 0, false, 100};

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Settings/Velmora.ini");
    IniFile ini;
    WriteAppSettings(a, ini);
    // The Settings folder does not exist yet under the temporary folder, so saving also has to
    // create it.
    QVERIFY(ini.save(path));

    AppSettings other;
    // A different current folder shows that a stored path wins over the current one, which is a
    // fallback for a missing key.
    other.settings.sourcePath = "/elsewhere";
    const AppSettings back = ReadAppSettings(IniFile::load(path), other);
    // The single fields are compared first because a failure there prints both values, whereas the
    // final comparison just reports that something differs.
    QCOMPARE(back.settings.sourcePath, a.settings.sourcePath);
    QCOMPARE(back.transition.pictureFadeIn, 4.7);
    QCOMPARE(back.cinema.movieLength, 12.5);
    QCOMPARE(back.others.backcolour, QColor(1, 2, 3));
    QVERIFY(back == a);
}

void TestAppSettings::rewriteKeepsForeignKeys() {
    IniFile ini = IniFile::fromText("; operator notes\n"
                                    "[Mosaic]\n"
                                    "Quality=50\n"
                                    "Extra=keep\n"
                                    "[Plugins]\n"
                                    "x=y\n");
    AppSettings a = ReadAppSettings(ini, {});
    QCOMPARE(a.mosaic.quality, 50);
    a.mosaic.quality = 70;
    WriteAppSettings(a, ini);
    const QString text = ini.toText();
    // Quality is changed on its own line, the unknown key Extra stays behind it, and the missing
    // keys follow after the last existing key of the section, starting with Engine.
    QVERIFY(text.startsWith("; operator notes\n[Mosaic]\nQuality=70\nExtra=keep\nEngine=0\n"));
    // The added keys end directly before the next header. No empty line is put in, because
    // [Mosaic] was already there and merely grew.
    QVERIFY(text.contains("Clear mosaic=0\n[Plugins]\nx=y\n"));
    QCOMPARE(text.count("Quality="), 1);
}

// A [Guests] value that cannot be used gives the default and one problem naming key, value and
// what is used instead; a usable one gives no problem.
void TestAppSettings::guestsValue_data() {
    // Guest values are judged more strictly than the rest. Elsewhere an out-of-range number is
    // clamped, but here port 80 becomes the default 8090 and is reported, not raised to 1024 or
    // some other limit.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read"); // the field's value after reading, as text
    QTest::addColumn<bool>("problem");

    QTest::newRow("port") << "Port"
                          << "8443"
                          << "8443" << false;
    // 0x1F90 is 4096 + 15 * 256 + 9 * 16 = 8080, which is in range, so the hexadecimal form is no
    // reason for a problem.
    QTest::newRow("port hex") << "Port"
                              << "0x1F90"
                              << "8080" << false;
    QTest::newRow("port word") << "Port"
                               << "eighty"
                               << "8090" << true;
    QTest::newRow("port below range") << "Port"
                                      << "80"
                                      << "8090" << true;
    QTest::newRow("port above range") << "Port"
                                      << "70000"
                                      << "8090" << true;
    // An empty value is present but unusable, so it is reported. A key that is absent takes its
    // default silently, as the other keys in these rows do.
    QTest::newRow("port empty") << "Port"
                                << ""
                                << "8090" << true;
    QTest::newRow("port decimal") << "Port"
                                  << "8090.5"
                                  << "8090" << true;
    // Guest flags accept 0 and 1 alone. Invert=-3 counts as true in storedValue, while a 2 here is
    // refused and the default 0 stands.
    QTest::newRow("enabled 2") << "Enabled"
                               << "2"
                               << "0" << true;
    QTest::newRow("enabled yes") << "Enabled"
                                 << "yes"
                                 << "0" << true;
    QTest::newRow("moderate 0") << "Moderate"
                                << "0"
                                << "0" << false;
    QTest::newRow("moderate -1") << "Moderate"
                                 << "-1"
                                 << "1" << true;
    // The range is 1 to 200: 0 and 201 are refused, 1 is kept, and roundTrip keeps 200.
    QTest::newRow("size 0") << "Max size MB"
                            << "0"
                            << "30" << true;
    QTest::newRow("size 201") << "Max size MB"
                              << "201"
                              << "30" << true;
    QTest::newRow("size 1") << "Max size MB"
                            << "1"
                            << "1" << false;
    QTest::newRow("show qr x") << "Show QR"
                               << "x"
                               << "0" << true;
    QTest::newRow("corner 4") << "QR corner"
                              << "4"
                              << "3" << true;
    QTest::newRow("keep up 0") << "Keep up"
                               << "0"
                               << "0" << false;
    QTest::newRow("keep up 9") << "Keep up"
                               << "9"
                               << "1" << true;
    // The range is 10 to 100: 9 and 101 are refused, 10 is kept, and roundTrip keeps 100.
    QTest::newRow("floor 9") << "Keep up floor"
                             << "9"
                             << "40" << true;
    QTest::newRow("floor 101") << "Keep up floor"
                               << "101"
                               << "40" << true;
    QTest::newRow("floor 10") << "Keep up floor"
                              << "10"
                              << "10" << false;
    QTest::newRow("code") << "Code"
                          << "ABCD2345"
                          << "ABCD2345" << false;
    QTest::newRow("code quoted") << "Code"
                                 << "\"ABCD2345\""
                                 << "ABCD2345" << false;
    // Guests are disabled in these rows, so a refused code is left empty. With Enabled=1 a new
    // code would be made instead, which guestsCodeMadeWhenEnabled checks.
    QTest::newRow("code with O") << "Code"
                                 << "ABCD234O"
                                 << "" << true;
    QTest::newRow("code with 1") << "Code"
                                 << "ABCD2341"
                                 << "" << true;
    // Letters are not converted to upper case; a lower-case code is refused outright.
    QTest::newRow("code lower case") << "Code"
                                     << "abcd2345"
                                     << "" << true;
    // A code has eight characters, so seven good ones are still refused.
    QTest::newRow("code too short") << "Code"
                                    << "ABCD234"
                                    << "" << true;
    QTest::newRow("code markup") << "Code"
                                 << "<b>AB</b>"
                                 << "" << true;
}

void TestAppSettings::guestsValue() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, read);
    QFETCH(bool, problem);

    const IniFile ini = IniFile::fromText("[Guests]\n" + key + "=" + value + "\n");
    QList<SettingProblem> problems;
    const AppSettings::Guests g = ReadAppSettings(ini, {}, &problems).guests;
    const QHash<QString, QString> fields = guestFields(g);
    QCOMPARE(fields.value(key), read);
    QCOMPARE(problems.size(), problem ? 1 : 0);
    if (problem) {
        QCOMPARE(problems[0].section, QStringLiteral("Guests"));
        QCOMPARE(problems[0].key, key);
        // The problem holds the value as readString returns it, without outer blanks and quotes.
        // The expectation takes the same route so that a quoted row would compare equal.
        QCOMPARE(problems[0].value, IniFile::fromText("[s]\nk=" + value).readString("s", "k"));
        QCOMPARE(problems[0].used, read);
        const QString line = SettingProblemText(problems[0], InterfaceTexts());
        QVERIFY2(line.contains(key) && line.contains(read), qPrintable(line));
    }
    // Every other key keeps its default.
    QHash<QString, QString> others = guestFields({});
    others[key] = read;
    QCOMPARE(fields, others);
}

// Enabled without a code, or with a damaged one, gets a fresh code from the alphabet; each is new.
void TestAppSettings::guestsCodeMadeWhenEnabled() {
    QSet<QString> codes;
    // The first text has no code at all. The second has eight characters, but 0, O, I, L and 1 are
    // not in the alphabet, so that code is refused and replaced.
    for (const char* text : {"[Guests]\nEnabled=1\n", "[Guests]\nEnabled=1\nCode=0OIL1ABC\n"}) {
        for (int i = 0; i < 20; ++i) {
            QList<SettingProblem> problems;
            const QString code = ReadAppSettings(IniFile::fromText(text), {}, &problems).guests.code;
            QVERIFY2(IsEventCode(code), qPrintable(code));
            // Tests the look-alike characters directly, so that a mistake shared by the generator
            // and IsEventCode would still be noticed.
            for (QChar c : code)
                QVERIFY(!QStringLiteral("0O1IL").contains(c));
            codes.insert(code);
        }
    }
    // 31^8 codes: forty draws that repeat one would mean the generator is broken.
    QCOMPARE(codes.size(), 40);
    QVERIFY(IsEventCode(NewEventCode()));
}

void TestAppSettings::colourText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("name") << "clRed" << true << QColor(255, 0, 0);
    QTest::newRow("name any case, blanks") << "  CLnavy " << true << QColor(0, 0, 128);
    QTest::newRow("money green") << "clMoneyGreen" << true << QColor(192, 220, 192);
    // The bytes run blue, green, red from high to low: FF is blue 255, 80 is green 128 and 00 is
    // red 0. Reading it in the usual web order would swap red and blue.
    QTest::newRow("dollar BGR") << "$00FF8000" << true << QColor(0, 128, 255);
    // Missing leading digits count as zero, so FF is the lowest byte, which is red.
    QTest::newRow("dollar lower, short") << "$ff" << true << QColor(255, 0, 0);
    // 65280 is 0xFF00, so the middle byte is full and the colour is pure green.
    QTest::newRow("decimal") << "65280" << true << QColor(0, 255, 0);
    QTest::newRow("0x") << "0xFF0000" << true << QColor(0, 0, 255);
    QTest::newRow("system colour") << "$FF00000F" << false << QColor();
    QTest::newRow("beyond 32 bits") << "$1FF000000" << false << QColor();
    QTest::newRow("negative") << "-1" << false << QColor();
    QTest::newRow("unknown name") << "clBtnFace" << false << QColor();
    QTest::newRow("bare dollar") << "$" << false << QColor();
    QTest::newRow("empty") << "" << false << QColor();
    QTest::newRow("html form") << "#ff0000" << false << QColor();
}

void TestAppSettings::colourText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QColor, colour);
    const std::optional<QColor> read = ColourFromText(text);
    // A failed QCOMPARE leaves the function at once, so the value below is not dereferenced unless
    // one is present.
    QCOMPARE(read.has_value(), valid);
    if (valid) QCOMPARE(*read, colour);
}

// Goes from name to colour and back. This works as long as no two names share a colour; a new name
// for an existing colour would come back as the other name.
void TestAppSettings::namedColoursRoundTrip() {
    const QStringList names{"clBlack",  "clMaroon",     "clGreen",   "clOlive",   "clNavy",
                            "clPurple", "clTeal",       "clGray",    "clSilver",  "clRed",
                            "clLime",   "clYellow",     "clBlue",    "clFuchsia", "clAqua",
                            "clWhite",  "clMoneyGreen", "clSkyBlue", "clCream",   "clMedGray"};
    for (const QString& name : names) {
        const std::optional<QColor> c = ColourFromText(name);
        QVERIFY2(c, qPrintable(name));
        QCOMPARE(ColourToText(*c), name);
    }
    // A colour without a name is written as blue, green, red after a zero byte, so (1, 2, 3)
    // becomes 00 03 02 01.
    QCOMPARE(ColourToText(QColor(1, 2, 3)), QStringLiteral("$00030201"));
    QCOMPARE(ColourToText(QColor(166, 202, 240)), QStringLiteral("clSkyBlue"));
    QCOMPARE(*ColourFromText(ColourToText(QColor(10, 200, 30))), QColor(10, 200, 30));
}

void TestAppSettings::storeSelection_data() {
    QTest::addColumn<QString>("checks");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("sources");

    // The current entry gets a "2" in place of its digit: with index 2 current, "1010" becomes
    // "1020".
    QTest::newRow("current checked") << "1010" << 2 << "1020";
    // The mark replaces the "0", so the string no longer tells that the entry was unchecked.
    // Restoring "0200" will check it, because restoreSources treats a "2" as checked.
    QTest::newRow("current unchecked still marked") << "0000" << 1 << "0200";
    // An index outside the list, whether -1 or 5, marks nothing and leaves the digits as they are.
    QTest::newRow("no current") << "11" << -1 << "11";
    QTest::newRow("current beyond the list") << "11" << 5 << "11";
    QTest::newRow("empty list") << "" << 0 << "";
}

void TestAppSettings::storeSelection() {
    QFETCH(QString, checks);
    QFETCH(int, current);
    QFETCH(QString, sources);
    QCOMPARE(StoreSourceSelection(checksFrom(checks), current), sources);
    // Commercials have no marked current entry, so their string equals the plain checks.
    QCOMPARE(StoreCommercialSelection(checksFrom(checks)), checks);
}

void TestAppSettings::restoreSources_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("checks");
    QTest::addColumn<int>("current");

    // The stored string may be shorter than the list, for instance after pictures were added.
    // Entries it does not cover stay unchecked, and without a "2" there is no current entry.
    QTest::newRow("1 with five pictures") << "1" << 5 << "10000" << -1;
    QTest::newRow("0210") << "0210" << 4 << "0110" << 1;
    // Later twos still check their entries but do not move the current index, which stays at the
    // first one.
    QTest::newRow("first 2 wins") << "1222" << 4 << "1111" << 1;
    // For sources any character but "0" checks the entry. Commercials are stricter and accept "1"
    // alone.
    QTest::newRow("other characters check") << "x0" << 2 << "10" << -1;
    // Characters past the end of the list are ignored, and so is the "2" among them, which leaves
    // no current entry.
    QTest::newRow("longer than the list") << "10002" << 2 << "10" << -1;
    QTest::newRow("empty string") << "" << 3 << "000" << -1;
    QTest::newRow("empty list") << "0210" << 0 << "" << -1;
}

void TestAppSettings::restoreSources() {
    QFETCH(QString, stored);
    QFETCH(int, count);
    QFETCH(QString, checks);
    QFETCH(int, current);
    // The commercial side gets an empty string and a count of 0, so this test depends on the
    // sources alone. restoreCommercials does the reverse.
    const RestoredSelection r = RestoreSelection(stored, QString(), count, 0);
    QCOMPARE(checksText(r.sourceChecks), checks);
    QCOMPARE(r.currentSourceIndex, current);
}

void TestAppSettings::restoreCommercials_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("checks");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("selected");

    QTest::newRow("0001") << "0001" << 4 << "0001" << 3 << true;
    // The current index is the first checked entry, here 0, yet selectCommercial stays false. It
    // takes an index above 0, as the rows giving 1 and 3 show.
    QTest::newRow("1000: index 0 not selected") << "1000" << 4 << "1000" << 0 << false;
    QTest::newRow("0000") << "0000" << 4 << "0000" << -1 << false;
    // The "2" does not check its entry, and of the two checked entries at 1 and 3 the first
    // becomes current.
    QTest::newRow("only 1 checks") << "2101" << 4 << "0101" << 1 << true;
    QTest::newRow("padded") << "01" << 3 << "010" << 1 << true;
    QTest::newRow("1 beyond the list") << "0001" << 2 << "00" << -1 << false;
    QTest::newRow("empty") << "" << 2 << "00" << -1 << false;
}

void TestAppSettings::restoreCommercials() {
    QFETCH(QString, stored);
    QFETCH(int, count);
    QFETCH(QString, checks);
    QFETCH(int, current);
    QFETCH(bool, selected);
    const RestoredSelection r = RestoreSelection(QString(), stored, 0, count);
    QCOMPARE(checksText(r.commercialChecks), checks);
    QCOMPARE(r.currentCommercialIndex, current);
    QCOMPARE(r.selectCommercial(), selected);
}

// Starts the tests with a core application, so no display is needed. The include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
