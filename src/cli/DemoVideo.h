#pragma once
// The demo's video commercial: a moving test pattern made by the ffmpeg program.

#include <QSize>
#include <QString>

namespace velmora {

enum class DemoVideoResult { Made, Kept, NoFfmpeg, Failed };

// Writes an MPEG-4 video of the given size and length at 25 frames a second to path, under a
// temporary name renamed into place; a file already there is kept. note says what went wrong.
DemoVideoResult MakeDemoVideo(const QString& path, QSize size, int seconds, QString* note = nullptr);

} // namespace velmora
