#pragma once
// The compressors offered for a recording: the video encoders of this FFmpeg build that the AVI
// muxer accepts, by their descriptions, then "Uncompressed".

#include <QList>
#include <QString>

namespace velmora {

struct RecordingCodec {
    QString code;        // encoder name for AviWriterOptions::encoder; empty for "Uncompressed"
    QString description; // the text of the list item
};

QList<RecordingCodec> ListRecordingCodecs();

// The item to select for a stored index: the index itself when it names an item, otherwise the
// default compressor, otherwise 0.
int ResolveCodecIndex(const QList<RecordingCodec>& codecs, int stored);

} // namespace velmora
