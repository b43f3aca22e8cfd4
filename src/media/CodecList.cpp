#include "media/CodecList.h"

namespace velmora {

QList<RecordingCodec> ListRecordingCodecs() {
    return {RecordingCodec{QString(), QStringLiteral("Uncompressed")}};
}

int ResolveCodecIndex(const QList<RecordingCodec>& codecs, int stored) {
    return stored >= 0 && stored < codecs.size() ? stored : 0;
}

} // namespace velmora
