#pragma once
// The bytes of a recording on disk, below the AVI muxer. Tests put a failing one in its place to
// play a full disk or a dying drive.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

// Every call returns 0 or an errno value, unless it says otherwise.
class RecordingFile {
public:
    RecordingFile() = default;
    virtual ~RecordingFile(); // closes the file as it is
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Creates the file, replacing one of that name.
    virtual int create(const QString& path);
    // All of `size` bytes at the position; a short write is a failure.
    virtual int write(const uint8_t* data, size_t size);
    // The new position or -errno; `whence` as for lseek.
    virtual int64_t seek(int64_t offset, int whence);
    // The file's size or -errno.
    virtual int64_t size() const;
    // Sets room aside on the disk for [offset, offset + length) without growing the file, so the
    // writes there cannot find the disk full. A write the process's file-size limit would refuse
    // is refused here already. EOPNOTSUPP where the file system keeps no room aside.
    virtual int reserve(int64_t offset, int64_t length);
    // Cuts the file at `length` and gives back the room set aside past it.
    virtual int cut(int64_t length);
    virtual int sync();
    // The file has no name any more: it or its folder was deleted while it was written.
    virtual bool unlinked() const;
    virtual int close();

private:
    int fd_ = -1;
    int64_t reservedEnd_ = 0;
};

using RecordingFileFactory = std::function<std::unique_ptr<RecordingFile>()>;

} // namespace velmora
