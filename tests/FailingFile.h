#pragma once
// A recording's file on a disk of `capacity` bytes. ENOSPC plays a full disk: room asked for past
// the capacity is refused, and a write past it stops there. EIO plays a drive that stops answering
// in the middle of a write; it answers no write after that.

#include "media/RecordingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

class FailingFile : public velmora::RecordingFile {
public:
    FailingFile(int64_t capacity, int error) : capacity_(capacity), error_(error) {}

    static velmora::RecordingFileFactory Factory(int64_t capacity, int error) {
        return [=] { return std::make_unique<FailingFile>(capacity, error); };
    }

    int write(const uint8_t* data, size_t size) override {
        if (dead_) return error_;
        const int64_t at = seek(0, SEEK_CUR);
        if (at + int64_t(size) <= capacity_) return RecordingFile::write(data, size);
        if (at < capacity_) RecordingFile::write(data, size_t(capacity_ - at));
        dead_ = error_ == EIO;
        return error_;
    }
    int reserve(int64_t offset, int64_t length) override {
        return error_ == ENOSPC && offset + length > capacity_ ? ENOSPC : 0;
    }

private:
    int64_t capacity_;
    int error_;
    bool dead_ = false;
};
