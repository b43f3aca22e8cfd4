#pragma once
// Every operator setting kept in the settings file: one struct per section, one field per key.
// Reading clamps each value to its control's range, so the window can apply the struct as it is.

#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace velmora {

class IniFile;
class InterfaceTexts;

struct IntRange {
    int min;
    int max;
    constexpr int clamp(int v) const { return v < min ? min : (v > max ? max : v); }
};
struct RealRange {
    double min;
    double max;
    constexpr double clamp(double v) const { return v < min ? min : (v > max ? max : v); }
};

// Control ranges. Item-index ranges follow the lists' fixed lengths.
namespace ranges {
inline constexpr RealRange recordingRate{10, 50};
inline constexpr IntRange skin{0, 255};
inline constexpr IntRange brightness{-50, 50};
inline constexpr IntRange contrast{-50, 50};
inline constexpr IntRange colourShift{-100, 100}; // saturation, red, green, blue
inline constexpr IntRange transition{0, 241};
inline constexpr RealRange fade{0, 60}; // seconds
inline constexpr RealRange movieLength{6, 15};
inline constexpr IntRange frequency{1, 60};
inline constexpr IntRange cinemaRate{10, 50};
inline constexpr IntRange movement{0, 63};
inline constexpr IntRange blend{0, 50};
inline constexpr IntRange show{0, 120};
inline constexpr IntRange fly{1, 120};
inline constexpr IntRange sleep{0, 120};
inline constexpr IntRange waitBooth{0, 360};
inline constexpr IntRange showBooth{0, 120};
inline constexpr IntRange interlude{60, 14410};
inline constexpr IntRange picture{0, 360};
inline constexpr IntRange webcam{10, 300};
inline constexpr IntRange engine{0, 3};
inline constexpr IntRange cellSize{24, 96};
inline constexpr IntRange amount{16, 96};
inline constexpr IntRange quality{0, 100};
inline constexpr IntRange distance{0, 15};
inline constexpr IntRange mask{0, 8};
inline constexpr IntRange shape{56, 178};
inline constexpr IntRange mosaicBlend{0, 80};
inline constexpr IntRange colorize{0, 80};
inline constexpr IntRange startSize{20, 100};
inline constexpr IntRange manyfold{0, 5};
inline constexpr IntRange transparency{0, 2};
inline constexpr IntRange guestPort{1024, 65535};
inline constexpr IntRange guestMaxSizeMb{1, 200};
inline constexpr IntRange qrCorner{0, 3};       // top left, top right, bottom left, bottom right
inline constexpr IntRange keepUpFloor{10, 100}; // percent of the set phase times
inline constexpr std::array<IntRange, 6> sceneBoxes{{{0, 1}, {0, 1}, {0, 3}, {0, 1}, {0, 1}, {0, 2}}};
} // namespace ranges

struct AppSettings {
    struct Settings {
        // The six working locations; they fill FolderSet.
        QString sourcePath;
        QString picturePath; // library
        QString boothPicturePath;
        QString videoPath; // commercials
        QString copyPath;
        QString recordingPath;
        bool copyBoothPicture = false;
        bool mute = true;
        QString language = QStringLiteral("English");
        int codec = 99; // resolved against the codec list by the recorder
        QString recording = QStringLiteral("Recording.avi");
        double framerate = 24;
        int skin = 4;
        bool sourceview = true;
        bool operator==(const Settings&) const = default;
    } settings;

    struct Colours {
        int brightness = 0;
        int contrast = 0;
        int saturation = 0;
        int red = 0;
        int green = 0;
        int blue = 0;
        bool operator==(const Colours&) const = default;
    } colours;

    struct Transition {
        int pictureIn = 139;
        int pictureOut = 140;
        int videoIn = 187;
        int videoOut = 189;
        // Seconds, as the controls hold them; the file keeps tenths.
        double videoFadeIn = 4.5;
        double videoFadeOut = 4.5;
        double pictureFadeIn = 4.5;
        double pictureFadeOut = 4.5;
        bool operator==(const Transition&) const = default;
    } transition;

    struct Cinema {
        double movieLength = 8;
        int frequency = 6;
        int framerate = 15;
        int movement = 0;
        bool activateCinema = false;
        bool smoothMotion = true; // blends and flights at the display's refresh, not at framerate
        bool operator==(const Cinema&) const = default;
    } cinema;

    struct Others {
        QColor backcolour = QColor(0, 0, 0);
        bool invert = false;
        bool operator==(const Others&) const = default;
    } others;

    struct Timers { // half-seconds, except webcam in seconds
        int blend = 8;
        int show = 10;
        int fly = 10;
        int sleep = 10;
        int waitBooth = 20;
        int showBooth = 10;
        int video = 1200;
        int picture = 10;
        int webcam = 60;
        bool operator==(const Timers&) const = default;
    } timers;

    struct Mosaic {
        int engine = 0;
        int size = 48;
        int amount = 40;
        int quality = 90;
        int distance = 6;
        bool grayscale = false;
        int mask = 0;
        int shape = 75;
        int blend = 15;
        int colorize = 15;
        bool correctBoothColour = false;
        bool correctLibraryColour = false;
        int startsize = 100;
        int manyfold = 0;
        int transparency = 0;
        bool clearMosaic = false;
        bool operator==(const Mosaic&) const = default;
    } mosaic;

    struct Scenario {
        int box1 = 0;
        int box2 = 0;
        int box3 = 0;
        int box4 = 0;
        int box5 = 0;
        int box6 = 0;
        QString sources = QStringLiteral("1");
        QString commercials = QStringLiteral("1");
        bool operator==(const Scenario&) const = default;
    } scenario;

    struct Camera {
        QString extraSources; // FFmpeg inputs beside the V4L2 devices, separated by ";"
        bool operator==(const Camera&) const = default;
    } camera;

    struct Guests {
        bool enabled = false;
        int port = 8090;
        QString code; // the event code in the guests' address; made when first enabled
        bool moderate = true;
        int maxSizeMb = 30;
        bool showQr = false;
        int qrCorner = 3;
        bool keepUp = true;
        int keepUpFloor = 40;
        bool operator==(const Guests&) const = default;
    } guests;

    bool operator==(const AppSettings&) const = default;
};

// A value of the file that could not be used; the default (or a new event code) took its place.
struct SettingProblem {
    QString section;
    QString key;
    QString value; // as the file holds it
    QString used;
};
// The event log's line for it, in the operator's language.
QString SettingProblemText(const SettingProblem& problem, const InterfaceTexts& texts);

// Event codes: 8 characters, none that reads like another (no 0/O, 1/I/L).
inline constexpr int EventCodeLength = 8;
inline constexpr const char* EventCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
QString NewEventCode();
bool IsEventCode(const QString& code);

// Absent keys and values that do not parse give the defaults above; the six paths default to
// those of `current`. An unreadable "Backcolour" reads as black. In [Guests] a value that does not
// parse or lies outside its range gives the default and a problem; enabled guests without a
// usable event code get a new one.
AppSettings ReadAppSettings(const IniFile& ini, const AppSettings& current,
                            QList<SettingProblem>* problems = nullptr);
// Updates the keys in place (new keys in the stored order); other keys and sections stay.
void WriteAppSettings(const AppSettings& settings, IniFile& ini);

QString ColourToText(const QColor& colour);
std::optional<QColor> ColourFromText(const QString& text);

// Selection strings: one character per list item. Sources: '1' checked, '0' not, '2' the current
// picture. Commercials: '1' checked, anything else not.
QString StoreSourceSelection(const QList<bool>& checked, int currentIndex);
QString StoreCommercialSelection(const QList<bool>& checked);

struct RestoredSelection {
    QList<bool> sourceChecks;     // one per source item
    int currentSourceIndex = -1;  // -1: no current picture
    QList<bool> commercialChecks; // one per commercial item
    int currentCommercialIndex = -1;
    // Only an index above 0 is selected in the commercial list; index 0 stays unselected.
    bool selectCommercial() const { return currentCommercialIndex > 0; }
};

RestoredSelection RestoreSelection(const QString& sources, const QString& commercials, int sourceCount,
                                   int commercialCount);

} // namespace velmora
