#pragma once
// The FFmpeg side of a recording: one encoder (or raw bottom-up BGR24 rows), the AVI muxer and the
// file. Not thread-safe; the writer's worker drives it after open().

#include "media/AviWriter.h"
#include "media/RecordingFile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavformat/version.h>
}
// FFmpeg 7 made the write callback's buffer const.
#define AVIO_WRITE_TAKES_CONST (LIBAVFORMAT_VERSION_MAJOR >= 61)

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct AVIOContext;
struct SwsContext;

namespace velmora {

class AviSink {
public:
    AviSink() = default;
    ~AviSink(); // abandons an unfinished file as it is
    AviSink(const AviSink&) = delete;
    AviSink& operator=(const AviSink&) = delete;

    // Sets up the encoder, then replaces the file and writes its header. On failure nothing is
    // open and no new file is left behind.
    bool open(const AviWriterOptions& options, QString* error);

    // Scales and encodes frame number `index`; the packets written (0 while an encoder holds
    // frames back), or -1 with the reason. After a failure it writes nothing more.
    int write(const QImage& frame, qint64 index, QString* error);

    // MJPEG is encoded outside (JpegFrame, on several threads): true then, and the frames come to
    // writeJpeg() instead of write().
    bool takesJpeg() const { return jpeg_; }
    QSize jpegSize() const { return {width_, height_}; }
    int jpegQuality() const { return jpegQuality_; }
    // Writes one encoded frame as frame number `index`; as write().
    int writeJpeg(const QByteArray& jpeg, qint64 index, QString* error);

    // Drains the encoder, writes the index and closes the file; packets written or -1. After a
    // failure the file keeps the whole frames written before it and still plays.
    int finish(QString* error);

    // The system's words for the last failure ("No space left on device").
    QString cause() const { return cause_; }

private:
    int encode(const QImage& frame, qint64 index, QString* error);
    int packJpeg(const QByteArray& jpeg, qint64 index, QString* error);
    int settle(int packets, const QString& why, QString* error);
    int drain(QString* error);
    int put(QString* error); // the packet in packet_
    bool makeRoom(int64_t bytes, int64_t entries, QString* error);
    bool flushIo(QString* error);
    QString failure(const char* what, int averror);
    void release();

    bool checkSometimes(QString* error);

#if AVIO_WRITE_TAKES_CONST
    using IoBytes = const uint8_t;
#else
    using IoBytes = uint8_t;
#endif
    static int writeIo(void* opaque, IoBytes* buf, int size);
    static int64_t seekIo(void* opaque, int64_t offset, int whence);

    QString path_;
    int width_ = 0, height_ = 0, rate_ = 24;
    int codedWidth_ = 0, codedHeight_ = 0; // what the encoder takes; at most 3 pixels less
    bool raw_ = false;
    bool jpeg_ = false;
    int jpegQuality_ = 0;
    int rawStride_ = 0;
    std::unique_ptr<RecordingFile> file_;
    int ioErrno_ = 0;
    QString cause_;
    bool broken_ = false;   // a failure: nothing more is written
    bool torn_ = false;     // a frame stopped part way: the muxer counts a frame the file lacks
    int64_t committed_ = 0; // the file's length up to the last whole frame
    int64_t reservedEnd_ = 0;
    int64_t entries_ = 0; // frames in the index so far, the muxer's empty ones included
    AVCodecContext* codec_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVFrame* frame_ = nullptr;    // the encoder's input
    AVFrame* rawFrame_ = nullptr; // uncompressed rows before they are turned bottom-up
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    int swsTarget_ = -1; // AVPixelFormat handed to swscale
    int swsWidth_ = 0, swsHeight_ = 0, swsFormat_ = -1;
    bool fullRange_ = false;
    std::chrono::steady_clock::time_point lastSync_{};
};

} // namespace velmora
