// velmora-cli: headless commands. Each sub-command is one row of the table below.

#include "cli/CinemaCommand.h"
#include "cli/DemoData.h"
#include "cli/GreyCommand.h"
#include "cli/RenderCommand.h"
#include "cli/TransitionsCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

constexpr int BadUsage = 2;

int runDemo(const QStringList& args) {
    if (args.size() != 1) {
        err() << "velmora-cli demo: expected one folder, got " << args.size() << " arguments\n";
        return BadUsage;
    }
    const QString dir = QDir::cleanPath(QDir(args.first()).absolutePath());
    const bool complete = QFileInfo::exists(velmora::DemoSettingsFile(dir));
    QString error, note;
    if (!velmora::MakeDemoData(dir, {}, &error, &note)) {
        err() << "velmora-cli demo: " << error << "\n";
        return 1;
    }
    if (!note.isEmpty()) err() << "velmora-cli demo: " << note << "\n";
    out() << (complete ? "Demo data already complete in " : "Demo data written to ") << dir << "\n";
    return 0;
}

struct Command {
    const char* name;
    const char* arguments;
    int (*run)(const QStringList& args);
};

const Command Commands[] = {
    {"demo", "DIR", runDemo},
    {"render", velmora::RenderArguments, velmora::RunRenderCommand},
    {"transitions", velmora::TransitionsArguments, velmora::RunTransitionsCommand},
    {"cinema", velmora::CinemaArguments, velmora::RunCinemaCommand},
    {"grey", velmora::GreyArguments, velmora::RunGreyCommand},
};

void printUsage(QTextStream& s) {
    s << "usage:";
    for (const Command& c : Commands)
        s << " velmora-cli " << c.name << ' ' << c.arguments << (&c == std::end(Commands) - 1 ? "" : " |");
    s << "\n";
}

} // namespace

int main(int argc, char** argv) {
    // Headless: no display is needed, but fonts for the commercial cards are.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(args.isEmpty() ? err() : out());
        return args.isEmpty() ? BadUsage : 0;
    }
    const QString name = args.takeFirst();
    for (const Command& c : Commands)
        if (name == QLatin1String(c.name)) return c.run(args);
    err() << "velmora-cli: unknown command \"" << name << "\"\n";
    printUsage(err());
    return BadUsage;
}
