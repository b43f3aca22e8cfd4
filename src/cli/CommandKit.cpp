/*
 * Gives the headless commands a common way to read options, report errors, show progress and apply
 * settings. A command adds its options first, then calls parse(), and goes on only when that
 * returns -1; any other result is its exit code. Messages and the progress bar go to stderr, which
 * leaves stdout to help and results. The settings helpers follow the same pattern of a return
 * value plus a text for the caller to print.
 */
#include "cli/CommandKit.h"

#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "config/ProjectFile.h"
#include "engine/Initiate.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace velmora {

CommandArguments::CommandArguments(const QString& command, const QString& description) : command_(command) {
    parser_.setApplicationDescription(description);
    // "-source" reads as "--source", not as the letters s, o, u, ...
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Added as an ordinary option, so that parse() can print the command's own help and return a
    // code instead of ending the process.
    parser_.addOption(
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")});
}

// The last name is the one remembered, so an option with the names "o" and "out" is reported as
// --out when it is missing.
void CommandArguments::add(const QCommandLineOption& option, bool required) {
    parser_.addOption(option);
    if (required) required_ << option.names().constLast();
}

// Declaring one positional argument also switches off the check in parse() that refuses unexpected
// ones.
void CommandArguments::addPositional(const QString& name, const QString& description) {
    parser_.addPositionalArgument(name, description);
    positionalNames_ << name;
}

QString CommandArguments::helpText() const {
    // Qt's first line names the program by its path; the command's own usage reads better.
    QString text = parser_.helpText();
    QString usage = QStringLiteral("Usage: velmora-cli %1 [options]").arg(command_);
    for (const QString& name : positionalNames_)
        usage += QLatin1Char(' ') + name;
    // Replaces everything before the first line break and keeps the option list below it.
    return text.replace(0, text.indexOf(QLatin1Char('\n')), usage);
}

int CommandArguments::parse(const QStringList& args) {
    // Qt's parser skips the program name.
    if (!parser_.parse(QStringList{QStringLiteral("velmora-cli")} + args)) return usage(parser_.errorText());
    // Tested before the required options, so --help works on its own. An unknown option beside it
    // is still an error, because parsing fails first.
    if (parser_.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << helpText();
        return ExitDone;
    }
    if (positionalNames_.isEmpty() && !parser_.positionalArguments().isEmpty())
        return usage(
            QStringLiteral("Unexpected argument '%1'.").arg(parser_.positionalArguments().constFirst()));
    for (const QString& name : required_)
        if (!parser_.isSet(name)) return usage(QStringLiteral("--%1 is required.").arg(name));
    // Lies outside the exit codes 0 to 2, so callers can test for code >= 0.
    return -1;
}

// Hands the code back so that a caller can report and return in one statement.
int CommandArguments::fail(int code, const QString& why) const {
    QTextStream(stderr) << "velmora-cli " << command_ << ": " << why << Qt::endl;
    return code;
}

int CommandArguments::usage(const QString& why) const {
    return fail(ExitUsage, QStringLiteral("%1 See velmora-cli %2 --help.").arg(why, command_));
}

Progress::Progress() : tty_(isatty(fileno(stderr)) != 0) {}

// Clearing the old bar also resets the percentage, so the new stage draws at once even if it
// starts at the value last shown.
void Progress::stage(const QString& name) {
    finish();
    name_ = name;
}

void Progress::show(int value, int maximum) {
    if (!tty_ || maximum <= 0) return;
    // 37 of 120 gives 30 percent, and so 9 of the 30 bar characters. The 64-bit product keeps
    // large counts from overflowing, and the clamp holds the bar within its width when value
    // exceeds maximum.
    const int percent = int(std::clamp<qint64>(qint64(100) * value / maximum, 0, 100));
    if (percent == shownPercent_) return; // a redraw per percent, not per picture
    shownPercent_ = percent;
    const int width = 30, filled = width * percent / 100;
    std::fprintf(stderr, "\r%-24s [%s%s] %3d%%", qPrintable(name_), QByteArray(filled, '#').constData(),
                 QByteArray(width - filled, ' ').constData(), percent);
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::finish() {
    // The bar has no line break, so it is overwritten with 80 blanks and the cursor returns to the
    // start of the line. Without a drawn bar nothing is printed, so repeated calls do no harm.
    if (drawn_) std::fprintf(stderr, "\r%80s\r", "");
    std::fflush(stderr);
    drawn_ = false;
    shownPercent_ = -1;
}

int LoadSettingsFile(const QString& path, IniFile* ini, QString* why) {
    if (!QFileInfo(path).isFile()) {
        *why = QStringLiteral("no settings file %1").arg(path);
        return ExitUsage;
    }
    QFile file(path);
    // Opened just to get the system's reason when reading is refused; IniFile::load then reads by
    // path.
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return ExitFailed;
    }
    file.close();
    QString refused;
    *ini = IniFile::load(path, &refused);
    // *ini has already been replaced at this point, so callers must not use it after a failure.
    if (!refused.isEmpty()) {
        *why = refused;
        return ExitFailed;
    }
    if (!HoldsSettings(*ini)) {
        *why = QStringLiteral("%1 holds no settings").arg(path);
        return ExitFailed;
    }
    return -1;
}

bool ApplySetting(const QString& set, IniFile& ini, QString* error) {
    const int eq = int(set.indexOf(QLatin1Char('=')));
    const int dot = int(set.indexOf(QLatin1Char('.')));
    // Section and key need at least one character each. "a.b=c" has its dot at 1 and its equals
    // sign at 3 and passes; "a.=c" fails, and so does "Size=1.5", whose dot comes after the equals
    // sign. The value may be empty or hold further equals signs.
    if (eq < 0 || dot < 1 || dot > eq - 2) {
        *error = QStringLiteral("--set needs Section.Key=Value, not \"%1\"").arg(set);
        return false;
    }
    ini.writeString(set.left(dot).trimmed(), set.mid(dot + 1, eq - dot - 1).trimmed(),
                    set.mid(eq + 1).trimmed());
    return true;
}

MosaicSettings MosaicSettingsOf(const AppSettings& settings, bool sourceHasAlpha) {
    const auto& m = settings.mosaic;
    MosaicSettings ms;
    // Filled by position, so the values must stay in the order of the structure's fields.
    ms.computation = {m.size, m.amount, m.shape, m.engine, m.quality, m.distance, 0};
    ms.composition.mix.original = m.blend;
    ms.composition.mix.colorize = m.colorize;
    // The setting takes effect only for a source with an alpha channel.
    ms.composition.mix.transparency = sourceHasAlpha ? m.transparency : 0;
    ms.composition.mix.background = settings.others.backcolour.rgb();
    ms.composition.forceGray = m.grayscale;
    ms.composition.correctBooth = m.correctBoothColour;
    ms.composition.correctLibrary = m.correctLibraryColour;
    ms.composition.startSize = m.startsize;
    return ms;
}

// Leaves its font and white pen set on the painter; a caller that draws more afterwards has to set
// its own. The size is in pixels, so the band of pixelSize + 8 fits whatever the picture's
// resolution.
void DrawCaption(QPainter& p, const QRect& box, const QString& text, int pixelSize) {
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    const QRect band(box.left(), box.top(), box.width(), pixelSize + 8);
    p.fillRect(band, QColor(0, 0, 0, 170));
    p.setPen(Qt::white);
    p.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void CommandArguments::addMosaicInputs() {
    add({QStringLiteral("source"), QStringLiteral("The source picture the mosaic shows."),
         QStringLiteral("PIC")},
        true);
    add({QStringLiteral("library"), QStringLiteral("The folder of *.jpg library pictures."),
         QStringLiteral("DIR")},
        true);
}

} // namespace velmora
