#pragma once
// Pieces the headless commands share: their command-line parsing, the progress bar, settings
// given on the command line, and the captions of the review pictures a person looks at.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;

namespace velmora {

// Exit codes of every command.
inline constexpr int ExitDone = 0, ExitFailed = 1, ExitUsage = 2;

// One command's options on Qt's parser. --help, unknown options, missing values and missing
// required options are answered alike by every command.
class CommandArguments {
public:
    CommandArguments(const QString& command, const QString& description);
    void add(const QCommandLineOption& option, bool required = false);
    void addPositional(const QString& name, const QString& description);

    // ExitDone after --help (printed), ExitUsage after a bad command line (its line printed),
    // -1 when the command should go on.
    int parse(const QStringList& args);
    QString helpText() const;

    QString value(const QString& name) const { return parser_.value(name); }
    QStringList values(const QString& name) const { return parser_.values(name); }
    bool isSet(const QString& name) const { return parser_.isSet(name); }
    QStringList positional() const { return parser_.positionalArguments(); }

    // One line "velmora-cli COMMAND: why" on stderr; returns code.
    int fail(int code, const QString& why) const;
    int usage(const QString& why) const; // the same, pointing at --help, ExitUsage

    // The required --source PIC and --library DIR of the commands that build a mosaic.
    void addMosaicInputs();

private:
    QString command_;
    QCommandLineParser parser_;
    QStringList required_;
    QStringList positionalNames_;
};

// A bar on stderr while long work runs; nothing when stderr is not a terminal.
class Progress {
public:
    Progress();
    ~Progress() { finish(); }
    void stage(const QString& name);
    void show(int value, int maximum);
    void finish(); // clears the bar so the next line starts clean

private:
    bool tty_;
    bool drawn_ = false;
    int shownPercent_ = -1;
    QString name_;
};

class IniFile;
struct AppSettings;
struct MosaicSettings;

// The --settings file: ExitUsage when there is no such file, ExitFailed when it cannot be read, is
// too large or holds no setting (running on the defaults instead would pass for a result). Else -1.
int LoadSettingsFile(const QString& path, IniFile* ini, QString* why);

// "Section.Key=Value": the key may hold blanks and dots; the section ends at the first dot.
bool ApplySetting(const QString& set, IniFile& ini, QString* error);

// The mosaic settings a settings file gives, as the window would take them from its controls.
MosaicSettings MosaicSettingsOf(const AppSettings& settings, bool sourceHasAlpha);

// White text on a dark band along the top of box.
void DrawCaption(QPainter& p, const QRect& box, const QString& text, int pixelSize);

} // namespace velmora
