#include "ui/commands/UpdateCommand.h"

#include "config/IniFile.h"
#include "platform/UpdateClient.h"
#include "platform/UpdateSignature.h"
#include "platform/VersionText.h"
#include "ui/TForm1.h"
#include "ui/UpdateDialog.h"
#include "ui/commands/HelpCommand.h"

#include <QAction>

namespace velmora {

QString UpdateAddress(const IniFile& settings) {
    const QString address =
        settings.readString(QLatin1String(SupportSection), QLatin1String(UpdateAddressKey));
    return address.trimmed().isEmpty() ? QString::fromLatin1(DefaultUpdateAddress) : address.trimmed();
}

UpdateCommand::UpdateCommand(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("UpdateCommand"));
    connect(window->menu().update, &QAction::triggered, this, &UpdateCommand::ShowWebUpdate);
}

UpdateDialog* UpdateCommand::dialog() const {
    return dialog_;
}

void UpdateCommand::ShowWebUpdate() {
    if (dialog_) dialog_->close(); // every check gets a dialog of its own
    const IniFile ini = IniFile::load(window_->folders().currentSettingsFile);
    auto* client = new UpdateClient;
    client->setInstalledVersion(QString::fromLatin1(InstalledVersion));
    // A key given but unreadable is no key: never fall back to another one silently.
    const QString keyText =
        ini.readString(QLatin1String(SupportSection), QLatin1String(UpdateKeyKey)).trimmed();
    client->setPublicKey(keyText.isEmpty() ? BuiltInUpdateKey()
                                           : ParseUpdateKey(keyText).value_or(QByteArray()));

    dialog_ = new UpdateDialog(window_->texts(), client, window_);
    dialog_->setWindowTitle(window_->texts().text(165));
    dialog_->startFolder = window_->folders().dialogFolder();
    connect(dialog_, &UpdateDialog::updateOpened, window_, &TForm1::ExitApplication, Qt::QueuedConnection);
    dialog_->show();
    dialog_->check(QUrl(UpdateAddress(ini)));
}

} // namespace velmora
