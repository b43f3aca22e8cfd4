#pragma once
// velmora-cli grey: the grey analysis of a source picture against a library, so an operator can
// check before an event that the library covers the brightness the source needs.

#include <QStringList>

namespace velmora {

// Returns the process exit code: 0 done, 1 the analysis or a file failed, 2 bad arguments.
int RunGreyCommand(const QStringList& args);

} // namespace velmora
