#pragma once
// "Check for update": the update dialog on the page of [Support] "Update address", downloads checked
// against the built-in key or the one of [Support] "Update key". A verified update that opens ends
// the program as "Exit" does.

#include <QObject>
#include <QPointer>

namespace velmora {

class IniFile;
class TForm1;
class UpdateDialog;

inline constexpr const char* UpdateAddressKey = "Update address";
inline constexpr const char* UpdateKeyKey = "Update key";
inline constexpr const char* DefaultUpdateAddress = "https://www.orvane.example/velmora/update.html";

QString UpdateAddress(const IniFile& settings);

class UpdateCommand : public QObject {
    Q_OBJECT
public:
    explicit UpdateCommand(TForm1* window);

    void ShowWebUpdate();
    // The dialog of the last check while it is open.
    UpdateDialog* dialog() const;

private:
    TForm1* window_;
    QPointer<UpdateDialog> dialog_;
};

} // namespace velmora
