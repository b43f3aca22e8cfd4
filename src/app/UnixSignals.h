#pragma once

class QWidget;

namespace velmora {

// Call first thing in main: from then on SIGTERM and SIGINT are held until a window takes them.
void CatchTerminationSignals();
// SIGTERM and SIGINT (also one that arrived during start-up) close the window the normal way, so
// the settings are saved.
void CloseOnTerminationSignals(QWidget* window);

} // namespace velmora
