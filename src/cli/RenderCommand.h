#pragma once
// velmora-cli render: a mosaic picture from a source picture and a library folder, with the
// settings file's keys and defaults, without a window.

#include <QStringList>

namespace velmora {

// Returns the process exit code: 0 done (or --help), 1 the mosaic could not be made, 2 bad arguments.
int RunRenderCommand(const QStringList& args);

} // namespace velmora
