/*
 * Replaces files by filling a temporary one and renaming it over the target. A SafeFileStream is
 * opened, written to as often as needed and then committed; its first failure sticks, and commit()
 * hands it to the caller. The helpers for byte arrays and pictures build on that stream, while the
 * check for replaceability shares its link handling and temporary names. Reasons are taken from
 * errno, so it has to be read before another call can change it.
 */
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
    // Only a name clash is worth another random name; other errors return at once, with errno left
    // for the caller. For report.txt a try looks like .report.txt.0000beef.tmp.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        *tempPath = info.dir().filePath(name);
        const QByteArray native = QFile::encodeName(*tempPath);
        // The umask cuts 0666 down, which gives a new file ordinary rights; open() later copies
        // those of an old file if there is one.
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
        // Zero bytes without an error could loop forever. Callers read errno for the reason, so
        // one is set.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        // If 4 of 10 bytes went out, the next round offers the remaining 6.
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
    SafeFileStream stream(path);
    if (!stream.open(error)) return false;
    stream.write(bytes.constData(), bytes.size()); // a failed write is reported by commit()
    return stream.commit(error);
}

bool SafeFileStream::open(QString* error) {
    // The qualified name is needed because the member fail(int) hides the free function.
    if (path_.isEmpty()) return velmora::fail(error, path_, QStringLiteral("no file name"));
    // Errors name path_, as the caller gave it, while the bytes go to target_.
    target_ = finalTarget(path_);
    if (QFileInfo(target_).isDir())
        return velmora::fail(error, path_, QStringLiteral("a folder has that name"));
    fd_ = openTemporary(target_, &temp_);
    if (fd_ < 0) return velmora::fail(error, path_, WriteErrorReason(errno));
    // The new file keeps the old one's permissions, as an in-place edit would.
    struct stat old {};
    // The mask drops the file type bits: 0100640 becomes 0640. When stat fails there are no old
    // rights to copy.
    if (::stat(QFile::encodeName(target_).constData(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
    return true;
}

bool SafeFileStream::fail(int errorNumber) {
    // Later calls fail as well, and their reasons would hide the one that started it.
    if (!failed_) error_ = failure(path_, WriteErrorReason(errorNumber));
    failed_ = true;
    return false;
}

bool SafeFileStream::write(const char* data, qint64 size) {
    if (failed_) return false;
    if (fd_ < 0) return fail(EBADF);
    return WriteAllBytes(fd_, data, size) || fail(errno);
}

bool SafeFileStream::commit(QString* error) {
    auto done = [&](bool ok) {
        if (!ok && error) *error = error_;
        return ok;
    };
    if (fd_ < 0 && !failed_) fail(EBADF);
    if (failed_) {
        abandon();
        return done(false);
    }
    const QByteArray nativeTemp = QFile::encodeName(temp_);
    // A full disk may only show when the data reaches it; file systems that cannot sync say so.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP) {
        fail(errno);
        abandon();
        return done(false);
    }
    // close() can still report a lost write, so the rename waits for its result. The descriptor
    // counts as gone either way, and resetting fd_ keeps abandon() from closing the number again.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 || ::rename(nativeTemp.constData(), QFile::encodeName(target_).constData()) != 0) {
        fail(errno);
        ::unlink(nativeTemp.constData());
        return done(false);
    }
    // The temporary name no longer exists after the rename; forgetting it leaves the destructor
    // nothing to unlink.
    temp_.clear();
    return done(true);
}

// Resetting both members makes a second call do nothing, so the destructor may follow commit() or
// an explicit abandon().
void SafeFileStream::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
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
    // Creating a real file lets the system itself answer whether the folder takes one. It is
    // removed at once, so nothing is reserved for the later write.
    const int fd = openTemporary(target, &temp);
    if (fd < 0) return fail(error, path, WriteErrorReason(errno));
    ::close(fd);
    ::unlink(QFile::encodeName(temp).constData());
    return true;
}

} // namespace velmora
