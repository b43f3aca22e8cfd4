#pragma once
// The small rules of a viewer recording, kept apart from the window so they are checked alone.

#include <QString>
#include <QtGlobal>

namespace velmora {

// Milliseconds between two frames at a rate in frames per second (24 gives 42).
int FrameIntervalMs(int rate);

// The recording's file name: its extension replaced by ".avi", or ".avi" appended.
QString AviFileName(const QString& name);
// The same name with another extension (".mp4" for the conversion's output).
QString WithExtension(const QString& name, const QString& extension);

// The operator's limit: more than `seconds` whole seconds have passed; 0 means no limit.
bool DurationExceeded(qint64 elapsedMs, int seconds);

// Frames to write at a tick so the file keeps the wall clock's time when ticks come late:
// `written` frames so far since `sinceMs`, at `rate`. At least one, at most a second's worth.
int FramesDue(qint64 sinceMs, qint64 nowMs, qint64 written, int rate);

} // namespace velmora
