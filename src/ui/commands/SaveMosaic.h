#pragma once
// "Save mosaic": the viewer's base picture (no flying tile) as BMP or JPEG, by filter entry, or
// the print: the same placement composed large from the library pictures, with its cell list.

#include "engine/MosaicModel.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora {

class TForm1;
class PrintJob;

// The dialog's entries, in order; the second one saves a BMP, the fourth the print, the others a JPEG.
QStringList MosaicFileFilters();
inline constexpr int PrintFilterIndex = 3;

// The widest print of the grid whose longer side stays within the print limit; 0 without a grid.
int MaxPrintWidth(const MosaicGrid& grid);

// The print's picture (.png kept, anything else .jpg) and its cell list beside it.
QString PrintPicturePath(const QString& chosenPath);
QString PrintCellsPath(const QString& picturePath);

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
    // The print's width in pixels, or 0 when cancelled.
    using WidthChooser = std::function<int(QWidget* parent, int suggested, int minimum, int maximum)>;

    explicit SaveMosaicCommand(TForm1* window);

    void SaveInitialMosaicFile();
    // Tests replace the modal dialogs.
    Chooser chooseFile;
    WidthChooser choosePrintWidth;
    // The print being made, if any.
    PrintJob* printJob() const { return job_; }

private:
    QString message(const char* key, const char* english) const;
    void startPrint(const QString& chosenPath);
    void printFinished(bool ok, const QString& error, const QStringList& log, const QString& picture,
                       const QString& cells);

    TForm1* window_;
    PrintJob* job_ = nullptr; // a child, cleared when it has finished
};

} // namespace velmora
