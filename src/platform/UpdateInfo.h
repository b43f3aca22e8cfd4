#pragma once
// The update information page: the maker's META tags, and how versions compare.

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

struct UpdateInfo {
    QString product;        // mxProduct
    QString clientSideName; // mxClientSideName
    QString version;        // mxVersion
    QString author;         // mxAuthor
    QString email;          // mxEmail
    QString download;       // mxDownload
    QString redirection;    // mxRedirection
    QString runParameters;  // mxRunParameters
};

// Reads the named META tags of an HTML page (names without regard to case, attributes in any
// order, quoted or not). nullopt when the page names neither a version nor a redirection.
std::optional<UpdateInfo> ParseUpdatePage(const QByteArray& html);

// Compares dotted versions part by part as numbers; a missing part counts as 0, so 4.2 equals
// 4.2.0.0. nullopt when either is not a dotted row of numbers.
std::optional<int> CompareVersions(const QString& a, const QString& b);

// True only when available is a valid version above installed.
bool IsNewerVersion(const QString& available, const QString& installed);

} // namespace velmora
