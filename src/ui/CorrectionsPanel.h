#pragma once
// The colour corrections of placed pictures: the six sliders with their labels, the live preview
// of a sample picture, reset, and opening another sample.

#include "engine/ColourOps.h"

#include <QImage>
#include <QObject>
#include <functional>

namespace velmora {

class TForm1;

class CorrectionsPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int SampleWidth = 480;

    explicit CorrectionsPanel(TForm1* window);

    // The six sliders as they stand.
    Corrections corrections() const;
    // The corrections as they stand now, safe to run on a worker thread later.
    std::function<void(QImage&)> correction() const;

    void ApplyFilters();
    void ResetFilters();
    void OpenBoothExample();

public slots:
    // Scales the picture to the sample width (height in proportion) and shows it corrected; a null
    // picture empties the preview.
    void SetCorrectionSample(const QImage& picture);

public:
    // False (and an empty preview) when the file cannot be read.
    bool LoadCorrectionSample(const QString& path);
    const QImage& CorrectionSample() const { return sample_; }

    // Asks for a picture file; tests put their own chooser here instead of the dialog.
    std::function<QString()> choosePicture;

private:
    QString askForPicture();

    TForm1* window_;
    QImage sample_;
};

} // namespace velmora
