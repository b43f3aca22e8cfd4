#pragma once
// Text from outside (file, folder, device, project and language names) is shown as it is. Left to
// guess, Qt takes anything that looks like markup for rich text, and a guessed <img src=...> opens
// that file from the working folder, a FIFO for ever. None of our own texts is rich, so every label
// the program makes, and every label of a dialog Qt makes for it, is plain.

#include "platform/OneLine.h" // OneLine, for the callers of this header

#include <QString>

class QLabel;
class QWidget;

namespace velmora {

QLabel* Plain(QLabel* label);
// The labels Qt makes inside a dialog (input, progress, message box), as they are now.
void MakeLabelsPlain(QWidget* dialog);
// A tooltip has no format of its own: the text escaped inside a paragraph, so nothing is guessed.
QString PlainToolTip(const QString& text);

} // namespace velmora
