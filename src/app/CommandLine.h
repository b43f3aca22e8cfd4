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
    QString error;  // set when the arguments could not be understood: exit 2
    QString output; // --help or --version: printed to stdout, exit 0
};

CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace velmora
