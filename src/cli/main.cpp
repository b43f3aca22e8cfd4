// velmora-cli: headless commands. Each sub-command is one row of the table below.

#include "cli/CinemaCommand.h"
#include "cli/CommandKit.h"
#include "cli/DemoData.h"
#include "cli/GreyCommand.h"
#include "cli/RenderCommand.h"
#include "cli/TransitionsCommand.h"
#include "cli/UpdateCheckCommand.h"
#include "platform/VersionText.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

using namespace velmora;

namespace {

// Built on first use and kept until exit. Text sent without Qt::endl stays in the buffer and is
// written at the latest when the stream is destroyed.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// The parsed folder is made absolute first, so the messages name the full path whatever the
// working directory is.
int runDemo(const QStringList& args) {
    CommandArguments cl(QStringLiteral("demo"),
                        QStringLiteral("Writes the demo library, sources, commercials and settings into DIR; "
                                       "an interrupted run is completed by the next."));
    cl.addPositional(QStringLiteral("DIR"), QStringLiteral("The demo's data folder (created if needed)."));
    if (const int code = cl.parse(args); code >= 0) return code;
    if (cl.positional().size() != 1)
        return cl.usage(QStringLiteral("expected one folder, got %1 arguments.").arg(cl.positional().size()));
    const QString dir = QDir::cleanPath(QDir(cl.positional().first()).absolutePath());
    // Has to be asked before MakeDemoData runs: the settings file stands for a finished data set,
    // and afterwards the answer could no longer tell old data from new.
    const bool complete = QFileInfo::exists(DemoSettingsFile(dir));
    QString error, note;
    if (!MakeDemoData(dir, {}, &error, &note)) return cl.fail(ExitFailed, error);
    // A note is not a failure: it goes to stderr and the exit code stays 0.
    if (!note.isEmpty()) err() << "velmora-cli demo: " << note << "\n";
    out() << (complete ? "Demo data already complete in " : "Demo data written to ") << dir << "\n";
    return ExitDone;
}

// One row of the command table. The function gets the arguments after the command's name, and what
// it returns becomes the process exit code.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);
};

// The help lists the rows in this order, and main runs the first row whose name matches, so names
// have to be unique.
const Command Commands[] = {
    {"demo", "write the demo data: library, sources, commercials, settings", runDemo},
    {"render", "make a mosaic picture, or a print of it, without a window", RunRenderCommand},
    {"transitions", "review pictures of every commercial transition effect", RunTransitionsCommand},
    {"cinema", "review frames of a cinema animation", RunCinemaCommand},
    {"grey", "check that a library covers the greys a source needs", RunGreyCommand},
    {"update", "check the maker's update page, optionally fetch and verify the update", RunUpdateCommand},
};

QString helpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // Replaces Qt's own usage line up to, but not including, its line break, so the rest of the
    // text still starts on a new line.
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: velmora-cli [options] COMMAND [command options]"));
    text += QStringLiteral("\nCommands:\n");
    // The width of -12 pads on the right: "demo" gets eight blanks. "transitions" has 11 letters,
    // so a name longer than 12 would push its summary out of the column.
    for (const Command& c : Commands)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.name), -12).arg(QLatin1String(c.summary));
    text += QStringLiteral("\n\"velmora-cli COMMAND --help\" lists the command's options.\n");
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // Headless: no display is needed, but fonts for the commercial cards are.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks the platform plugin while this object is built, so the variable above has to be set
    // before it.
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Velmora's headless commands: demo data, mosaics, review pictures, grey analysis, update check."));
    // Makes "-help" mean the same as "--help" instead of the separate letters h, e, l and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The command's own options follow its name; they are the command's to parse.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOptions({help, version});
    const auto usage = [](const QString& why) {
        err() << "velmora-cli: " << why << " See velmora-cli --help." << Qt::endl;
        return ExitUsage;
    };
    // parse() neither prints nor exits, unlike process(), so errors, help and version are answered
    // here with this program's own texts and codes.
    if (!parser.parse(app.arguments())) return usage(parser.errorText());
    if (parser.isSet(help)) {
        out() << helpText(parser);
        return ExitDone;
    }
    if (parser.isSet(version)) {
        out() << "Velmora " << VersionText() << Qt::endl;
        return ExitDone;
    }
    // Holds the command's name followed by its options, dashes included, because of the mode set
    // above. takeFirst() then leaves just what belongs to the command.
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) return usage(QStringLiteral("no command given."));
    const QString name = args.takeFirst();
    // The comparison is exact and minds case, so "Demo" is an unknown command.
    for (const Command& c : Commands)
        if (name == QLatin1String(c.name)) return c.run(args);
    return usage(QStringLiteral("unknown command \"%1\".").arg(name));
}
