#pragma once
// velmora-cli transitions: review pictures of every transition effect, for a person to look at.

#include <QStringList>

namespace velmora {

// Returns the process exit code: 0 done, 1 a picture could not be read or written, 2 bad arguments.
int RunTransitionsCommand(const QStringList& args);

} // namespace velmora
