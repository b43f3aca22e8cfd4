/*
 * Makes a small image from a picture or video file and keeps it on disk under a name hashed from
 * the file's path, size and modification time. A request returns the stored image if it still
 * decodes; otherwise it makes a new one, stores it and hands it back. Pictures go through the
 * engine's reader, videos through an ffmpeg child process, with a drawn icon when that yields no
 * frame. The members that change after construction are two atomic counters.
 */
#include "ui/ThumbnailCache.h"

#include "engine/PictureRead.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace velmora {

namespace {

// Part of every key, so thumbnails made by an older way of making them are not reused.
constexpr const char* CacheVersion = "thumb-2"; // 2: photos upright by their EXIF orientation
constexpr int FfmpegTimeoutMs = 5000;

// Scales to the largest size that fits the box, upwards as well: 400x100 becomes 200x50, and 20x15
// becomes 200x150.
QImage fitted(const QImage& picture) {
    if (picture.isNull()) return {};
    const QSize size = picture.size().scaled(ThumbnailCache::Size, Qt::KeepAspectRatio);
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // A very flat picture rounds to a zero side, 4000x5 to 200x0, and scaling to an empty size
    // gives a null image; the minimum of 1x1 makes that 200x1.
    return picture.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(format);
}

QImage readPicture(const QString& path) {
    return ReadPictureFile(path, nullptr, ThumbnailCache::Size);
}

// The search of the path runs once per process, so an ffmpeg installed while the program runs is
// found after a restart.
QString ffmpegProgram() {
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return program;
}

QImage firstVideoFrame(const QString& path) {
    const QString ffmpeg = ffmpegProgram();
    if (ffmpeg.isEmpty()) return {};
    QProcess process;
    // "file:" keeps a name with a colon from being taken for a protocol.
    process.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                           QStringLiteral("-i"), QStringLiteral("file:") + path, QStringLiteral("-frames:v"),
                           QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2pipe"),
                           QStringLiteral("-c:v"), QStringLiteral("bmp"), QStringLiteral("-")});
    if (!process.waitForStarted()) return {};
    process.closeWriteChannel();
    // The calling thread blocks here, so a stuck decoder is killed after the timeout; the second
    // wait lets the process end before its QProcess is destroyed.
    if (!process.waitForFinished(FfmpegTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    return QImage::fromData(process.readAllStandardOutput(), "BMP");
}

} // namespace

ThumbnailCache::ThumbnailCache(const QString& folder) : folder_(folder) {}

bool ThumbnailCache::isVideo(const QString& path) {
    static const QStringList videos = {QStringLiteral("avi"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
                                       QStringLiteral("wmv"), QStringLiteral("mp4")};
    return videos.contains(QFileInfo(path).suffix().toLower());
}

QImage ThumbnailCache::filmIcon() {
    QImage icon(Size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF strip(20, 15, 160, 120);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44));
    p.drawRoundedRect(strip, 10, 10);
    p.setBrush(QColor(230, 230, 230));
    // Holes start 18.5 apart: the eighth covers x 159.5 to 169.5, inside the strip, which ends at
    // 180.
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(30 + i * 18.5, 22, 10, 8), 2, 2);
        p.drawRoundedRect(QRectF(30 + i * 18.5, 120, 10, 8), 2, 2);
    }
    p.setBrush(QColor(96, 120, 150));
    p.drawRect(QRectF(32, 38, 136, 76));
    p.setBrush(QColor(255, 255, 255, 220));
    QPainterPath play;
    play.moveTo(88, 56);
    play.lineTo(88, 96);
    play.lineTo(120, 76);
    play.closeSubpath();
    p.drawPath(play);
    return icon;
}

QImage ThumbnailCache::make(const QString& path) {
    if (isVideo(path)) {
        // fitted() passes a null image through, so a missing ffmpeg, a timeout and unreadable
        // output all end in the icon.
        const QImage frame = fitted(firstVideoFrame(path));
        return frame.isNull() ? filmIcon() : frame;
    }
    return fitted(readPicture(path));
}

// An edited or moved file hashes to a new name, so its earlier thumbnail is no longer looked up
// rather than being overwritten.
QString ThumbnailCache::cacheFile(const QFileInfo& info) const {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray(CacheVersion));
    hash.addData(info.absoluteFilePath().toUtf8());
    hash.addData(QByteArray::number(info.size()));
    hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    return folder_ + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".thumb");
}

QImage ThumbnailCache::thumbnail(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    const QString stored = cacheFile(info);
    if (QFileInfo::exists(stored)) {
        QImageReader reader(stored);
        // The suffix .thumb names no format and the content may be PNG or JPG, so the reader has
        // to look at the data.
        reader.setDecideFormatFromContent(true);
        QImage cached = reader.read();
        // A stored file that does not decode falls through and is made and written again.
        if (!cached.isNull()) {
            ++read_;
            return cached;
        }
    }
    QImage made = make(path);
    if (made.isNull()) return {};
    ++made_;
    // A failed store only costs the next start a decode.
    QDir().mkpath(folder_);
    // QSaveFile writes to a temporary file and renames it on commit, so another thread never reads
    // a half-written thumbnail.
    QSaveFile file(stored);
    if (file.open(QIODevice::WriteOnly)) {
        const bool alpha = made.hasAlphaChannel();
        // JPG cannot hold transparency, so images with an alpha channel become PNG at the default
        // compression and the others JPG at quality 88.
        if (made.save(&file, alpha ? "PNG" : "JPG", alpha ? -1 : 88))
            file.commit();
        else
            file.cancelWriting();
    }
    return made;
}

} // namespace velmora
