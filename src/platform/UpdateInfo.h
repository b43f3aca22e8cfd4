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
    QString runParameters;  // mxRunParameters: shown nowhere and never run; the signature's count
};

// A download whose signature held. The descriptor reads exactly the bytes that were verified; the
// client that made it owns it and closes it when it is destroyed or starts again.
struct VerifiedUpdate {
    int fd = -1;
    QString file;          // the verified file, in a folder only this user can write
    QString target;        // the copy under the name the operator chose
    QString version;       // as the maker signed it
    QString runParameters; // from the signed comment, never from the page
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
