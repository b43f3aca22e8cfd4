#pragma once
// Opening a camera source with FFmpeg: the input devices registered once, the source's options,
// and a deadline or a stop request that any blocking call gives up on.

#include "media/CameraSources.h"

#include <QString>
#include <atomic>
#include <chrono>

extern "C" {
struct AVFormatContext;
}

namespace velmora::camera {

struct Interrupt {
    std::atomic<bool>* stop = nullptr;
    std::atomic<std::int64_t> deadline{0}; // steady-clock milliseconds; 0: none
    void expireIn(int ms);
    void clear() { deadline = 0; }
    bool due() const;
    bool expired() const; // the deadline passed (as opposed to a stop request)
};

// The input devices (v4l2, lavfi) and network protocols, once per process.
void RegisterInputs();

// Null, with the reason in error, when the source cannot be opened; a source that did not answer
// before the interrupt's deadline leaves the interrupt expired(). size and pixelFormat only
// reach a V4L2 device; other sources deliver what they deliver.
AVFormatContext* OpenSource(const CameraSource& source, const CameraFormat* format, Interrupt* interrupt,
                            QString* error);

QString ErrorText(int code);

} // namespace velmora::camera
