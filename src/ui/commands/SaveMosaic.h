#pragma once
// "Save mosaic": the viewer's base picture (no flying tile) as BMP or JPEG, by filter entry.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora {

class TForm1;

// The dialog's entries, in order; the second one saves a BMP, the others a JPEG.
QStringList MosaicFileFilters();

// Writes `picture` as 24-bit BMP (filterIndex 1) or JPEG (any other) under `chosenPath` with its
// extension replaced. Returns the written path, or an empty string with `error` set.
// The file appears whole or not at all.
QString SaveMosaicPicture(const QImage& picture, const QString& chosenPath, int filterIndex,
                          QString* error = nullptr);

class SaveMosaicCommand : public QObject {
    Q_OBJECT
public:
    struct Choice {
        QString path; // empty: cancelled
        QString filter;
    };
    using Chooser = std::function<Choice(QWidget* parent, const QString& title, const QString& folder,
                                         const QStringList& filters)>;

    explicit SaveMosaicCommand(TForm1* window);

    void SaveInitialMosaicFile();
    // Tests replace the modal dialog.
    Chooser chooseFile;

private:
    TForm1* window_;
};

} // namespace velmora
