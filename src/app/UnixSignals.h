#pragma once

#include <functional>

class QObject;

namespace velmora {

// Call first thing in main: from then on SIGTERM and SIGINT are held until a handler takes them.
void CatchTerminationSignals();
// Runs handler on context's thread for SIGTERM and SIGINT, also for one that arrived before. It runs
// in any event loop, a message box's included, so a box open at start-up never keeps the program alive.
void OnTerminationSignal(QObject* context, std::function<void()> handler);

} // namespace velmora
