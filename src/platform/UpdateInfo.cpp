/*
 * Turns the update page into an UpdateInfo and tells whether an offered version is above the
 * installed one. ParseUpdatePage finds the META tags with one pattern and their attributes with a
 * second, then stores the decoded content under the names it knows. CompareVersions works on the
 * number lists from versionParts; a version that cannot be read gives nullopt there and false in
 * IsNewerVersion.
 */
#include "platform/UpdateInfo.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmora {

namespace {

QString decodeEntities(QString s) {
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&")); // last, so "&amp;lt;" stays "&lt;"
    return s.trimmed();
}

// One part of a version: digits only, at most nine so it fits an int.
std::optional<QList<int>> versionParts(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QList<int> parts;
    for (const QString& p : t.split(QLatin1Char('.'))) {
        // Refuses "4..1" and "4." for their empty part. Nine digits reach 999999999, still below
        // the int limit of 2147483647.
        if (p.isEmpty() || p.size() > 9) return std::nullopt;
        // The plain range test lets in ASCII digits only, so signs, inner blanks and the digits of
        // other scripts are refused.
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        parts << p.toInt();
    }
    return parts;
}

} // namespace

std::optional<UpdateInfo> ParseUpdatePage(const QByteArray& html) {
    static const QRegularExpression metaTag(QStringLiteral("<meta\\b([^>]*)>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(
        QStringLiteral("([a-zA-Z-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>/]+))"));
    const QString page = QString::fromUtf8(html);
    UpdateInfo info;
    bool any = false;
    for (auto tags = metaTag.globalMatch(page); tags.hasNext();) {
        const QString inner = tags.next().captured(1);
        QString name, content;
        bool hasContent = false;
        for (auto attrs = attribute.globalMatch(inner); attrs.hasNext();) {
            const auto a = attrs.next();
            const QString key = a.captured(1).toLower();
            // Just one of the three value groups takes part in a match and the others are empty,
            // so joining them gives the value whichever quoting was used.
            const QString value = a.captured(2) + a.captured(3) + a.captured(4);
            if (key == QLatin1String("name")) name = value.trimmed().toLower();
            if (key == QLatin1String("content")) {
                content = decodeEntities(value);
                hasContent = true;
            }
        }
        // A tag without a content attribute leaves its field alone, while content="" counts and
        // stores an empty text. When a name occurs twice, the later tag wins.
        if (!hasContent) continue;
        QString* field = nullptr;
        if (name == QLatin1String("mxproduct"))
            field = &info.product;
        else if (name == QLatin1String("mxclientsidename"))
            field = &info.clientSideName;
        else if (name == QLatin1String("mxversion"))
            field = &info.version;
        else if (name == QLatin1String("mxauthor"))
            field = &info.author;
        else if (name == QLatin1String("mxemail"))
            field = &info.email;
        else if (name == QLatin1String("mxdownload"))
            field = &info.download;
        else if (name == QLatin1String("mxredirection"))
            field = &info.redirection;
        else if (name == QLatin1String("mxrunparameters"))
            field = &info.runParameters;
        if (!field) continue;
        *field = content;
        any = true;
    }
    if (!any || (info.version.isEmpty() && info.redirection.isEmpty())) return std::nullopt;
    return info;
}

std::optional<int> CompareVersions(const QString& a, const QString& b) {
    const auto pa = versionParts(a);
    const auto pb = versionParts(b);
    if (!pa || !pb) return std::nullopt;
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = i < pa->size() ? pa->at(i) : 0;
        const int y = i < pb->size() ? pb->at(i) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool IsNewerVersion(const QString& available, const QString& installed) {
    const auto c = CompareVersions(available, installed);
    // An unreadable version on either side leaves c empty, so it never counts as newer.
    return c && *c > 0;
}

} // namespace velmora
