#pragma once
// One recorded frame as a baseline JFIF picture, full-range YCbCr 4:2:0: what MJPEG players and
// FFmpeg's decoder (yuvj420p) expect of an AVI's MJPG stream. Encoded by libjpeg-turbo straight
// from the frame's RGB rows. Safe to call from several threads at once.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace velmora {

// The 1..100 quality of a recording (-1: the default) as libjpeg's quality.
int JpegQuality(int requested);

// The frame, scaled first when its size is not `size`; false with the reason.
bool EncodeJpegFrame(const QImage& frame, QSize size, int quality, QByteArray* out, QString* error);

} // namespace velmora
