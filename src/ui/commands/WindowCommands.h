#pragma once
// The main window's own commands: save mosaic, About, Help, skins, the floating settings window,
// the locations and the update check. Each lives in a class of its own; this creates them as
// children of the window.

#include <QObject>

namespace velmora {

class AboutCommand;
class HelpCommand;
class LocationsCommand;
class MosaicSettingsWindow;
class SaveMosaicCommand;
class SkinCommand;
class TForm1;
class UpdateCommand;

class WindowCommands : public QObject {
    Q_OBJECT
public:
    explicit WindowCommands(TForm1* window);

    SaveMosaicCommand* saveMosaic() const { return saveMosaic_; }
    AboutCommand* about() const { return about_; }
    HelpCommand* help() const { return help_; }
    SkinCommand* skin() const { return skin_; }
    MosaicSettingsWindow* mosaicSettings() const { return mosaicSettings_; }
    LocationsCommand* locations() const { return locations_; }
    UpdateCommand* update() const { return update_; }

private:
    SaveMosaicCommand* saveMosaic_;
    AboutCommand* about_;
    HelpCommand* help_;
    SkinCommand* skin_;
    MosaicSettingsWindow* mosaicSettings_;
    LocationsCommand* locations_;
    UpdateCommand* update_;
};

} // namespace velmora
