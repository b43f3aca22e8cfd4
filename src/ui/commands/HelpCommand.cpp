/*
 * Opens the help address from the settings file in the system's browser. The menu action calls
 * ShowHelp, which hands the address to openUrl once WebAddress has accepted it and otherwise
 * warns.
 */
#include "ui/commands/HelpCommand.h"

#include "config/IniFile.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QDesktopServices>

namespace velmora {

// Strict parsing rejects malformed text instead of repairing it. A bare host name without a scheme
// parses as a path, leaves the host empty and is refused; a refusal is an empty URL.
QUrl WebAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

HelpCommand::HelpCommand(TForm1* window)
    : QObject(window), openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      window_(window) {
    setObjectName(QStringLiteral("HelpCommand"));
    connect(window->menu().help, &QAction::triggered, this, &HelpCommand::ShowHelp);
}

void HelpCommand::ShowHelp() {
    // Read again at each request, so an edited address counts without a restart.
    const QString address = HelpAddress(IniFile::load(window_->folders().settingsFile()));
    const QUrl url = WebAddress(address);
    if (url.isEmpty()) {
        messages::warning(window_, QStringLiteral("The help address is not a web address: ") + address);
        return;
    }
    if (!openUrl(url))
        messages::warning(window_, QStringLiteral("No web browser could open ") + url.toString());
}

} // namespace velmora
