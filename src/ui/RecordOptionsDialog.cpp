/*
 * Builds a small form with an encoder list and a quality spin box, and turns what was picked into
 * the encoder code and quality number a recording is opened with. The constructor fills both
 * controls; the two getters read them as they stand, so the caller asks for them after exec() has
 * returned Accepted.
 */
#include "ui/RecordOptionsDialog.h"

#include "config/LanguageFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace velmora {

RecordOptionsDialog::RecordOptionsDialog(const QList<RecordingCodec>& codecs, const InterfaceTexts& texts,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("RecordOptionsDialog"));
    setWindowTitle(texts.message(QStringLiteral("RecordOptionsTitle"), QStringLiteral("Recording options")));
    auto* form = new QFormLayout(this);
    encoders_ = new QComboBox(this);
    encoders_->setObjectName(QStringLiteral("EncoderBox"));
    // The operator sees the description; the code travels as item data, and encoder() returns
    // that.
    for (const RecordingCodec& c : codecs)
        encoders_->addItem(c.description, c.code);
    // Uncompressed was chosen in the list: it stays the choice unless the operator picks another.
    encoders_->setCurrentIndex(std::max(0, encoders_->findData(QString())));
    const QString codec = texts.text(336).isEmpty() ? QStringLiteral("Codec") : texts.text(336);
    form->addRow(codec, encoders_);
    quality_ = new QSpinBox(this);
    quality_->setObjectName(QStringLiteral("QualitySpin"));
    quality_->setRange(0, 100);
    // Shown in place of the minimum, so 0 reads as "Default" and not as the lowest quality.
    quality_->setSpecialValueText(texts.message(QStringLiteral("QualityDefault"), QStringLiteral("Default")));
    quality_->setValue(0);
    form->addRow(texts.message(QStringLiteral("Quality"), QStringLiteral("Quality")), quality_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QString RecordOptionsDialog::encoder() const {
    return encoders_->currentData().toString();
}

// The spin box's 0 becomes -1; 1 to 100 pass through unchanged.
int RecordOptionsDialog::quality() const {
    return quality_->value() == 0 ? -1 : quality_->value();
}

} // namespace velmora
