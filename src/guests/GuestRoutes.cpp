/*
 * Sorts a guest request into one of four routes or none, and picks the page's language from the
 * browser's header. A path is cut at its slashes and checked from left to right, the event code
 * first, so a wrong code ends in the same empty route as an unknown path. The functions keep no
 * state between calls.
 */
#include "guests/GuestRoutes.h"

#include <QList>

namespace velmora {

namespace {

constexpr int LongestPath = 512;
constexpr int LongestId = 64;

bool IsId(const QByteArray& s) {
    if (s.isEmpty() || s.size() > LongestId) return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return false;
    return true;
}

} // namespace

bool SameEventCode(const QByteArray& given, const QByteArray& code) {
    if (code.isEmpty()) return false;
    // Different lengths leave bits set here that the loop can only add to, so a guess that is
    // merely a prefix of the code still fails.
    unsigned diff = unsigned(given.size() ^ code.size());
    for (qsizetype i = 0; i < code.size(); ++i)
        diff |= uchar(code[i]) ^ uchar(i < given.size() ? given[i] : 0);
    return diff == 0;
}

GuestRoute MatchGuestRoute(const QByteArray& method, const QByteArray& path, const QByteArray& code) {
    if (path.size() > LongestPath || !path.startsWith("/e/")) return {};
    // "/e/K7/photos/12" gives K7, photos and 12. split returns at least one part, so parts[0]
    // exists even for a bare "/e/".
    const QList<QByteArray> parts = path.mid(3).split('/');
    if (!SameEventCode(parts[0], code)) return {};
    const bool get = method == "GET";
    if (parts.size() == 1) return get ? GuestRoute{GuestRoute::Page, {}} : GuestRoute{};
    if (parts[1] != "photos") return {};
    if (parts.size() == 2) return method == "POST" ? GuestRoute{GuestRoute::Upload, {}} : GuestRoute{};
    if (!get || !IsId(parts[2]) || parts.size() > 4) return {};
    const QString id = QString::fromLatin1(parts[2]);
    if (parts.size() == 3) return {GuestRoute::Status, id};
    return parts[3] == "where.jpg" ? GuestRoute{GuestRoute::Where, id} : GuestRoute{};
}

GuestLanguage ChooseGuestLanguage(const QByteArray& acceptLanguage) {
    // Quality, then the earlier mention on a tie.
    double german = -1, english = -1;
    int germanAt = 0, englishAt = 0, at = 0;
    for (const QByteArray& item : acceptLanguage.split(',')) {
        ++at;
        const QList<QByteArray> fields = item.split(';');
        const QByteArray tag = fields[0].trimmed().toLower();
        double q = 1;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QByteArray f = fields[i].trimmed();
            if (f.startsWith("q=")) {
                bool ok = false;
                q = f.mid(2).toDouble(&ok);
                if (!ok) q = 0;
            }
        }
        const QByteArray primary = tag.left(tag.indexOf('-') < 0 ? tag.size() : tag.indexOf('-'));
        // The first mention counts: "de, de-AT;q=0.1" still prefers German.
        if (primary == "de" && german < 0) german = q, germanAt = at;
        if (primary == "en" && english < 0) english = q, englishAt = at;
    }
    // On "de;q=0.8, en;q=0.8" the tie goes to German, mentioned first. A language not mentioned
    // stays at -1 and one with q=0 is refused, hence german > 0.
    const bool prefersGerman = german > english || (german == english && germanAt < englishAt);
    return german > 0 && prefersGerman ? GuestLanguage::German : GuestLanguage::English;
}

} // namespace velmora
