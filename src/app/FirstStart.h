#pragma once

#include <QString>

namespace velmora {

struct FirstStart {
    QString demoFolder; // where the demo was put; empty when nothing was made
    QString error;      // the demo could not be made; the program starts empty
    QString note;       // made, with something left out (no ffmpeg: no video commercial)
};

// An installed program started from the menu for the first time has no settings and no pictures:
// it gets the demo data in its own data folder, so the first "Initiate Mosaic" shows something.
// Only for the default data folder; one named on the command line or in the environment is
// the caller's to fill.
FirstStart PrepareFirstStart(const QString& dataDirArgument);

} // namespace velmora
