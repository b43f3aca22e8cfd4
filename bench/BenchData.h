#pragma once
// Synthetic photos for the benchmarks: smooth colour fields with texture, so that JPEG files have
// a realistic size and decoding cost.

#include <QImage>
#include <QString>

namespace velmora::bench {

QImage SyntheticPhoto(int width, int height, int seed);

// Writes count photos "photo_NNNN.jpg" into folder unless they are already there. False on failure.
bool EnsurePhotos(const QString& folder, int count, int width, int height, QString* error);

} // namespace velmora::bench
