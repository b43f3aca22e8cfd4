#include "SafeCopy.h"

#include "platform/SafeWrite.h"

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

QString SystemReason(int code) {
    if (code == ENOSPC || code == EDQUOT) return QStringLiteral("disk full");
    return QString::fromLocal8Bit(std::strerror(code));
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
    // Written straight to the descriptor: a buffered write would hide the errno of a full disk.
    const int fd = out.handle();
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && !in.atEnd()) return fail(in.errorString());
        if (!WriteAllBytes(fd, chunk.constData(), chunk.size())) return fail(SystemReason(errno));
        copied += chunk.size();
    }
    if (::fsync(fd) != 0) return fail(SystemReason(errno));
    if (copied != size) return fail(QStringLiteral("copy has %1 of %2 bytes").arg(copied).arg(size));
    out.setPermissions(in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.close();
    // QFile::rename refuses an existing target, so a file created meanwhile is never replaced.
    out.setAutoRemove(false);
    const QString temp = out.fileName();
    QFile named(temp);
    if (!named.rename(to)) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot name the copy %1 (%2)")
                        .arg(QFileInfo(to).fileName(), named.errorString()));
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
        if (error) *error = SystemReason(code);
        return false;
    }
    if (!SafeCopyFile(from, to, error)) return false;
    QFile::remove(from);
    return true;
}

bool SameFileContents(const QString& a, const QString& b, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly)) return fail(fa.errorString());
    if (!fb.open(QIODevice::ReadOnly)) return fail(fb.errorString());
    if (fa.size() != fb.size()) return fail(QStringLiteral("the copy differs in size"));
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(1 << 20), y = fb.read(1 << 20);
        if (x.isEmpty()) return fail(fa.errorString());
        if (x != y) return fail(QStringLiteral("the copy differs from the original"));
    }
    return true;
}

} // namespace velmora
