#pragma once
// "Help" opens the help address, a setting of its own: [Support] "Help address" in the settings
// file.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace velmora {

class IniFile;
class TForm1;

inline constexpr const char* SupportSection = "Support";
inline constexpr const char* HelpAddressKey = "Help address";
inline constexpr const char* DefaultHelpAddress = "https://www.orvane.example/velmora/help";

QString HelpAddress(const IniFile& settings);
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
