#pragma once
// Opens a verified update the way the desktop opens a file the user double-clicks; a program (an
// ELF binary or a script with "#!") is started instead, with the page's run parameters as its
// arguments. Nothing goes through a shell.

#include <QString>
#include <QStringList>

namespace velmora {

// The run parameters split as a command line splits them, quotes respected.
QStringList RunArguments(const QString& runParameters);

bool OpenDownloadedFile(const QString& path, const QString& runParameters);

} // namespace velmora
