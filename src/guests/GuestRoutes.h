#pragma once
// What a request to the guest server asks for. Paths are matched as sent (never percent-decoded),
// so an encoded slash or dot is just a character that no route has.

#include <QByteArray>
#include <QString>

namespace velmora {

struct GuestRoute {
    enum Kind { None, Page, Upload, Status, Where };
    Kind kind = None;
    QString id; // the photo's id for Status and Where
};

// GET /e/CODE, POST /e/CODE/photos, GET /e/CODE/photos/ID, GET /e/CODE/photos/ID/where.jpg; anything
// else, a wrong code included, is None.
GuestRoute MatchGuestRoute(const QByteArray& method, const QByteArray& path, const QByteArray& code);

// True when given is the event code; the time taken does not depend on where they differ.
bool SameEventCode(const QByteArray& given, const QByteArray& code);

enum class GuestLanguage { English, German };

// German when the browser ranks German above English (Accept-Language, q values honoured),
// English otherwise.
GuestLanguage ChooseGuestLanguage(const QByteArray& acceptLanguage);

} // namespace velmora
