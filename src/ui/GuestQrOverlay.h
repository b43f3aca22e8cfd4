#pragma once
// The guests' QR code over the viewer: a white square in one corner of its parent with the code
// and the short address under it, sized from the parent so it reads from across the room. It is
// a widget of its own, so recordings (made from the mosaic picture) never carry it, and it steps
// aside while `cover` (the commercials view) is shown: paid screen time stays clean.

#include "guests/QrCode.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace velmora {

class GuestQrOverlay : public QWidget {
    Q_OBJECT
public:
    // Its corners, in the order of the Guests tab and the settings file's "QR corner".
    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    static constexpr double ShareOfShorterSide = 0.18;

    GuestQrOverlay(QWidget* viewer, QWidget* cover);

    // An empty address shows nothing.
    void setAddress(const QString& address);
    QString address() const { return address_; }
    void setCorner(int corner);
    int corner() const { return corner_; }
    // Whether the operator wants it shown (Show QR, server running); the cover may still hide it.
    void setWanted(bool wanted);

    // The code at the current size, as drawn (tests read it back).
    const QImage& codeImage() const { return code_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    QString caption() const;

    QPointer<QWidget> cover_;
    QString address_;
    std::optional<QrCode> qr_;
    int corner_ = BottomRight;
    bool wanted_ = false;
    QImage code_; // at device pixels, whole pixels a module
};

} // namespace velmora
