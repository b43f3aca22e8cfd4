/*
 * Keeps a sample picture on show with the current slider settings applied to it. The constructor
 * looks the widgets up by object name and connects those it finds. A slider move or a click on
 * either check box runs ApplyFilters, which refreshes the labels and gives the preview a corrected
 * copy of sample_. New samples, whether from the sources panel's signal or from a file, go through
 * SetCorrectionSample, which stores them uncorrected. The slider values are not stored here:
 * corrections() reads them from the widgets on each call.
 */
#include "ui/CorrectionsPanel.h"

#include "engine/PictureRead.h"
#include "engine/Resample.h"
#include "ui/Labels.h"
#include "ui/OperatorMessages.h"
#include "ui/SourceLists.h"
#include "ui/TForm1.h"
#include "ui/panels/PicturePreview.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <cmath>

namespace velmora {

namespace {

// corrections() spells these object names out again, so renaming a slider means changing both
// places. A name that finds no slider is skipped without a message.
constexpr const char* Bars[] = {"BrightBar", "ContrastBar", "SaturationBar", "RedBar", "GreenBar", "BlueBar"};

QImage ReadPicture(const QString& path) {
    // Only the sample's width is needed: a JPEG is decoded at the smallest scale still that wide.
    return ReadPictureFile(path, nullptr, QSize(CorrectionsPanel::SampleWidth, 1));
}

} // namespace

CorrectionsPanel::CorrectionsPanel(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("CorrectionsPanel"));
    for (const char* name : Bars)
        if (auto* bar = window->findChild<QSlider*>(QLatin1String(name)))
            connect(bar, &QSlider::valueChanged, this, &CorrectionsPanel::ApplyFilters);
    for (const char* name : {"CorrectBox", "CorrectBox2"})
        if (auto* box = window->findChild<QCheckBox*>(QLatin1String(name)))
            connect(box, &QCheckBox::clicked, this, &CorrectionsPanel::ApplyFilters);
    if (auto* reset = window->findChild<QPushButton*>(QStringLiteral("ResetFilterBtn")))
        connect(reset, &QPushButton::clicked, this, &CorrectionsPanel::ResetFilters);
    if (auto* preview = window->findChild<PicturePreview*>(QStringLiteral("FilterImg"))) {
        connect(preview, &PicturePreview::doubleClicked, this, &CorrectionsPanel::OpenBoothExample);
        preview->setToolTip(QStringLiteral("Double-click to open another sample picture"));
    }
    // The sources panel makes the start-up sample from the current source picture; connected by
    // name so either side builds without the other.
    if (QObject* sources = window->sourceLists();
        sources && sources->metaObject()->indexOfSignal("correctionSampleChanged(QImage)") >= 0)
        connect(sources, SIGNAL(correctionSampleChanged(QImage)), this, SLOT(SetCorrectionSample(QImage)));
}

Corrections CorrectionsPanel::corrections() const {
    auto value = [this](const char* name) {
        // Looked up on every call; a slider that does not exist counts as 0.
        const auto* bar = window_->findChild<QSlider*>(QLatin1String(name));
        return bar ? bar->value() : 0;
    };
    Corrections c;
    c.brightness = value("BrightBar");
    c.contrast = value("ContrastBar");
    c.saturation = value("SaturationBar");
    c.red = value("RedBar");
    c.green = value("GreenBar");
    c.blue = value("BlueBar");
    return c;
}

std::function<void(QImage&)> CorrectionsPanel::correction() const {
    // The slider values are copied into the function here, on the calling thread. Running it later
    // reads no widget and does not see sliders moved in the meantime.
    return [c = corrections()](QImage& picture) { ApplyCorrections(picture, c); };
}

void CorrectionsPanel::ApplyFilters() {
    UpdateCorrectionLabels(window_, window_->texts());
    auto* preview = window_->findChild<PicturePreview*>(QStringLiteral("FilterImg"));
    if (!preview) return;
    // Works on a copy, so sample_ stays uncorrected and each slider move starts from the same
    // picture instead of adding to the last correction.
    QImage shown = sample_;
    ApplyCorrections(shown, corrections()); // whatever the two check boxes say
    preview->setPicture(shown);
}

void CorrectionsPanel::ResetFilters() {
    // setValue signals only a real change, so each slider that was not at 0 triggers its own
    // ApplyFilters, and one already at 0 triggers none.
    for (const char* name : Bars)
        if (auto* bar = window_->findChild<QSlider*>(QLatin1String(name))) bar->setValue(0);
}

void CorrectionsPanel::SetCorrectionSample(const QImage& picture) {
    sample_ = {};
    if (!picture.isNull()) {
        // 1920 x 1080 gives 480 * 1080 / 1920 = 270 rows. A strip of 5000 x 4 comes to 0.384,
        // which rounds to 0, so the lower limit of 1 keeps the size valid.
        const int height =
            std::max(1, int(std::nearbyint(double(SampleWidth) * picture.height() / picture.width())));
        // A picture that already has this size and format is taken over without another
        // resampling.
        sample_ = picture.size() == QSize(SampleWidth, height) && picture.format() == QImage::Format_RGB888
                      ? picture
                      : ResizePicture(picture, SampleWidth, height, LanczosFilter);
    }
    ApplyFilters();
}

bool CorrectionsPanel::LoadCorrectionSample(const QString& path) {
    const QImage picture = ReadPicture(path);
    // Called after a failed read as well: the null picture clears the former sample instead of
    // leaving it beside the error.
    SetCorrectionSample(picture);
    return !picture.isNull();
}

QString CorrectionsPanel::askForPicture() {
    QFileDialog dialog(window_, QStringLiteral("Open picture"), window_->folders().dialogFolder());
    dialog.setObjectName(QStringLiteral("OpenPictureDlg"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("All (*.bmp *.jpg *.jpeg *.png)"),
                           QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("JPEG pictures (*.jpg *.jpeg)"),
                           QStringLiteral("Portable Network Graphics (*.png)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void CorrectionsPanel::OpenBoothExample() {
    const QString path = choosePicture ? choosePicture() : askForPicture();
    // An empty path means the choice was cancelled; the present sample stays.
    if (path.isEmpty()) return;
    if (!LoadCorrectionSample(path)) {
        QString text = window_->texts().text(281);
        if (text.trimmed().isEmpty()) text = QStringLiteral("Could not read the picture");
        messages::warning(window_, text + QStringLiteral(": ") + QFileInfo(path).fileName());
    }
}

} // namespace velmora
