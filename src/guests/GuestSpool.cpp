/*
 * Streams bytes into a newly made file with a random name, then either gives the finished path
 * away or deletes the file. create() comes first, write() appends, and handOver() or discard()
 * ends it; the destructor runs discard() too. The descriptor and the path are the shared state: an
 * empty path means there is nothing to delete.
 */
#include "guests/GuestSpool.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace velmora {

GuestSpool::~GuestSpool() {
    discard();
}

bool GuestSpool::create(const QString& folder, QString* error) {
    discard();
    for (int attempt = 0; attempt < 4; ++attempt) {
        quint64 random[2];
        QRandomGenerator::system()->fillRange(random);
        const QString path = folder + QLatin1Char('/') + QLatin1String(Prefix) +
                             QStringLiteral("%1%2")
                                 .arg(random[0], 16, 16, QLatin1Char('0'))
                                 .arg(random[1], 16, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            path_ = path;
            return true;
        }
        // Only a name already taken is worth another random one; other errors end the loop with
        // errno still set for the message.
        if (errno != EEXIST) break;
    }
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool GuestSpool::write(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        // Interrupted before anything was written: the same bytes go again. A short write just
        // moves data forward.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

QString GuestSpool::handOver() {
    if (fd_ >= 0 && ::close(fd_) != 0) {
        // Cleared first, so discard() only unlinks and does not close the same number twice.
        fd_ = -1;
        discard();
        return {};
    }
    fd_ = -1;
    // With path_ emptied, the destructor leaves the file alone.
    return std::exchange(path_, {});
}

void GuestSpool::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
}

void GuestSpool::removeLeftovers(const QString& folder) {
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QLatin1String(Prefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        dir.remove(name);
}

} // namespace velmora
