#include "platform/SafeWrite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

bool fail(QString* error, const QString& path, const QString& reason) {
    if (error) *error = failure(path, reason);
    return false;
}

// A link is written through, as an editor would: the link stays and its target gets the bytes.
QString finalTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

// A fresh file beside the target; created with O_EXCL so nothing else's file is ever reused.
int openTemporary(const QString& target, QString* tempPath) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        *tempPath = info.dir().filePath(name);
        const QByteArray native = QFile::encodeName(*tempPath);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

bool WriteAllBytes(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QString WriteErrorReason(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return QStringLiteral("disk full");
    case 0:
        return QStringLiteral("unknown error");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error) {
    if (path.isEmpty()) return fail(error, path, QStringLiteral("no file name"));
    const QString target = finalTarget(path);
    if (QFileInfo(target).isDir()) return fail(error, path, QStringLiteral("a folder has that name"));

    QString temp;
    const int fd = openTemporary(target, &temp);
    if (fd < 0) return fail(error, path, WriteErrorReason(errno));
    const QByteArray nativeTemp = QFile::encodeName(temp);
    auto abandon = [&](int why) {
        ::close(fd);
        ::unlink(nativeTemp.constData());
        return fail(error, path, WriteErrorReason(why));
    };

    // The new file keeps the old one's permissions, as an in-place edit would.
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

    if (!WriteAllBytes(fd, bytes.constData(), bytes.size())) return abandon(errno);
    // A full disk may only show when the data reaches it; file systems that cannot sync say so.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) return abandon(errno);
    if (::close(fd) != 0) {
        const int why = errno;
        ::unlink(nativeTemp.constData());
        return fail(error, path, WriteErrorReason(why));
    }
    if (::rename(nativeTemp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int why = errno;
        ::unlink(nativeTemp.constData());
        return fail(error, path, WriteErrorReason(why));
    }
    return true;
}

bool WritePictureSafely(const QString& path, const QImage& picture, const char* format, int quality,
                        QString* error) {
    if (picture.isNull()) return fail(error, path, QStringLiteral("there is no picture"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format, quality))
        return fail(error, path, QStringLiteral("the picture could not be encoded"));
    buffer.close();
    return WriteFileSafely(path, bytes, error);
}

bool CanReplaceFile(const QString& path, QString* error) {
    const QString target = finalTarget(path);
    const QFileInfo info(target);
    if (info.isDir()) return fail(error, path, QStringLiteral("a folder has that name"));
    if (!info.dir().exists()) return fail(error, path, QStringLiteral("its folder does not exist"));
    QString temp;
    const int fd = openTemporary(target, &temp);
    if (fd < 0) return fail(error, path, WriteErrorReason(errno));
    ::close(fd);
    ::unlink(QFile::encodeName(temp).constData());
    return true;
}

} // namespace velmora
