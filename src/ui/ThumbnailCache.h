#pragma once
// Thumbnails of picture and video files, kept on disk so that a restart reads them instead of
// decoding every picture again. Safe to use from several worker threads at once.

#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>

class QFileInfo;

namespace velmora {

class ThumbnailCache {
public:
    static constexpr QSize Size{200, 150};

    // The folder is created when the first thumbnail is stored.
    explicit ThumbnailCache(const QString& folder);

    // The file's thumbnail, fitted into Size; from the cache when the file is unchanged since
    // (same path, size and modification time). A null image when the file cannot be read.
    QImage thumbnail(const QString& path);

    QString cacheFile(const QFileInfo& info) const;
    int readCount() const { return read_.load(); }
    int madeCount() const { return made_.load(); }

    // Without the cache: pictures decoded at a reduced scale, videos' first frame through the
    // ffmpeg program when it is installed, else a film icon.
    static QImage make(const QString& path);
    static QImage filmIcon();
    static bool isVideo(const QString& path);

private:
    QString folder_;
    std::atomic<int> read_{0};
    std::atomic<int> made_{0};
};

} // namespace velmora
