#pragma once
// The EXIF orientation of a photo: phones store the sensor's rows and say in a tag how the
// picture is to be turned to stand upright.

#include <QImage>
#include <cstddef>

namespace velmora {

// The orientation tag (1..8) of an APP1 segment's contents ("Exif\0\0" and a TIFF header);
// 1 when there is none or the segment cannot be read.
int ExifOrientation(const unsigned char* segment, size_t length);

// Orientations 5 to 8 turn the picture by a quarter: width and height change places.
inline bool SwapsAxes(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// The picture as it is to be shown. Format_RGB888 in, Format_RGB888 out.
QImage UprightPicture(const QImage& stored, int orientation);

} // namespace velmora
