#pragma once
// The one way files that matter are written: into a temporary file beside the target, every write,
// the flush to disk and the close checked, then renamed over the target. On any failure the
// temporary file goes and the old file keeps its bytes. Errors read "Cannot write <path>: <reason>",
// with "disk full" for a full disk or a file-size limit.

#include <QByteArray>
#include <QString>
#include <utility>

class QImage;

namespace velmora {

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Encodes first, so a picture the encoder refuses never touches the old file.
bool WritePictureSafely(const QString& path, const QImage& picture, const char* format, int quality = -1,
                        QString* error = nullptr);

// The same rules for a file too large to build in memory: bytes go out as they are made. Nothing
// appears under the final name before commit() succeeds; destroying the stream uncommitted
// removes the temporary file.
class SafeFileStream {
public:
    explicit SafeFileStream(QString path) : path_(std::move(path)) {}
    ~SafeFileStream() { abandon(); }
    SafeFileStream(const SafeFileStream&) = delete;
    SafeFileStream& operator=(const SafeFileStream&) = delete;

    bool open(QString* error = nullptr);
    // After the first failure every further write fails too; error() says why.
    bool write(const char* data, qint64 size);
    bool commit(QString* error = nullptr);
    void abandon();
    bool failed() const { return failed_; }
    QString error() const { return error_; }

private:
    bool fail(int errorNumber);
    QString path_, target_, temp_, error_;
    int fd_ = -1;
    bool failed_ = false;
};

// Whether the file could be replaced now: not a folder, and its folder takes a new file.
bool CanReplaceFile(const QString& path, QString* error = nullptr);

// Every byte to the descriptor, short writes and interruptions retried; false with errno set.
bool WriteAllBytes(int fd, const char* data, qint64 size);

// The operator's words for an errno value.
QString WriteErrorReason(int errorNumber);

} // namespace velmora
