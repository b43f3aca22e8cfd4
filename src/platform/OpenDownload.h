#pragma once
// Opens a verified update the way the desktop opens a file the user double-clicks; a program (an
// ELF binary or a script with "#!") is started instead, with the signed run parameters as its
// arguments. A program starts from the descriptor its bytes were checked through, never from a
// path someone could have replaced since; nothing goes through a shell.

#include "platform/UpdateInfo.h"

#include <QString>
#include <QStringList>

namespace velmora {

// The run parameters split as a command line splits them, quotes respected.
QStringList RunArguments(const QString& runParameters);

// Starts the program fd holds, detached from this process, argv[0] being name. False + why when
// it could not be started.
bool StartFromDescriptor(int fd, const QString& name, const QStringList& arguments, QString* why = nullptr);

bool OpenVerifiedUpdate(const VerifiedUpdate& update);

} // namespace velmora
