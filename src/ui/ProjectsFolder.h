#pragma once
// Before the open dialog shows the Projects folder, every project in it gets a name the dialog
// lists and Qt can open again: a name that is not UTF-8 takes its Latin-1 reading, as in the
// picture folders, and a hidden name (".party.mpr", made before leading dots were refused, or
// copied in) loses its leading dots.

#include <QString>
#include <QStringList>

namespace velmora {

class InterfaceTexts;

// The event-log lines of what was renamed, or could not be.
QStringList ListEveryProject(const QString& folder, const InterfaceTexts& texts);

} // namespace velmora
