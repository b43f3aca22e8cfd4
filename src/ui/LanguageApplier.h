#pragma once

class QWidget;

namespace velmora {

class InterfaceTexts;

// Sets the caption of every named control under root (menu items, tab pages, group boxes, buttons,
// labels, the window title) from the texts; controls that do not exist are skipped. Empty texts
// (no language read) change nothing, so the design captions stay.
void ApplyCaptions(QWidget* root, const InterfaceTexts& texts);

// Rebuilds the item lists of the engine, mask, flight and movement boxes (keeping their item) and
// of the six scenario boxes (back to the first item). Each box's change signal fires once.
void RefillLists(QWidget* root, const InterfaceTexts& texts);

} // namespace velmora
