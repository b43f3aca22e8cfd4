#pragma once
// The compressor drop-down keeps each item's encoder name beside its description, so the stored
// index can be resolved from the box alone (the settings reader has no codec list of its own).

#include "media/CodecList.h"

class QComboBox;

namespace velmora {

void FillCodecBox(QComboBox* box, const QList<RecordingCodec>& codecs);
QList<RecordingCodec> CodecBoxItems(const QComboBox* box);
// Selects the item for a stored index; -1 when the box is empty.
int SelectStoredCodec(QComboBox* box, int stored);
QString CurrentCodecCode(const QComboBox* box);

} // namespace velmora
