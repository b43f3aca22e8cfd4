/*
 * Turns the argument list into a CommandLine value and neither prints nor exits; the caller does
 * that from output and error. The checks run in a fixed order, and the first that applies returns
 * at once: a parse error, help, version, a stray argument. Only after them are the options copied,
 * so an early return leaves these at their defaults.
 */
#include "app/CommandLine.h"

#include "platform/VersionText.h"

#include <QCommandLineParser>

namespace velmora {

// The list must start with the program name, as QCoreApplication::arguments() gives it, because
// the parser skips the first entry.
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
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Record the viewer for SECONDS once the dynamics run."),
                                    QStringLiteral("SECONDS"));
    const QCommandLineOption convert(QStringLiteral("convert"),
                                     QStringLiteral("Convert recordings to MP4 with ffmpeg when they stop."));
    parser.addOptions({dataDir, initiate, start, detach, fullscreen, record, convert});

    CommandLine cl;
    // parse() only reports a failure, whereas process() would show the message and end the program
    // itself.
    if (!parser.parse(arguments)) {
        cl.error = parser.errorText();
        return cl;
    }
    // Asking by the long name also finds -h, which is another name of the same option.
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
    cl.convert = parser.isSet(convert);
    // toInt gives 0 for text such as "abc" or "1.5" and clears ok, while "-5" converts and fails
    // the range test. The rejected number stays in recordSeconds, so error must be looked at
    // first.
    if (parser.isSet(record)) {
        bool ok = false;
        cl.recordSeconds = parser.value(record).toInt(&ok);
        if (!ok || cl.recordSeconds <= 0)
            cl.error = QStringLiteral("--record needs a whole number of seconds above 0, not \"%1\"")
                           .arg(parser.value(record));
    }
    return cl;
}

} // namespace velmora
