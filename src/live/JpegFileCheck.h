#pragma once
// A cheap look at a JPEG file that may still be being written: its frame header and its end
// marker, read with a few seeks instead of decoding the picture. Phones append data after the
// end marker, so the marker is also looked for behind the last scan, not only at the file's end.

#include <QString>

namespace velmora {

struct JpegFileCheck {
    qint64 size = -1;      // -1 when the file is missing or cannot be opened
    qint64 modified = 0;   // last change, ms since the epoch
    bool header = false;   // starts a JPEG and its frame header (size) is present
    bool complete = false; // header present and the end-of-image marker after the last scan
    bool damaged = false;  // the bytes present can never become a JPEG
    int width = 0;         // as shown, after the EXIF orientation
    int height = 0;
    int orientation = 1;
    QString reason; // why it is not complete
};

JpegFileCheck CheckJpegFile(const QString& path);

// For a file that stopped changing but shows no end marker: complete when it decodes whole.
void ConfirmJpegByDecoding(JpegFileCheck& check, const QString& path);

} // namespace velmora
