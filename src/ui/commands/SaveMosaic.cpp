/*
 * Saves the mosaic either as the picture on view or as a larger print. SaveInitialMosaicFile asks
 * for a path and filter, and the filter decides: the first three entries write the viewer's
 * picture at once, the last goes to startPrint. That one asks for a width, fills a PrintOrder,
 * checks both target files and leaves the work to a PrintJob, whose finished signal leads to
 * printFinished. job_ is set for as long as a print is under way and keeps a second one from
 * starting.
 */
#include "ui/commands/SaveMosaic.h"

#include "engine/ColourOps.h"
#include "engine/PrintPlan.h"
#include "platform/SafeWrite.h"
#include "ui/MosaViewer.h"
#include "ui/MosaicBuilder.h"
#include "ui/OperatorMessages.h"
#include "ui/PlainText.h"
#include "ui/TForm1.h"
#include "ui/commands/PrintJob.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QProgressDialog>
#include <stdexcept>

namespace velmora {

namespace {

SaveMosaicCommand::Choice dialogChoice(QWidget* parent, const QString& title, const QString& folder,
                                       const QStringList& filters) {
    // Starts as the first entry; the dialog overwrites it with the one picked. Its text is matched
    // against the filter list later, so it must be passed on unchanged.
    QString selected = filters.value(0);
    const QString path =
        QFileDialog::getSaveFileName(parent, title, folder, filters.join(QStringLiteral(";;")), &selected);
    return {path, selected};
}

int dialogWidth(QWidget* parent, const QString& title, const QString& prompt, int suggested, int minimum,
                int maximum) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::IntInput);
    // The range comes before the value, because a value set first would be clamped to the range in
    // force until then.
    dialog.setIntRange(minimum, maximum);
    dialog.setIntValue(suggested);
    dialog.setIntStep(100);
    MakeLabelsPlain(&dialog);
    // Zero can stand for cancelled because startPrint never passes a minimum below 1.
    return dialog.exec() == QDialog::Accepted ? dialog.intValue() : 0;
}

} // namespace

QStringList MosaicFileFilters() {
    // Qt separates a filter's patterns by spaces.
    return {QStringLiteral("All (*.bmp *.jpg)"), QStringLiteral("Bitmaps (*.bmp)"),
            QStringLiteral("Compressed Bitmaps (*.jpg)"), QStringLiteral("Print size (*.jpg *.png)")};
}

// Tries whole cell widths downwards from the widest that fits the columns, until the rows fit too.
// Were the limit 1000, a grid of 30 columns and 50 rows with 4 x 3 cells would start at 33; a
// width of 28 makes cells 21 high and 1050 in all, too much, while 27 makes them 20 high and
// exactly 1000, so the result is 27 * 30 = 810. It is 0 if not even one pixel per cell fits.
int MaxPrintWidth(const MosaicGrid& grid) {
    if (grid.columns < 1 || grid.rows < 1 || grid.cellWidth < 1 || grid.cellHeight < 1) return 0;
    for (int cell = MaxPrintSide / grid.columns; cell > 0; --cell)
        if (qint64(grid.rows) * DivRoundEven(qint64(cell) * grid.cellHeight, grid.cellWidth) <= MaxPrintSide)
            return cell * grid.columns;
    return 0;
}

// Only the last extension is replaced: "hall.v2.tif" becomes "hall.v2.jpg", and "hall.PNG" becomes
// "hall.png".
QString PrintPicturePath(const QString& chosenPath) {
    const QFileInfo chosen(chosenPath);
    const bool png = chosen.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    return chosen.dir().filePath(chosen.completeBaseName() +
                                 (png ? QStringLiteral(".png") : QStringLiteral(".jpg")));
}

QString PrintCellsPath(const QString& picturePath) {
    const QFileInfo picture(picturePath);
    return picture.dir().filePath(picture.completeBaseName() + QStringLiteral(".csv"));
}

// The extension follows the filter, not the typed name: "wall.jpg" with filterIndex 1 is written
// as "wall.bmp". An index of -1, for a filter that is not in the list, gives a JPEG.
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

    // Three bytes per pixel without alpha, whatever format the viewer holds.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return WritePictureSafely(path, rgb, bitmap ? "BMP" : "JPEG", -1, error) ? path : QString();
}

SaveMosaicCommand::SaveMosaicCommand(TForm1* window)
    : QObject(window), chooseFile(dialogChoice), window_(window) {
    // Set here and not in the initialiser list because the texts come from message(), which reads
    // window_; they are looked up at each call and so follow the current language.
    choosePrintWidth = [this](QWidget* parent, int suggested, int minimum, int maximum) {
        return dialogWidth(parent, message("PrintTitle", "Save mosaic"),
                           message("PrintWidthPrompt", "Width of the print (pixels):"), suggested, minimum,
                           maximum);
    };
    setObjectName(QStringLiteral("SaveMosaicCommand"));
    connect(window->menu().saveMosaic, &QAction::triggered, this, &SaveMosaicCommand::SaveInitialMosaicFile);
}

QString SaveMosaicCommand::message(const char* key, const char* english) const {
    return window_->texts().message(QLatin1String(key), QLatin1String(english));
}

void SaveMosaicCommand::SaveInitialMosaicFile() {
    const QImage picture = window_->viewer()->picture();
    if (picture.isNull()) {
        messages::warning(window_, message("NoMosaicToSave", "There is no mosaic to save yet."));
        return;
    }
    const QStringList filters = MosaicFileFilters();
    const Choice choice =
        chooseFile(window_, QStringLiteral("Save file"), window_->folders().dialogFolder(), filters);
    // An empty path is a cancelled dialog and ends without a message.
    if (choice.path.isEmpty()) return;
    if (filters.indexOf(choice.filter) == PrintFilterIndex) {
        startPrint(choice.path);
        return;
    }
    QString error;
    if (SaveMosaicPicture(picture, choice.path, int(filters.indexOf(choice.filter)), &error).isEmpty())
        messages::error(window_, error);
}

void SaveMosaicCommand::startPrint(const QString& chosenPath) {
    // Checked before the questions are asked, so nobody picks a width for a print that cannot
    // start.
    if (job_) {
        messages::warning(window_, message("PrintBusy", "A print is being made; wait until it is finished."));
        return;
    }
    const ShownMosaic& shown = window_->builder()->shown();
    const int maximum = MaxPrintWidth(shown.grid);
    if (maximum < 1) {
        messages::warning(window_, message("NoMosaicToPrint", "There is no mosaic to print yet."));
        return;
    }
    // The narrowest print is the grid's own width, 640 for 40 columns of 16. If that already
    // exceeds the maximum, the maximum becomes the only choice, which keeps the range valid.
    const int minimum = std::min(maximum, shown.grid.columns * shown.grid.cellWidth);
    const int width = choosePrintWidth(window_, maximum, minimum, maximum);
    if (width < 1) return;

    PrintOrder order;
    try {
        // The placement as the viewer shows it now, live changes included.
        order.plan = PlanPrint(shown.grid, window_->mosaic().placement, width);
        order.settings = shown.settings.composition;
        // The source goes along only when the settings mix it in; the job blurs it under the same
        // condition.
        if (order.settings.mix.mixes()) order.source = shown.source;
        order.sources.mask = shown.mask;
    } catch (const std::exception& e) {
        messages::error(window_, QString::fromLocal8Bit(e.what()));
        return;
    }
    order.picturePath = PrintPicturePath(chosenPath);
    order.cellsPath = PrintCellsPath(order.picturePath);
    QString error;
    // Both targets are tested before the job starts, so a file that cannot be replaced is reported
    // now and not after the composing.
    if (!CanReplaceFile(order.picturePath, &error) || !CanReplaceFile(order.cellsPath, &error)) {
        messages::error(window_, error);
        return;
    }

    auto* progress = new QProgressDialog(message("PrintComposing", "Composing the print %1 x %2 ...")
                                             .arg(order.plan.width())
                                             .arg(order.plan.height()),
                                         message("PrintCancel", "Cancel"), 0, 1000, window_);
    progress->setObjectName(QStringLiteral("PrintProgress"));
    MakeLabelsPlain(progress);
    progress->setWindowTitle(message("PrintTitle", "Save mosaic"));
    progress->setWindowModality(Qt::NonModal); // the show goes on meanwhile
    progress->setMinimumDuration(0);
    // Composing can reach 1000 while the cell list is still to be written. Without these two
    // settings the dialog would reset and hide itself at that point; it stays until finished
    // arrives.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    progress->show();

    // Copied before the order is moved into the job, as the handler below still needs both paths.
    const QString picture = order.picturePath, cells = order.cellsPath;
    job_ = new PrintJob(std::move(order), this);
    connect(job_, &PrintJob::progressed, progress, &QProgressDialog::setValue);
    // Cancelling only raises the job's flag; job_ stays set until finished has been delivered.
    connect(progress, &QProgressDialog::canceled, job_, &PrintJob::cancel);
    connect(job_, &PrintJob::finished, this,
            [this, progress, picture, cells](bool ok, const QString& error, const QStringList& log) {
                // The signal is sent from inside the thread's function, so the thread may still be
                // winding down; the job's destructor waits for it. job_ is cleared before the
                // result is reported, so a new print is possible from then on.
                progress->deleteLater();
                job_->deleteLater();
                job_ = nullptr;
                printFinished(ok, error, log, picture, cells);
            });
    window_->EventLogAppend(
        message("PrintStarted", "Print started: %1").arg(QDir::toNativeSeparators(picture)));
    job_->start();
}

// The composer's log lines are written first in all three outcomes. A stop by the operator is only
// logged, while success and failure also show a message.
void SaveMosaicCommand::printFinished(bool ok, const QString& error, const QStringList& log,
                                      const QString& picture, const QString& cells) {
    for (const QString& line : log)
        window_->EventLogAppend(line);
    if (ok) {
        window_->EventLogAppend(
            message("PrintSaved", "Print saved: %1").arg(QDir::toNativeSeparators(picture)));
        messages::information(
            window_, message("PrintSavedAs", "The print was saved as %1, the list of its cells as %2.")
                         .arg(QDir::toNativeSeparators(picture), QDir::toNativeSeparators(cells)));
    } else if (error.isEmpty()) {
        window_->EventLogAppend(
            message("PrintStopped", "Print stopped: %1").arg(QDir::toNativeSeparators(picture)));
    } else {
        window_->EventLogAppend(error);
        messages::error(window_, error);
    }
}

} // namespace velmora
