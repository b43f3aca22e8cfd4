#pragma once
// Writes the viewer's frames into an AVI file with one video stream. The caller's thread only
// hands over a copy of each frame; scaling, colour conversion, encoding and writing run on a
// worker thread behind a bounded queue (MJPEG frames are encoded on a few threads and written in
// their order). A full queue drops the frame and counts it, so a slow
// encoder never holds up the show; the same picture offered again right after itself takes no
// room of its own. Frame n of the file is the n-th frame offered, dropped ones
// included, so the recording keeps its timing.

#include "media/RecordingFile.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace velmora {

struct AviWriterOptions {
    QString path;  // an existing file of this name is replaced
    int width = 0; // every frame is scaled to this size
    int height = 0;
    int rate = 24;    // nominal frames per second
    QString encoder;  // an encoder name from the codec list; empty: uncompressed BGR24
    int quality = -1; // 1 (smallest) .. 100 (best); -1: the encoder's default
    int queueFrames = 8;
    int encoderThreads = 0;  // MJPEG frames encoded at once; 0: one per core, at most 4
    bool ffmpegJpeg = false; // MJPEG through FFmpeg's own encoder instead, to compare with
    // Runs on the worker before it takes on frame number index. Which frames a full queue drops
    // depends on the worker's pace; a test holds the worker here to make that pace its own.
    std::function<void(qint64 index)> beforeWrite;
    // The file below the muxer; empty: the file on disk. Tests make it fail.
    RecordingFileFactory file;
};

class AviWriter : public QObject {
    Q_OBJECT
public:
    explicit AviWriter(QObject* parent = nullptr);
    ~AviWriter() override; // closes an open file

    // Creates the file and starts the worker. False, with a readable reason, when the file or
    // the encoder cannot be set up; nothing is left open then.
    bool open(const AviWriterOptions& options, QString* error = nullptr);
    bool isOpen() const;

    // Offers the next frame (any size and format); false when it was dropped. The frame is
    // shared, not copied: it must own its pixels, not wrap a buffer that is drawn on later.
    bool push(const QImage& frame);

    // Writes what is queued, finishes the file and joins the worker. False when any write failed.
    bool close(QString* error = nullptr);

    // The system's words for the first failure ("No space left on device"); empty without one.
    QString failureCause() const;

    qint64 framesOffered() const;
    qint64 framesWritten() const;
    qint64 framesDropped() const;

signals:
    // A write or encode failed on the worker (a full disk, a deleted file); delivered on the owner's
    // thread once. Later frames are dropped; close() still finishes the file with the frames
    // written before, so it plays.
    void failed(const QString& message);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace velmora
