/*
 * Encodes a picture as JPEG in memory, writes it to a hidden temporary file in the target folder,
 * and then renames that file to the first free snapshot name. The renaming step reports a taken
 * name as EEXIST, which tells the caller to try the next number. Every failure after the temporary
 * file exists removes it again.
 */
#include "media/SnapshotFile.h"

#include "platform/SafeWrite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTime>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int MaxSameSecond = 1000;

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Gives the finished file its name unless that name exists; errno EEXIST when it does.
bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag (some network and removable ones): a hard link refuses an
    // existing name just as well.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST) return false;
    // rename replaces an existing target, so a taken name is looked for first and reported with
    // the same errno as the other two ways.
    if (QFile::exists(QFile::decodeName(to))) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

QString SnapshotName(const QTime& time, int n) {
    const QString stamp = time.toString(QStringLiteral("HHmmss"));
    return n <= 1 ? QStringLiteral("Snapshot_%1.jpg").arg(stamp)
                  : QStringLiteral("Snapshot_%1_%2.jpg").arg(stamp).arg(n);
}

QString WriteSnapshot(const QString& folder, const QImage& picture, const QTime& time, QString* error) {
    const QDir dir(folder);
    const QString first = dir.filePath(SnapshotName(time));
    auto fail = [&](const QString& reason) {
        if (error) *error = failure(first, reason);
        return QString();
    };
    if (picture.isNull()) return fail(QStringLiteral("no camera picture"));

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        // Encoding before any file is created means a failure here leaves nothing to clean up.
        if (!writer.write(picture)) return fail(writer.errorString());
    }

    QString tempPath;
    int fd = -1;
    // O_EXCL refuses a name that exists, and only that failure is worth another random name; any
    // other error ends the loop at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempPath = dir.filePath(QStringLiteral(".%1.%2.tmp")
                                    .arg(SnapshotName(time))
                                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::open(QFile::encodeName(tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(WriteErrorReason(errno));
    const QByteArray temp = QFile::encodeName(tempPath);
    // Synced before the rename, so the final name does not appear ahead of the data.
    const bool written = WriteAllBytes(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        // close may change errno, so the write's own error was kept; errno from close counts only
        // when writing had succeeded.
        const int code = written ? errno : writeErrno;
        ::unlink(temp.constData());
        return fail(WriteErrorReason(code));
    }

    // n = 1 tries the plain name, n = 2 the one ending in _2, and so on up to _1000.
    for (int n = 1; n <= MaxSameSecond; ++n) {
        const QString target = dir.filePath(SnapshotName(time, n));
        if (renameNoReplace(temp, QFile::encodeName(target))) return target;
        if (errno != EEXIST) {
            // Saved because unlink can overwrite errno.
            const int code = errno;
            ::unlink(temp.constData());
            return fail(WriteErrorReason(code));
        }
    }
    ::unlink(temp.constData());
    return fail(QStringLiteral("no free name"));
}

} // namespace velmora
