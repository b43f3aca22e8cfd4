#pragma once

#include <QWidget>

namespace velmora {

// " Guests ": the guest server's settings, the address guests use, the counts and the photos
// waiting for the operator. GuestsController gives it life.
class GuestsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int QrSide = 148; // the code's square on the tab

    explicit GuestsPage(QWidget* parent = nullptr);
};

} // namespace velmora
