#pragma once
// velmora-cli update: the window's update check without a window, for administrators and tests.
// It never runs what it downloads.

#include <QStringList>

namespace velmora {

// Returns the process exit code: 0 done (offered or not), 1 the check or download was refused or
// failed, 2 bad arguments.
int RunUpdateCommand(const QStringList& args);

} // namespace velmora
