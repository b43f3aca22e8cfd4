#include "SafeCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

QString FreeFileName(const QString& folder, const QString& name) {
    const QString first = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(first)) return first;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2; n < 100000; ++n) {
        const QString candidate = QStringLiteral("%1/%2 (%3)%4").arg(folder, stem).arg(n).arg(ext);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
    return {};
}

bool SafeCopyFile(const QString& from, const QString& to, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
    const qint64 size = in.size();

    // The temporary name does not end in .jpg, so no folder listing takes a half copy for a picture.
    QTemporaryFile out(QFileInfo(to).absolutePath() + QStringLiteral("/.velmora-XXXXXX.part"));
    if (!out.open()) return fail(out.errorString());
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && !in.atEnd()) return fail(in.errorString());
        if (out.write(chunk) != chunk.size()) return fail(out.errorString());
        copied += chunk.size();
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) return fail(QStringLiteral("cannot flush the copy"));
    if (copied != size || out.size() != size)
        return fail(QStringLiteral("copy has %1 of %2 bytes").arg(out.size()).arg(size));
    out.setPermissions(in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.close();
    // QFile::rename refuses an existing target, so a file created meanwhile is never replaced.
    out.setAutoRemove(false);
    const QString temp = out.fileName();
    if (!QFile::rename(temp, to)) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot name the copy %1").arg(QFileInfo(to).fileName()));
    }
    if (QFileInfo(to).size() != size) {
        QFile::remove(to);
        return fail(QStringLiteral("copy has the wrong size"));
    }
    return true;
}

bool MoveFileSafely(const QString& from, const QString& to, QString* error) {
    // A link is taken as the file it points to: moving the link itself would leave a relative
    // one dangling.
    if (QFileInfo(from).isSymLink()) {
        if (!SafeCopyFile(from, to, error)) return false;
        QFile::remove(from);
        return true;
    }
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
    const int code = errno;
    if (code != EXDEV && code != EINVAL && code != ENOSYS) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    }
    if (!SafeCopyFile(from, to, error)) return false;
    QFile::remove(from);
    return true;
}

} // namespace velmora
