/*
 * Saves a mosaic as a large print through the window's own save command and checks the picture,
 * its cell list and what a stopped print leaves behind. init() writes a small library and a
 * settings file, opens the window on them and builds the mosaic. prepare() then replaces the file
 * and width dialogs with fixed answers, so the command runs without an operator. The print goes on
 * in the background after the command returns, so the tests wait until printJob() is empty before
 * they look at the folder.
 */
#include "TestPictures.h"
#include "config/IniFile.h"
#include "engine/PrintPlan.h"
#include "ui/EventLog.h"
#include "ui/MosaicBuilder.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/SourceLists.h"
#include "ui/TForm1.h"
#include "ui/commands/PrintJob.h"
#include "ui/commands/SaveMosaic.h"
#include "ui/commands/WindowCommands.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;

class TestSavePrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void printIsMadeInTheBackground();
    void stoppedPrintLeavesNoFile();

private:
    SaveMosaicCommand* prepare(const QString& chosen, int width);
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> window_;
    QStringList told_;
};

// A window on a small library with its mosaic initiated.
void TestSavePrint::init() {
    // The test object is the same for all test functions, so messages of the one before must be
    // cleared.
    told_.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    messages::setSink([this](messages::Kind, const QString& text) {
        told_ << text;
        return true;
    });
    const QString root = dir_->path();
    for (const char* f : {"Sources", "Library", "Settings", "Out"})
        QVERIFY(QDir(root).mkpath(QLatin1String(f)));
    testing::Patches(480, 360, 0).save(root + "/Sources/source.jpg", "JPG", 90);
    for (int i = 1; i <= 12; ++i)
        testing::Patches(320, 240, i).save(root + QStringLiteral("/Library/tile%1.jpg").arg(i), "JPG", 90);
    IniFile ini;
    // The settings have to be on disk before the window is made on the same root.
    ini.writeString("Settings", "Source path", root + "/Sources");
    ini.writeString("Settings", "Picture path", root + "/Library");
    ini.save(root + "/Settings/Velmora.ini");
    window_ = std::make_unique<TForm1>(root);
    // Cell size and amount are set before initiate(), which builds the mosaic from them.
    SetControlValue(window_.get(), "CellSpin", 24);
    SetControlValue(window_.get(), "AmountSpin", 16);
    window_->LoadPicture();
    QVERIFY(window_->builder()->initiate());
}

void TestSavePrint::cleanup() {
    // The window goes first, so that anything it says while closing still finds the sink. The
    // folder stays until the next init() replaces it and so outlives the window.
    window_.reset();
    messages::setSink({});
}

SaveMosaicCommand* TestSavePrint::prepare(const QString& chosen, int width) {
    SaveMosaicCommand* save = window_->findChild<WindowCommands*>()->saveMosaic();
    save->chooseFile = [chosen](QWidget*, const QString&, const QString&, const QStringList& filters) {
        // The chosen filter decides what is saved: the entry at PrintFilterIndex asks for a print.
        return SaveMosaicCommand::Choice{chosen, filters.at(PrintFilterIndex)};
    };
    save->choosePrintWidth = [width](QWidget*, int, int minimum, int maximum) {
        // Keeps the width within the limits the command hands over, so a test may ask for the
        // largest print without knowing what this mosaic allows.
        return std::clamp(width, minimum, maximum);
    };
    return save;
}

// The command returns at once with the work under way; the print and its cell list follow,
// the cells naming the pictures of the placement on screen.
void TestSavePrint::printIsMadeInTheBackground() {
    SaveMosaicCommand* save = prepare(dir_->filePath("Out/poster.png"), 1600);
    save->SaveInitialMosaicFile();
    QVERIFY(save->printJob());
    auto* progress = window_->findChild<QProgressDialog*>("PrintProgress");
    QVERIFY(progress && progress->isVisible());
    // With plain text a file name that looks like markup is shown as it is written.
    QCOMPARE(progress->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    QTRY_VERIFY_WITH_TIMEOUT(!save->printJob(), 60000);
    QVERIFY2(told_.size() == 1 && told_.first().contains("poster.png"), qPrintable(told_.join('\n')));

    const MosaicGrid& grid = window_->builder()->shown().grid;
    // Cells are whole pixels wide, so the print can be narrower than asked. With 30 columns, say,
    // 1600 / 30 gives 53 and the print is 1590 wide.
    const int cellWidth = 1600 / grid.columns;
    const QSize size = QImageReader(dir_->filePath("Out/poster.png")).size();
    QCOMPARE(size.width(), grid.columns * cellWidth);
    QFile csv(dir_->filePath("Out/poster.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    std::vector<PrintCell> cells;
    QString error;
    QVERIFY2(ParseCellsCsv(csv.readAll(), &cells, &error), qPrintable(error));
    QCOMPARE(cells.size(), std::size_t(grid.cellCount()));
    const PlacementList& placed = window_->mosaic().placement;
    // The placement counts from 1 and the cell list from 0, hence k + 1. Cell positions are column
    // and row times the cell size, without gaps.
    for (std::size_t k = 0; k < cells.size(); ++k) {
        QCOMPARE(cells[k].fileName, placed[k + 1].fileName);
        QCOMPARE(cells[k].rect.topLeft(),
                 QPoint(placed[k + 1].column * cellWidth, placed[k + 1].row * cells[k].rect.height()));
    }
    // Hidden files are listed as well, so a temporary file left beside the print would be found.
    QCOMPARE(QDir(dir_->filePath("Out")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"poster.csv", "poster.png"}));
}

void TestSavePrint::stoppedPrintLeavesNoFile() {
    // The largest width keeps the print busy long enough to be stopped. The stop must leave
    // neither a message nor a file, only a line in the event log.
    SaveMosaicCommand* save = prepare(dir_->filePath("Out/poster.jpg"), MaxPrintSide);
    save->SaveInitialMosaicFile();
    QVERIFY(save->printJob());
    window_->findChild<QProgressDialog*>("PrintProgress")->findChild<QPushButton*>()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!save->printJob(), 60000);
    QVERIFY2(told_.isEmpty(), qPrintable(told_.join('\n')));
    QCOMPARE(QDir(dir_->filePath("Out")).entryList(QDir::Files | QDir::Hidden), QStringList());
    const EventLog* log = window_->eventLog();
    bool stopped = false;
    // The log's rows count from 1.
    for (int r = 1; r <= log->eventCount(); ++r)
        stopped = stopped || log->entry(r).text.contains("Print stopped");
    QVERIFY(stopped);
}

QTEST_MAIN(TestSavePrint)
#include "tst_saveprint.moc"
