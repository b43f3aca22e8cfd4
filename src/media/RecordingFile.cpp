/*
 * Wraps one POSIX file descriptor and turns failed calls into errno values. Writes go to the
 * position that seek moves. reserve remembers in reservedEnd_ how far room was set aside, and cut
 * uses that mark to release what lies past the final length. fd_ is -1 while no file is open.
 */
#include "media/RecordingFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

RecordingFile::~RecordingFile() {
    close();
}

int RecordingFile::create(const QString& path) {
    close();
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    reservedEnd_ = 0;
    return fd_ < 0 ? errno : 0;
}

int RecordingFile::write(const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        // If 300 of 1000 bytes are taken, the loop goes round for the other 700; an interrupted
        // call is repeated with nothing counted.
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // Zero bytes sets no errno and would keep the loop spinning, so it is reported as a full
        // disk.
        if (n == 0) return ENOSPC;
        done += size_t(n);
    }
    return 0;
}

int64_t RecordingFile::seek(int64_t offset, int whence) {
    const off_t at = ::lseek(fd_, off_t(offset), whence);
    return at < 0 ? -errno : int64_t(at);
}

int64_t RecordingFile::size() const {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? int64_t(st.st_size) : -errno;
}

int RecordingFile::reserve(int64_t offset, int64_t length) {
    // Past the limit a write would stop in the middle of a frame.
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        uint64_t(offset + length) > uint64_t(limit.rlim_cur))
        return EFBIG;
    int rc;
    do
        rc = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, off_t(offset), off_t(length));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) return errno;
    reservedEnd_ = std::max(reservedEnd_, offset + length);
    return 0;
}

int RecordingFile::cut(int64_t length) {
    // Only the truncation decides the result; punching out the reserved room is an extra whose
    // outcome is not looked at.
    if (::ftruncate(fd_, off_t(length)) != 0) return errno;
    // Some file systems keep room set aside past the end until it is punched out.
    if (reservedEnd_ > length)
        ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(length),
                    off_t(reservedEnd_ - length));
    reservedEnd_ = 0;
    return 0;
}

int RecordingFile::sync() {
    // Some file systems and pipes take no sync; nothing is lost there.
    return ::fdatasync(fd_) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
}

bool RecordingFile::unlinked() const {
    struct stat st {};
    return fstat(fd_, &st) == 0 && st.st_nlink == 0;
}

int RecordingFile::close() {
    if (fd_ < 0) return 0;
    const int fd = fd_;
    // Cleared first, so a failed close is not tried again on a number the system may have given to
    // another file.
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace velmora
