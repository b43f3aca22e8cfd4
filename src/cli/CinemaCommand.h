#pragma once
// velmora-cli cinema: frames of one cinema animation of a mosaic, for a person to look at.

#include <QStringList>

namespace velmora {

// Returns the process exit code: 0 done, 1 the mosaic or a picture could not be made, 2 bad arguments.
int RunCinemaCommand(const QStringList& args);

inline constexpr const char* CinemaArguments =
    "--source PIC --library DIR --item D --out DIR [--frames N] [--masks DIR] [--set Section.Key=Value ...] "
    "[--seed N]";

} // namespace velmora
