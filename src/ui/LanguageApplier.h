#pragma once

#include <QStringList>

class QWidget;

namespace velmora {

class InterfaceTexts;

// Sets the caption of every named control under root (menu items, tab pages, group boxes, buttons,
// labels, the window title) from the numbered texts; controls that do not exist are skipped. Then
// the controls that no numbered text names take the language's own captions, keyed by name; one
// the language leaves out shows its design caption. Empty texts (no language read) leave the
// numbered captions alone, so the design captions stay.
void ApplyCaptions(QWidget* root, const InterfaceTexts& texts);

// The controls that numbered texts caption; a language's own captions never override them.
QStringList NumberedCaptionNames();

// Rebuilds the item lists of the engine, mask, flight and movement boxes (keeping their item) and
// of the six scenario boxes (back to the first item). Each box's change signal fires once.
void RefillLists(QWidget* root, const InterfaceTexts& texts);

} // namespace velmora
