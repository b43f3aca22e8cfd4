#pragma once
// "Check for update": the update dialog on the page of [Support] "Update address", downloads checked
// against the built-in key or the one of [Support] "Update key", both of the data folder's own
// settings file. A verified update that opens ends the program as "Exit" does.

#include "config/SupportSettings.h"

#include <QObject>
#include <QPointer>

namespace velmora {

class TForm1;
class UpdateDialog;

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
