#pragma once

class QWidget;

namespace velmora {

// SIGTERM and SIGINT close the window the normal way, so the settings are saved.
void CloseOnTerminationSignals(QWidget* window);

} // namespace velmora
