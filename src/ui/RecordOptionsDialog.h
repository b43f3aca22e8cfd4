#pragma once
// Asked at every start of an "Uncompressed" recording: the encoder and its quality for this
// recording only.

#include "media/CodecList.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace velmora {

class InterfaceTexts;

class RecordOptionsDialog : public QDialog {
    Q_OBJECT
public:
    RecordOptionsDialog(const QList<RecordingCodec>& codecs, const InterfaceTexts& texts,
                        QWidget* parent = nullptr);

    QString encoder() const; // empty: uncompressed
    int quality() const;     // -1: the encoder's default

private:
    QComboBox* encoders_;
    QSpinBox* quality_;
};

} // namespace velmora
