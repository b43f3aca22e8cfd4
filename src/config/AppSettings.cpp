/*
 * Moves the application's settings between an IniFile and the AppSettings structure, and keeps the
 * text forms of colours, event codes and list selections. Reading starts from a default structure,
 * takes what the file holds and clamps ranged numbers; [Guests] instead refuses values it cannot
 * use and can report them. Writing mirrors the reading group by group. The key names are spelt out
 * in both directions, so a renamed key or a changed unit has to be changed in both. Selections are
 * separate: they become strings of one character per list item, which are later fitted to whatever
 * length the list has then.
 */
#include "AppSettings.h"

#include "IniFile.h"
#include "LanguageFile.h"

#include <QRandomGenerator>
#include <climits>
#include <cmath>

namespace velmora {

namespace {

// Shared by the reader and the writer, so the two cannot disagree on a section's name.
const QString SettingsSection = QStringLiteral("Settings");
const QString ColoursSection = QStringLiteral("Colours");
const QString TransitionSection = QStringLiteral("Transition");
const QString CinemaSection = QStringLiteral("Cinema");
const QString OthersSection = QStringLiteral("Others");
const QString TimersSection = QStringLiteral("Timers");
const QString MosaicSection = QStringLiteral("Mosaic");
const QString ScenarioSection = QStringLiteral("Scenario");
const QString CameraSection = QStringLiteral("Camera");
const QString GuestsSection = QStringLiteral("Guests");

// Red sits in the lowest byte, the reverse of the usual RRGGBB notation: 0x0000FF is red and
// 0xFF0000 is blue.
struct NamedColour {
    const char* name;
    unsigned value; // 0x00BBGGRR
};

// No value appears twice, so a colour has at most one name and a name written to the file reads
// back as the same colour.
constexpr NamedColour NamedColours[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

// Alpha is dropped. Red 255, green 128, blue 0 gives 0x0080FF.
unsigned toBgr(const QColor& c) {
    return unsigned(c.red()) | unsigned(c.green()) << 8 | unsigned(c.blue()) << 16;
}
// Bits above the lowest 24 are ignored here, so the caller has to refuse larger values first if
// they are to count as errors.
QColor fromBgr(unsigned v) {
    return QColor(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF));
}

// Strict number reader: signs, blanks and a second prefix such as "0x" fail the character test,
// although the Qt conversion would accept some of them. On failure the output is left untouched.
bool parseUnsigned(QStringView digits, int base, unsigned* out) {
    // Ten characters are enough for 4294967295, the largest 32-bit value. Ten hex digits need only
    // 40 bits, so the 64-bit conversion below cannot overflow before the limit is tested.
    if (digits.isEmpty() || digits.size() > 10) return false;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const bool dec = u >= u'0' && u <= u'9';
        const bool hex = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!(dec || (base == 16 && hex))) return false;
    }
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, base);
    if (!ok || v > 0xFFFFFFFFu) return false;
    *out = unsigned(v);
    return true;
}

// Tenths in the file, seconds in the controls.
double readFade(const IniFile& ini, const QString& key) {
    // A missing key counts as 45 tenths, which is 4.5 seconds. The range is in seconds, so the
    // division has to come before the clamp.
    return ranges::fade.clamp(ini.readReal(TransitionSection, key, 45) / 10.0);
}
void writeFade(IniFile& ini, const QString& key, double seconds) {
    // Rounds instead of cutting off: if the range lets 4.26 seconds through, it becomes 42.6
    // tenths and is stored as 43, where the cast alone would give 42. The clamp comes first
    // because the range is in seconds.
    const double tenths = std::nearbyint(ranges::fade.clamp(seconds) * 10.0);
    ini.writeInteger(TransitionSection, key, int(tenths));
}

// [Guests] decides what a server open to the room does, so a value it cannot use is told, not
// silently clamped into something else.
class GuestsReader {
public:
    // Holds a reference and a pointer, so the file and the list have to outlive the reader. The
    // list may be null: unusable values are then still replaced, just not reported.
    GuestsReader(const IniFile& ini, QList<SettingProblem>* problems) : ini_(ini), problems_(problems) {}

    // A missing key gives the default without a report. A key that is present has to be a number
    // inside the range, or the default is used and the problem is reported.
    int integer(const QString& key, int def, IntRange range) const {
        if (!ini_.hasKey(GuestsSection, key)) return def;
        // Reads the same key twice with opposite fallbacks to find out whether it holds a number.
        // "80" gives 80 both times; a text for which readInteger falls back gives INT_MIN once and
        // INT_MAX once, and the difference shows it.
        const int low = ini_.readInteger(GuestsSection, key, INT_MIN);
        const int high = ini_.readInteger(GuestsSection, key, INT_MAX);
        if (low != high || low < range.min || low > range.max) {
            report(key, QString::number(def));
            return def;
        }
        return low;
    }
    // Goes through integer() so that a value such as 2 is reported and the default used, instead
    // of being taken as on or off.
    bool flag(const QString& key, bool def) const { return integer(key, def ? 1 : 0, {0, 1}) != 0; }
    // Passes on the text as it stands in the file, so that the user can find it there, together
    // with the value used in its place.
    void report(const QString& key, const QString& used) const {
        if (problems_) problems_->append({GuestsSection, key, ini_.readString(GuestsSection, key), used});
    }

private:
    const IniFile& ini_;
    QList<SettingProblem>* problems_;
};

// The fields of a default structure serve as the fallbacks, so the defaults are not repeated here.
AppSettings::Guests readGuests(const IniFile& ini, QList<SettingProblem>* problems) {
    const GuestsReader r(ini, problems);
    AppSettings::Guests g;
    g.enabled = r.flag(QStringLiteral("Enabled"), g.enabled);
    g.port = r.integer(QStringLiteral("Port"), g.port, ranges::guestPort);
    g.moderate = r.flag(QStringLiteral("Moderate"), g.moderate);
    g.maxSizeMb = r.integer(QStringLiteral("Max size MB"), g.maxSizeMb, ranges::guestMaxSizeMb);
    g.showQr = r.flag(QStringLiteral("Show QR"), g.showQr);
    g.qrCorner = r.integer(QStringLiteral("QR corner"), g.qrCorner, ranges::qrCorner);
    g.keepUp = r.flag(QStringLiteral("Keep up"), g.keepUp);
    g.keepUpFloor = r.integer(QStringLiteral("Keep up floor"), g.keepUpFloor, ranges::keepUpFloor);
    const QString codeKey = QStringLiteral("Code");
    // Blanks around the code are dropped first, so they alone do not make it count as damaged.
    const QString code = ini.readString(GuestsSection, codeKey).trimmed();
    // A real code is kept even while guests are disabled. With guests enabled, a missing code is
    // replaced silently and a damaged one is replaced and reported. With guests disabled, a
    // damaged code becomes empty and is reported, and a missing one changes nothing. A new code
    // exists only in the returned settings until it is written, so reading the same file again
    // before that makes another one.
    if (IsEventCode(code)) {
        g.code = code;
    } else if (!code.isEmpty() || g.enabled) {
        // An address guests may already hold stays valid only if it was a real code; a damaged
        // one is replaced, never served as it stands.
        g.code = g.enabled ? NewEventCode() : QString();
        if (!code.isEmpty()) r.report(codeKey, g.code);
    }
    return g;
}

} // namespace

// Draws from the operating system's random source rather than a seeded sequence, so one code does
// not help to work out the next.
QString NewEventCode() {
    const QLatin1String alphabet(EventCodeAlphabet);
    QString code;
    // bounded() gives an index from 0 to one less than the alphabet's size, so it stays inside the
    // alphabet. A character may occur more than once in a code.
    for (int i = 0; i < EventCodeLength; ++i)
        code += alphabet[qsizetype(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return code;
}

// Accepts what NewEventCode makes: the exact length, and characters from the same alphabet only.
// Case counts, and nothing is trimmed here, so the caller does that.
bool IsEventCode(const QString& code) {
    if (code.size() != EventCodeLength) return false;
    const QLatin1String alphabet(EventCodeAlphabet);
    for (QChar c : code)
        if (!alphabet.contains(c)) return false;
    return true;
}

QString SettingProblemText(const SettingProblem& p, const InterfaceTexts& texts) {
    // The four texts go in with a single arg() call, which fills the places in one pass. A "%1"
    // inside the user's own value is therefore printed as it is. A translation may change the
    // order of the places but has to keep their numbers.
    return texts
        .message(QStringLiteral("SettingNotUsed"),
                 QStringLiteral("Settings [%1] %2: \"%3\" cannot be used; %4 is used instead"))
        .arg(p.section, p.key, p.value, p.used);
}

// Prefers a name from the table and otherwise writes "$" with eight hex digits. ColourFromText
// reads both forms back to the same red, green and blue; alpha is not kept.
QString ColourToText(const QColor& colour) {
    const unsigned v = toBgr(colour);
    for (const NamedColour& named : NamedColours)
        if (named.value == v) return QString::fromLatin1(named.name);
    // Padded with zeros to eight digits: red 255, green 128, blue 0 is written as "$000080FF".
    return QStringLiteral("$%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// Returns no colour for text it cannot read, which leaves the choice of a fallback to the caller.
std::optional<QColor> ColourFromText(const QString& text) {
    const QString t = text.trimmed();
    // Names are tried before numbers and without regard to case, so "CLRED" works as well as
    // "clRed".
    for (const NamedColour& named : NamedColours)
        if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) return fromBgr(named.value);
    // The prefix decides the base. "255" is decimal while "$FF" and "0xFF" are hex, and all three
    // give pure red because red is the lowest byte. "FF" without a prefix is read as decimal and
    // fails.
    unsigned v = 0;
    bool ok = false;
    if (t.startsWith(u'$'))
        ok = parseUnsigned(QStringView(t).mid(1), 16, &v);
    else if (t.startsWith(u"0x", Qt::CaseInsensitive))
        ok = parseUnsigned(QStringView(t).mid(2), 16, &v);
    else
        ok = parseUnsigned(t, 10, &v);
    // A high byte marks system or palette colours, which have no fixed RGB value.
    if (!ok || v > 0xFFFFFF) return std::nullopt;
    return fromBgr(v);
}

// Builds the result from a default structure, not from the current settings. Those supply only the
// fallbacks for the folder paths, so another key missing from the file goes back to its default
// even if the running program had changed it. Only the [Guests] part adds to the list of problems.
AppSettings ReadAppSettings(const IniFile& ini, const AppSettings& current, QList<SettingProblem>* problems) {
    AppSettings a;

    {
        const QString& s = SettingsSection;
        auto& o = a.settings;
        const auto& cur = current.settings;
        // The six paths fall back to the ones now in use, so a file without them does not lose the
        // folders already set.
        o.sourcePath = ini.readString(s, QStringLiteral("Source path"), cur.sourcePath);
        o.picturePath = ini.readString(s, QStringLiteral("Picture path"), cur.picturePath);
        o.boothPicturePath = ini.readString(s, QStringLiteral("Booth picture path"), cur.boothPicturePath);
        o.videoPath = ini.readString(s, QStringLiteral("Video path"), cur.videoPath);
        o.copyPath = ini.readString(s, QStringLiteral("Copy path"), cur.copyPath);
        o.recordingPath = ini.readString(s, QStringLiteral("Recording path"), cur.recordingPath);
        o.copyBoothPicture = ini.readBool(s, QStringLiteral("CopyBoothPicture"), o.copyBoothPicture);
        o.mute = ini.readBool(s, QStringLiteral("Mute"), o.mute);
        o.language = ini.readString(s, QStringLiteral("Language"), o.language);
        o.codec = ini.readInteger(s, QStringLiteral("Codec"), o.codec);
        o.recording = ini.readString(s, QStringLiteral("Recording"), o.recording);
        o.framerate = ranges::recordingRate.clamp(ini.readReal(s, QStringLiteral("Framerate"), o.framerate));
        o.skin = ranges::skin.clamp(ini.readInteger(s, QStringLiteral("Skin"), o.skin));
        o.sourceview = ini.readBool(s, QStringLiteral("Sourceview"), o.sourceview);
    }
    {
        const QString& s = ColoursSection;
        auto& o = a.colours;
        // From here on a number outside its range is clamped without a report, unlike in [Guests].
        // The clamp also covers the fallback, as it is applied to whatever the read returns.
        o.brightness =
            ranges::brightness.clamp(ini.readInteger(s, QStringLiteral("Brightness"), o.brightness));
        o.contrast = ranges::contrast.clamp(ini.readInteger(s, QStringLiteral("Contrast"), o.contrast));
        o.saturation =
            ranges::colourShift.clamp(ini.readInteger(s, QStringLiteral("Saturation"), o.saturation));
        o.red = ranges::colourShift.clamp(ini.readInteger(s, QStringLiteral("Red"), o.red));
        o.green = ranges::colourShift.clamp(ini.readInteger(s, QStringLiteral("Green"), o.green));
        o.blue = ranges::colourShift.clamp(ini.readInteger(s, QStringLiteral("Blue"), o.blue));
    }
    {
        const QString& s = TransitionSection;
        auto& o = a.transition;
        o.pictureIn = ranges::transition.clamp(ini.readInteger(s, QStringLiteral("Picture in"), o.pictureIn));
        o.pictureOut =
            ranges::transition.clamp(ini.readInteger(s, QStringLiteral("Picture out"), o.pictureOut));
        o.videoIn = ranges::transition.clamp(ini.readInteger(s, QStringLiteral("Video in"), o.videoIn));
        o.videoOut = ranges::transition.clamp(ini.readInteger(s, QStringLiteral("Video out"), o.videoOut));
        // The fades do not use the structure's defaults: readFade brings its own and turns the
        // file's tenths into seconds.
        o.videoFadeIn = readFade(ini, QStringLiteral("Video fade in"));
        o.videoFadeOut = readFade(ini, QStringLiteral("Video fade out"));
        o.pictureFadeIn = readFade(ini, QStringLiteral("Picture fade in"));
        o.pictureFadeOut = readFade(ini, QStringLiteral("Picture fade out"));
    }
    {
        const QString& s = CinemaSection;
        auto& o = a.cinema;
        o.movieLength =
            ranges::movieLength.clamp(ini.readReal(s, QStringLiteral("Movie length"), o.movieLength));
        o.frequency = ranges::frequency.clamp(ini.readInteger(s, QStringLiteral("Frequency"), o.frequency));
        o.framerate = ranges::cinemaRate.clamp(ini.readInteger(s, QStringLiteral("Framerate"), o.framerate));
        o.movement = ranges::movement.clamp(ini.readInteger(s, QStringLiteral("Movement"), o.movement));
        o.activateCinema = ini.readBool(s, QStringLiteral("Activate cinema"), o.activateCinema);
        o.smoothMotion = ini.readBool(s, QStringLiteral("Smooth motion"), o.smoothMotion);
    }
    {
        const QString& s = OthersSection;
        auto& o = a.others;
        // Two fallbacks: a missing key is read as "clBlack", while a text that is no colour keeps
        // the structure's default.
        o.backcolour =
            ColourFromText(ini.readString(s, QStringLiteral("Backcolour"), QStringLiteral("clBlack")))
                .value_or(o.backcolour);
        o.invert = ini.readBool(s, QStringLiteral("Invert"), o.invert);
    }
    {
        const QString& s = TimersSection;
        auto& o = a.timers;
        o.blend = ranges::blend.clamp(ini.readInteger(s, QStringLiteral("Blend"), o.blend));
        o.show = ranges::show.clamp(ini.readInteger(s, QStringLiteral("Show"), o.show));
        o.fly = ranges::fly.clamp(ini.readInteger(s, QStringLiteral("Fly"), o.fly));
        o.sleep = ranges::sleep.clamp(ini.readInteger(s, QStringLiteral("Sleep"), o.sleep));
        o.waitBooth = ranges::waitBooth.clamp(ini.readInteger(s, QStringLiteral("Wait booth"), o.waitBooth));
        o.showBooth = ranges::showBooth.clamp(ini.readInteger(s, QStringLiteral("Show booth"), o.showBooth));
        o.video = ranges::interlude.clamp(ini.readInteger(s, QStringLiteral("Video"), o.video));
        o.picture = ranges::picture.clamp(ini.readInteger(s, QStringLiteral("Picture"), o.picture));
        o.webcam = ranges::webcam.clamp(ini.readInteger(s, QStringLiteral("Webcam"), o.webcam));
    }
    {
        const QString& s = MosaicSection;
        auto& o = a.mosaic;
        o.engine = ranges::engine.clamp(ini.readInteger(s, QStringLiteral("Engine"), o.engine));
        o.size = ranges::cellSize.clamp(ini.readInteger(s, QStringLiteral("Size"), o.size));
        o.amount = ranges::amount.clamp(ini.readInteger(s, QStringLiteral("Amount"), o.amount));
        o.quality = ranges::quality.clamp(ini.readInteger(s, QStringLiteral("Quality"), o.quality));
        o.distance = ranges::distance.clamp(ini.readInteger(s, QStringLiteral("Distance"), o.distance));
        o.grayscale = ini.readBool(s, QStringLiteral("Grayscale"), o.grayscale);
        o.mask = ranges::mask.clamp(ini.readInteger(s, QStringLiteral("Mask"), o.mask));
        o.shape = ranges::shape.clamp(ini.readInteger(s, QStringLiteral("Shape"), o.shape));
        // [Timers] has a "Blend" key too, with another range; only the section keeps the two
        // apart.
        o.blend = ranges::mosaicBlend.clamp(ini.readInteger(s, QStringLiteral("Blend"), o.blend));
        o.colorize = ranges::colorize.clamp(ini.readInteger(s, QStringLiteral("Colorize"), o.colorize));
        o.correctBoothColour = ini.readBool(s, QStringLiteral("Correct booth colour"), o.correctBoothColour);
        o.correctLibraryColour =
            ini.readBool(s, QStringLiteral("Correct library colour"), o.correctLibraryColour);
        o.startsize = ranges::startSize.clamp(ini.readInteger(s, QStringLiteral("Startsize"), o.startsize));
        o.manyfold = ranges::manyfold.clamp(ini.readInteger(s, QStringLiteral("Manyfold"), o.manyfold));
        o.transparency =
            ranges::transparency.clamp(ini.readInteger(s, QStringLiteral("Transparency"), o.transparency));
        o.clearMosaic = ini.readBool(s, QStringLiteral("Clear mosaic"), o.clearMosaic);
    }
    {
        const QString& s = ScenarioSection;
        auto& o = a.scenario;
        // Pointers let one loop fill six separate fields. Index 0 is "Box1", and the order has to
        // match the array in WriteAppSettings, or the boxes would change places when saved and
        // read again.
        std::array<int*, 6> boxes{&o.box1, &o.box2, &o.box3, &o.box4, &o.box5, &o.box6};
        // A missing box is read as 0 and not as the structure's default. It then passes through
        // that box's own range, which may move it.
        for (int i = 0; i < 6; ++i)
            *boxes[i] =
                ranges::sceneBoxes[i].clamp(ini.readInteger(s, QStringLiteral("Box%1").arg(i + 1), 0));
        o.sources = ini.readString(s, QStringLiteral("Sources"), o.sources);
        o.commercials = ini.readString(s, QStringLiteral("Commercials"), o.commercials);
    }
    a.camera.extraSources =
        ini.readString(CameraSection, QStringLiteral("Extra sources"), a.camera.extraSources);
    // Besides reading, this can make a new event code, so the result may hold a value that is not
    // in the file yet.
    a.guests = readGuests(ini, problems);
    return a;
}

// Puts the settings into the given IniFile and removes no keys, so entries it does not name are
// left alone. Apart from the fades, numbers go out unclamped; their limits are applied when they
// are read again.
void WriteAppSettings(const AppSettings& a, IniFile& ini) {
    {
        const QString& s = SettingsSection;
        const auto& o = a.settings;
        ini.writeBool(s, QStringLiteral("CopyBoothPicture"), o.copyBoothPicture);
        ini.writeString(s, QStringLiteral("Booth picture path"), o.boothPicturePath);
        ini.writeString(s, QStringLiteral("Picture path"), o.picturePath);
        ini.writeString(s, QStringLiteral("Video path"), o.videoPath);
        ini.writeString(s, QStringLiteral("Source path"), o.sourcePath);
        ini.writeString(s, QStringLiteral("Copy path"), o.copyPath);
        ini.writeString(s, QStringLiteral("Recording path"), o.recordingPath);
        ini.writeBool(s, QStringLiteral("Mute"), o.mute);
        ini.writeString(s, QStringLiteral("Language"), o.language);
        ini.writeInteger(s, QStringLiteral("Codec"), o.codec);
        ini.writeString(s, QStringLiteral("Recording"), o.recording);
        // Written in real form because this rate may have a fraction, and it is read back as a
        // real number.
        ini.writeReal(s, QStringLiteral("Framerate"), o.framerate);
        ini.writeInteger(s, QStringLiteral("Skin"), o.skin);
        ini.writeBool(s, QStringLiteral("Sourceview"), o.sourceview);
    }
    {
        const QString& s = ColoursSection;
        const auto& o = a.colours;
        ini.writeInteger(s, QStringLiteral("Brightness"), o.brightness);
        ini.writeInteger(s, QStringLiteral("Contrast"), o.contrast);
        ini.writeInteger(s, QStringLiteral("Saturation"), o.saturation);
        ini.writeInteger(s, QStringLiteral("Red"), o.red);
        ini.writeInteger(s, QStringLiteral("Green"), o.green);
        ini.writeInteger(s, QStringLiteral("Blue"), o.blue);
    }
    {
        const QString& s = TransitionSection;
        const auto& o = a.transition;
        ini.writeInteger(s, QStringLiteral("Picture in"), o.pictureIn);
        ini.writeInteger(s, QStringLiteral("Picture out"), o.pictureOut);
        ini.writeInteger(s, QStringLiteral("Video in"), o.videoIn);
        ini.writeInteger(s, QStringLiteral("Video out"), o.videoOut);
        // The controls hold seconds and the file tenths, so the fades go through writeFade; 4.5 is
        // stored as 45.
        writeFade(ini, QStringLiteral("Video fade in"), o.videoFadeIn);
        writeFade(ini, QStringLiteral("Video fade out"), o.videoFadeOut);
        writeFade(ini, QStringLiteral("Picture fade in"), o.pictureFadeIn);
        writeFade(ini, QStringLiteral("Picture fade out"), o.pictureFadeOut);
    }
    {
        // Whole-number keys below go out in real form; it has no decimal part, so they read back.
        const QString& s = CinemaSection;
        const auto& o = a.cinema;
        ini.writeReal(s, QStringLiteral("Movie length"), o.movieLength);
        ini.writeInteger(s, QStringLiteral("Movement"), o.movement);
        ini.writeReal(s, QStringLiteral("Frequency"), o.frequency);
        ini.writeReal(s, QStringLiteral("Framerate"), o.framerate);
        ini.writeBool(s, QStringLiteral("Activate cinema"), o.activateCinema);
        ini.writeBool(s, QStringLiteral("Smooth motion"), o.smoothMotion);
    }
    {
        const QString& s = OthersSection;
        // Stored as a colour name where the table has one, otherwise as "$" and hex digits.
        ini.writeString(s, QStringLiteral("Backcolour"), ColourToText(a.others.backcolour));
        ini.writeBool(s, QStringLiteral("Invert"), a.others.invert);
    }
    {
        const QString& s = TimersSection;
        const auto& o = a.timers;
        ini.writeInteger(s, QStringLiteral("Blend"), o.blend);
        ini.writeInteger(s, QStringLiteral("Show"), o.show);
        ini.writeInteger(s, QStringLiteral("Fly"), o.fly);
        ini.writeInteger(s, QStringLiteral("Sleep"), o.sleep);
        ini.writeInteger(s, QStringLiteral("Wait booth"), o.waitBooth);
        ini.writeInteger(s, QStringLiteral("Show booth"), o.showBooth);
        ini.writeInteger(s, QStringLiteral("Video"), o.video);
        ini.writeInteger(s, QStringLiteral("Picture"), o.picture);
        ini.writeReal(s, QStringLiteral("Webcam"), o.webcam);
    }
    {
        const QString& s = MosaicSection;
        const auto& o = a.mosaic;
        ini.writeInteger(s, QStringLiteral("Engine"), o.engine);
        ini.writeReal(s, QStringLiteral("Size"), o.size);
        ini.writeReal(s, QStringLiteral("Amount"), o.amount);
        ini.writeInteger(s, QStringLiteral("Quality"), o.quality);
        ini.writeInteger(s, QStringLiteral("Distance"), o.distance);
        ini.writeBool(s, QStringLiteral("Grayscale"), o.grayscale);
        ini.writeInteger(s, QStringLiteral("Mask"), o.mask);
        ini.writeInteger(s, QStringLiteral("Shape"), o.shape);
        ini.writeInteger(s, QStringLiteral("Blend"), o.blend);
        ini.writeInteger(s, QStringLiteral("Colorize"), o.colorize);
        ini.writeBool(s, QStringLiteral("Correct booth colour"), o.correctBoothColour);
        ini.writeBool(s, QStringLiteral("Correct library colour"), o.correctLibraryColour);
        ini.writeInteger(s, QStringLiteral("Startsize"), o.startsize);
        ini.writeInteger(s, QStringLiteral("Manyfold"), o.manyfold);
        ini.writeInteger(s, QStringLiteral("Transparency"), o.transparency);
        ini.writeBool(s, QStringLiteral("Clear mosaic"), o.clearMosaic);
    }
    {
        const QString& s = ScenarioSection;
        const auto& o = a.scenario;
        // Same order as the pointers in ReadAppSettings; the keys count from 1 while the index
        // counts from 0.
        const std::array<int, 6> boxes{o.box1, o.box2, o.box3, o.box4, o.box5, o.box6};
        for (int i = 0; i < 6; ++i)
            ini.writeInteger(s, QStringLiteral("Box%1").arg(i + 1), boxes[i]);
        ini.writeString(s, QStringLiteral("Sources"), o.sources);
        ini.writeString(s, QStringLiteral("Commercials"), o.commercials);
    }
    // Only set by hand in the file, so a file that never had it is not given an empty one.
    const QString extra = QStringLiteral("Extra sources");
    // The second condition matters when the value has been emptied: a key already in the file has
    // to be overwritten, or the old text would come back at the next read.
    if (!a.camera.extraSources.isEmpty() || ini.hasKey(CameraSection, extra))
        ini.writeString(CameraSection, extra, a.camera.extraSources);
    {
        const QString& s = GuestsSection;
        const auto& o = a.guests;
        // The reader accepts only the numbers 0 and 1 for the flags of this section, so what
        // writeBool stores has to read back as one of them.
        ini.writeBool(s, QStringLiteral("Enabled"), o.enabled);
        ini.writeInteger(s, QStringLiteral("Port"), o.port);
        // This is how a code made while reading lasts: once it is stored, the next read finds a
        // real code and keeps it.
        ini.writeString(s, QStringLiteral("Code"), o.code);
        ini.writeBool(s, QStringLiteral("Moderate"), o.moderate);
        ini.writeInteger(s, QStringLiteral("Max size MB"), o.maxSizeMb);
        ini.writeBool(s, QStringLiteral("Show QR"), o.showQr);
        ini.writeInteger(s, QStringLiteral("QR corner"), o.qrCorner);
        ini.writeBool(s, QStringLiteral("Keep up"), o.keepUp);
        ini.writeInteger(s, QStringLiteral("Keep up floor"), o.keepUpFloor);
    }
}

// Writes one character per item: 0 for unchecked, 1 for checked, 2 for the current item. Checks
// on, off, on with current index 1 give "121".
QString StoreSourceSelection(const QList<bool>& checked, int currentIndex) {
    QString s;
    s.reserve(checked.size());
    for (bool c : checked)
        s += c ? u'1' : u'0';
    // The 2 replaces the item's own mark, so whether the current item was checked is lost;
    // RestoreSelection treats it as checked. An index outside the list, such as -1, marks nothing.
    if (currentIndex >= 0 && currentIndex < s.size()) s[currentIndex] = u'2';
    return s;
}

// The index of -1 keeps the 2 out of the string, which RestoreSelection relies on: it takes only a
// 1 as checked for commercials.
QString StoreCommercialSelection(const QList<bool>& checked) {
    return StoreSourceSelection(checked, -1);
}

// Fits stored strings to lists that may have grown or shrunk since. The check lists get exactly as
// many entries as there are items: "0120" with three sources gives off, on, on and current index
// 2, and with five sources the last two are off.
RestoredSelection RestoreSelection(const QString& sources, const QString& commercials, int sourceCount,
                                   int commercialCount) {
    RestoredSelection r;
    // Characters beyond the list have no item: they neither check nor make a current item.
    sourceCount = std::max(sourceCount, 0);
    // A negative count is treated as an empty list, so the loops below do not run.
    commercialCount = std::max(commercialCount, 0);
    for (int i = 0; i < sourceCount; ++i) {
        // Items past the end of the string count as unchecked.
        const QChar c = i < sources.size() ? sources[i] : u'0';
        // Any character but 0 checks a source, which includes the 2 of the current one.
        r.sourceChecks.append(c != u'0');
        // The first 2 wins; a negative index means that none has been found yet.
        if (c == u'2' && r.currentSourceIndex < 0) r.currentSourceIndex = i;
    }
    for (int i = 0; i < commercialCount; ++i) {
        // Stricter than for sources: only a 1 counts, and a missing character is off.
        const bool on = i < commercials.size() && commercials[i] == u'1';
        r.commercialChecks.append(on);
        // The string has no mark for a current commercial, so the first checked one is taken:
        // "0011" with four items gives index 2. With none checked, the index keeps its starting
        // value.
        if (on && r.currentCommercialIndex < 0) r.currentCommercialIndex = i;
    }
    return r;
}

} // namespace velmora
