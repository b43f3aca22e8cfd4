#pragma once
// velmora-cli cinema: frames of one cinema animation of a mosaic, for a person to look at.

#include <QStringList>

namespace velmora {

// Returns the process exit code: 0 done, 1 the mosaic or a picture could not be made, 2 bad arguments.
int RunCinemaCommand(const QStringList& args);

} // namespace velmora
