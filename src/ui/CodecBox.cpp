/*
 * Fills the compressor drop-down, keeping each encoder name in the item's data, and reads both
 * back to turn a stored index into a selection.
 */
#include "ui/CodecBox.h"

#include <QComboBox>

namespace velmora {

void FillCodecBox(QComboBox* box, const QList<RecordingCodec>& codecs) {
    if (!box) return;
    // Blocks signals until return, since clear() and the first addItem() change the current index.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const RecordingCodec& c : codecs)
        box->addItem(c.description, c.code);
}

QList<RecordingCodec> CodecBoxItems(const QComboBox* box) {
    QList<RecordingCodec> codecs;
    if (!box) return codecs;
    for (int i = 0; i < box->count(); ++i)
        codecs.append({box->itemData(i).toString(), box->itemText(i)});
    return codecs;
}

int SelectStoredCodec(QComboBox* box, int stored) {
    if (!box || box->count() == 0) return -1;
    box->setCurrentIndex(ResolveCodecIndex(CodecBoxItems(box), stored));
    return box->currentIndex();
}

QString CurrentCodecCode(const QComboBox* box) {
    return box && box->currentIndex() >= 0 ? box->currentData().toString() : QString();
}

} // namespace velmora
