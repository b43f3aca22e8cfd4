#pragma once
// "Help" opens the help address, a setting of its own: [Support] "Help address" in the data
// folder's settings file.

#include "config/SupportSettings.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace velmora {

class TForm1;

// Only complete http and https addresses are handed to the system; anything else is refused, so a
// settings file cannot make Help start a program or open a local file.
QUrl WebAddress(const QString& text);

class HelpCommand : public QObject {
    Q_OBJECT
public:
    explicit HelpCommand(TForm1* window);

    void ShowHelp();
    // Tests replace the system's browser.
    std::function<bool(const QUrl&)> openUrl;

private:
    TForm1* window_;
};

} // namespace velmora
