#pragma once
// The printable sign for the guests: an A4 page at 300 dpi with a line inviting them in the
// operator's language, a large QR code of their address, the address itself in large type and
// the event code. Pixels only; the Guests tab chooses where it goes.

#include <QImage>
#include <QSize>
#include <QString>

namespace velmora {

struct GuestSign {
    static constexpr int Dpi = 300;
    static constexpr QSize PageSize{2480, 3508}; // A4 at 300 dpi

    QString address;    // the whole address the code holds
    QString code;       // the event code
    QString invitation; // the line above the code
    QString codeLabel;  // "Event code"

    // RGB32 with 300 dpi set, so a printer takes it as A4; null when the address makes no code.
    QImage draw() const;
};

} // namespace velmora
