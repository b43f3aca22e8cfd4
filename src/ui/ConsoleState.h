#pragma once
// What the console offers follows from the show's state alone: every path that changes the state
// (start, stop, reset, a build, a language change) ends in the same captions and enabled controls.

class QString;
class QWidget;

namespace velmora {

class InterfaceTexts;

struct ConsoleState {
    bool running = false;      // the live show runs
    bool building = false;     // a mosaic is being built
    bool startOffered = false; // a build has ended since the source picture last changed
    bool mosaicBuilt = false;  // some build has ended: Reset and the cinema test have a mosaic
};

// Captions and enabled states of the buttons, the geometry controls and "Reset dynamics" under root.
void ApplyConsoleState(QWidget* root, const ConsoleState& state, const InterfaceTexts& texts);

// The mode panel's words for a running or a stopped show.
QString ModeText(bool running, const InterfaceTexts& texts);

} // namespace velmora
