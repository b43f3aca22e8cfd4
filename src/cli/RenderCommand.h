#pragma once
// velmora-cli render: a mosaic picture from a source picture and a library folder, with the
// settings file's keys and defaults, without a window.

#include <QStringList>

namespace velmora {

// Returns the process exit code: 0 done, 1 the mosaic could not be made, 2 bad arguments.
int RunRenderCommand(const QStringList& args);

inline constexpr const char* RenderArguments =
    "--source PIC --library DIR --out FILE [--index FILE] [--settings INI] [--set Section.Key=Value ...] "
    "[--seed N] [--print-width PIXELS] [--cells-csv FILE]";

} // namespace velmora
