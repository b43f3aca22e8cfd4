#include "ui/commands/SaveMosaic.h"

#include "platform/SafeWrite.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace velmora {

namespace {

SaveMosaicCommand::Choice dialogChoice(QWidget* parent, const QString& title, const QString& folder,
                                       const QStringList& filters) {
    QString selected = filters.value(0);
    const QString path =
        QFileDialog::getSaveFileName(parent, title, folder, filters.join(QStringLiteral(";;")), &selected);
    return {path, selected};
}

} // namespace

QStringList MosaicFileFilters() {
    // Qt separates a filter's patterns by spaces.
    return {QStringLiteral("All (*.bmp *.jpg)"), QStringLiteral("Bitmaps (*.bmp)"),
            QStringLiteral("Compressed Bitmaps (*.jpg)")};
}

QString SaveMosaicPicture(const QImage& picture, const QString& chosenPath, int filterIndex, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return QString();
    };
    if (picture.isNull()) return fail(QStringLiteral("There is no mosaic picture to save."));
    const bool bitmap = filterIndex == 1;
    const QFileInfo chosen(chosenPath);
    const QString path = chosen.dir().filePath(chosen.completeBaseName() +
                                               (bitmap ? QStringLiteral(".bmp") : QStringLiteral(".jpg")));

    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return WritePictureSafely(path, rgb, bitmap ? "BMP" : "JPEG", -1, error) ? path : QString();
}

SaveMosaicCommand::SaveMosaicCommand(TForm1* window)
    : QObject(window), chooseFile(dialogChoice), window_(window) {
    setObjectName(QStringLiteral("SaveMosaicCommand"));
    connect(window->menu().saveMosaic, &QAction::triggered, this, &SaveMosaicCommand::SaveInitialMosaicFile);
}

void SaveMosaicCommand::SaveInitialMosaicFile() {
    const QImage picture = window_->viewer()->picture();
    if (picture.isNull()) {
        messages::warning(window_, QStringLiteral("There is no mosaic to save yet."));
        return;
    }
    const QStringList filters = MosaicFileFilters();
    const Choice choice =
        chooseFile(window_, QStringLiteral("Save file"), window_->folders().picturesFolder, filters);
    if (choice.path.isEmpty()) return;
    QString error;
    if (SaveMosaicPicture(picture, choice.path, int(filters.indexOf(choice.filter)), &error).isEmpty())
        messages::error(window_, error);
}

} // namespace velmora
