#include "ui/commands/WindowCommands.h"

#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"
#include "ui/commands/AboutWindow.h"
#include "ui/commands/HelpCommand.h"
#include "ui/commands/LocationsCommand.h"
#include "ui/commands/MosaicSettingsWindow.h"
#include "ui/commands/SaveMosaic.h"
#include "ui/commands/SkinCommand.h"
#include "ui/commands/UpdateCommand.h"

namespace velmora {

WindowCommands::WindowCommands(TForm1* window)
    : QObject(window), saveMosaic_(new SaveMosaicCommand(window)), about_(new AboutCommand(window)),
      help_(new HelpCommand(window)), skin_(new SkinCommand(window)),
      mosaicSettings_(new MosaicSettingsWindow(window)), locations_(new LocationsCommand(window)),
      update_(new UpdateCommand(window)) {
    setObjectName(QStringLiteral("WindowCommands"));
    // A language gives the date panel its caption; the date itself comes back at once, not at the next tick.
    connect(window, &TForm1::languageChanged, window->statusPanels(), &StatusBarPanels::refreshDate);
}

} // namespace velmora
