#pragma once
// Text from outside kept on one line, for log entries and status panels of every layer.

#include <QString>

namespace velmora {

// For one line that must stay one line (a log entry, a status panel): control characters, line and
// paragraph separators and direction overrides written as escapes (\n, \x1b, \u202e), so a name
// can neither start a line of its own nor turn the rest of the line around.
QString OneLine(const QString& text);

} // namespace velmora
