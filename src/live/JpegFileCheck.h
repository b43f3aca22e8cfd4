#pragma once
// A cheap look at a JPEG file that may still be being written: its frame header and its end
// marker, read with a few seeks instead of decoding the picture.

#include <QString>

namespace velmora {

struct JpegFileCheck {
    qint64 size = -1;      // -1 when the file is missing or cannot be opened
    qint64 modified = 0;   // last change, ms since the epoch
    bool header = false;   // starts a JPEG and its frame header (size) is present
    bool complete = false; // header present and the file ends with the end-of-image marker
    bool damaged = false;  // the bytes present can never become a JPEG
    int width = 0;
    int height = 0;
    QString reason; // why it is not complete
};

JpegFileCheck CheckJpegFile(const QString& path);

} // namespace velmora
