#include "app/CommandLine.h"

#include "platform/VersionText.h"

#include <QCommandLineParser>

namespace velmora {

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora: a live photo mosaic for events"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Use DIR as the data folder."), QStringLiteral("DIR"));
    const QCommandLineOption initiate(QStringLiteral("initiate"),
                                      QStringLiteral("Build the mosaic after start-up."));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Start the dynamics after start-up."));
    const QCommandLineOption detach(QStringLiteral("detach"), QStringLiteral("Detach the viewer."));
    const QCommandLineOption fullscreen(QStringLiteral("fullscreen"),
                                        QStringLiteral("Show the viewer full screen on the event screen."));
    parser.addOptions({dataDir, initiate, start, detach, fullscreen});

    CommandLine cl;
    if (!parser.parse(arguments)) {
        cl.error = parser.errorText();
        return cl;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        cl.output = parser.helpText();
        return cl;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        cl.output = QStringLiteral("Velmora %1\n").arg(VersionText());
        return cl;
    }
    if (!parser.positionalArguments().isEmpty()) {
        cl.error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return cl;
    }
    cl.dataDir = parser.value(dataDir);
    cl.initiate = parser.isSet(initiate);
    cl.start = parser.isSet(start);
    cl.detach = parser.isSet(detach);
    cl.fullscreen = parser.isSet(fullscreen);
    return cl;
}

} // namespace velmora
