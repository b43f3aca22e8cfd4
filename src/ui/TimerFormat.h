#pragma once

#include <QString>

namespace velmora {

// Duration text of the time labels: "4.0 sec", "12 sec", "1:30 min", "10 min".
QString TimerFormat(double seconds);

} // namespace velmora
