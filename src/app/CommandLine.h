#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

struct CommandLine {
    QString dataDir;
    bool initiate = false;
    bool start = false;
    bool detach = false;
    bool fullscreen = false;
    int recordSeconds = 0; // record this long once the show runs; 0: no recording
    bool convert = false;  // convert the recording to MP4 when it stops
    QString error;         // set when the arguments could not be understood: exit 2
    QString output;        // --help or --version: printed to stdout, exit 0
};

CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace velmora
