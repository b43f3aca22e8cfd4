#pragma once
// An opened video file: the container, its video stream and (if wanted) its sound stream, each
// with a ready decoder, plus the conversions the player needs. Times are in 100 ns units counted
// from the first frame, so position 0 is always the first picture whatever the container says.

#include "media/VideoOrientation.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

extern "C" {
struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;
}

namespace velmora::player {

struct PacketDeleter {
    void operator()(AVPacket* packet) const;
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct FrameDeleter {
    void operator()(AVFrame* frame) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

PacketPtr NewPacket();
FramePtr NewFrame();

// Bounds for reading a file nobody vouches for quickly (the fuzzer's); zero: no bound.
struct ReadLimits {
    int maxPixels = 0;  // a decoder refuses larger frames
    int deadlineMs = 0; // from opening; FFmpeg gives up what it is doing after that
};

class MediaInput {
public:
    ~MediaInput();

    // Null, with the reason in error, when the file cannot be played (missing, empty, not a
    // container FFmpeg knows, or without a decodable video stream).
    static std::unique_ptr<MediaInput> open(const QString& path, bool withAudio, QString& error,
                                            const ReadLimits& limits = {});

    AVFormatContext* format() const { return format_; }
    AVCodecContext* video() const { return video_; }
    AVCodecContext* audio() const { return audio_; } // null without sound or when not wanted
    int videoStream() const { return videoIndex_; }
    int audioStream() const { return audioIndex_; }

    // How the video's pictures are turned to stand upright.
    Orientation orientation() const { return orientation_; }

    qint64 duration() const { return duration_; }           // 0 when unknown
    qint64 frameDuration() const { return frameDuration_; } // a guess from the frame rate
    // A frame time of the video or sound stream in 100 ns from the first frame; 0 when unknown.
    // Safe on any thread: the demuxer may grow its stream table while reading.
    qint64 videoUnits(int64_t timestamp) const;
    qint64 audioUnits(int64_t timestamp) const;
    // A length in the video stream's time base, in 100 ns.
    qint64 videoSpan(int64_t length) const;
    // Seeks the container so that the next packets start at or before position.
    bool seek(qint64 position);
    // The limits' deadline has passed.
    bool expired() const;

private:
    MediaInput() = default;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    Orientation orientation_;
    qint64 duration_ = 0;
    qint64 frameDuration_ = 400'000;
    qint64 origin_ = 0;   // the first frame's time
    qint64 deadline_ = 0; // steady-clock milliseconds; 0: none
    int videoBaseNum_ = 1, videoBaseDen_ = 1;
    int audioBaseNum_ = 1, audioBaseDen_ = 1;
};

// Decoded frames to RGB32 pictures, one conversion per frame, turned upright by the stream's
// orientation (a quarter turn swaps width and height).
class FrameConverter {
public:
    explicit FrameConverter(Orientation orientation = {}) : orientation_(orientation) {}
    ~FrameConverter();
    QImage convert(const AVFrame* frame);

private:
    SwsContext* context_ = nullptr;
    Orientation orientation_;
};

// Decoded sound to interleaved samples in the output's layout.
class SoundConverter {
public:
    enum class Sample { Int16, Int32, Float, UInt8 };
    SoundConverter(const AVCodecContext* source, int rate, int channels, Sample sample);
    ~SoundConverter();
    bool valid() const { return context_ != nullptr; }
    QByteArray convert(const AVFrame* frame);

private:
    SwrContext* context_ = nullptr;
    int rate_;
    int channels_;
    int bytesPerSample_;
    int format_;
};

// The frame with the given index (from 0), or the last one of a shorter file.
QImage ReadFrameAt(const QString& path, int index, QString& error, const ReadLimits& limits = {});

QString AvErrorText(int code);

} // namespace velmora::player
