#pragma once
// Moves the stored settings into the window's controls and back, in the order the file is read.
// Assigning a value to a control runs its change handler, as an operator change would.

#include "config/AppSettings.h"

class QWidget;

namespace velmora {

struct AppFlags;
struct FolderSet;

void ApplySettingsToControls(QWidget* root, const AppSettings& s, FolderSet& folders, AppFlags& flags);
AppSettings CollectSettingsFromControls(const QWidget* root, const AppSettings& previous,
                                        const FolderSet& folders, const AppFlags& flags);

// Generic access to a named control's value: slider, spin box, combo index, check box, text field.
void SetControlValue(QWidget* root, const char* name, double value);
double ControlValue(const QWidget* root, const char* name, double fallback);
// The value of a control already found (a slider, spin box, combo box or check box).
double ControlValue(const QWidget* control, double fallback);

} // namespace velmora
