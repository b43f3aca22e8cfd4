#pragma once
// The hidden file an upload streams into: ".upload-<random>" in the Incoming folder, made new
// (never an existing file or link) and readable by this user alone. Removed when dropped, unless
// handed over.

#include <QString>

namespace velmora {

class GuestSpool {
public:
    static constexpr const char* Prefix = ".upload-";

    GuestSpool() = default;
    GuestSpool(const GuestSpool&) = delete;
    GuestSpool& operator=(const GuestSpool&) = delete;
    ~GuestSpool();

    // False, with the reason in *error, when no file could be made.
    bool create(const QString& folder, QString* error = nullptr);
    bool isOpen() const { return fd_ >= 0; }
    bool write(const char* data, size_t size);
    // Closes the file; its path now belongs to whoever takes it.
    QString handOver();
    // Closes and removes the file.
    void discard();

    // Removes what a crash left behind in folder.
    static void removeLeftovers(const QString& folder);

private:
    int fd_ = -1;
    QString path_;
};

} // namespace velmora
