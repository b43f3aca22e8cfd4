/*
 * Turns the menu's update action into a dialog that checks for an update. Each run reads the
 * settings file afresh, gives the client the installed version, the key and the work folder, and
 * only then shows the dialog and starts the check on the configured address.
 */
#include "ui/commands/UpdateCommand.h"

#include "config/IniFile.h"
#include "platform/UpdateClient.h"
#include "platform/VersionText.h"
#include "ui/TForm1.h"
#include "ui/UpdateDialog.h"

#include <QAction>

namespace velmora {

UpdateCommand::UpdateCommand(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("UpdateCommand"));
    connect(window->menu().update, &QAction::triggered, this, &UpdateCommand::ShowWebUpdate);
}

UpdateDialog* UpdateCommand::dialog() const {
    return dialog_;
}

void UpdateCommand::ShowWebUpdate() {
    if (dialog_) dialog_->close(); // every check gets a dialog of its own
    const IniFile ini = IniFile::load(window_->folders().settingsFile());
    auto* client = new UpdateClient;
    client->setInstalledVersion(QString::fromLatin1(InstalledVersion));
    client->setPublicKey(UpdateKey(ini));
    client->setWorkFolder(window_->folders().dataFolder + QStringLiteral("/Updates"));

    dialog_ = new UpdateDialog(window_->texts(), client, window_);
    dialog_->setWindowTitle(window_->texts().text(165));
    dialog_->startFolder = window_->folders().dialogFolder();
    // Queued, so the exit runs from the event loop after the dialog's signal has returned, not in
    // the middle of it.
    connect(dialog_, &UpdateDialog::updateOpened, window_, &TForm1::ExitApplication, Qt::QueuedConnection);
    dialog_->show();
    dialog_->check(QUrl(UpdateAddress(ini)));
}

} // namespace velmora
