#pragma once
// The main window: owns the shared state for the life of the process and assembles the
// subsystems; the work itself lives in the engine, the panels and the controllers it wires.

#include "config/AppSettings.h"
#include "config/LanguageFile.h"
#include "engine/MosaicModel.h"
#include "engine/RandomGenerator.h"
#include "live/PictureQueue.h"
#include "platform/Folders.h"
#include "ui/AppState.h"
#include "ui/MainMenu.h"

#include <QMainWindow>
#include <memory>

class QTabWidget;
class QTimer;

namespace velmora {

class EventLog;
class LanguageMenu;
class MosaicBuilder;
class MosaViewer;
class SourceLists;
class StatusBarPanels;
class WindowLayout;

// The engine's tables, allocated once.
struct MosaicData {
    LibraryTables library;
    MosaicGrid grid;
    CellTables cells;
    PlacementList placement = makePlacementList();
    SignatureSlots signatureSlots;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(const QString& dataDir = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Operator commands.
    void LoadPicture();
    void MultiSourceDblClick();
    void AnalyzeAndInitiate(QObject* sender);
    void StartProcess(QObject* sender);
    void MakeNewMosaic();
    void AutoStartNewMosaic();
    void ResetViewer();
    void ExitApplication();
    void FormDestroy();
    void SaveEventlog();
    // The current source picture changed: "Start Dynamics" waits for the next Initiate.
    void WithdrawStart();

    void EventLogAppend(const QString& text);
    // Always the data folder's settings file, also after a project was opened.
    bool WriteSettingsFile(QString* error = nullptr);
    // The settings as the controls, folders and lists hold them now.
    AppSettings CurrentSettings();
    // Into the controls, folders and lists, as reading a settings file does.
    void ApplySettings(const AppSettings& settings);
    // SIGTERM and SIGINT: open boxes close, the settings are saved without a question (a failure
    // goes to the event log and stderr) and the program quits.
    void TerminateFromSignal();

    const FolderSet& folders() const { return folders_; }
    FolderSet& folders() { return folders_; } // the Locations tab changes the working folders
    AppFlags& flags() { return flags_; }
    const AppSettings& settings() const { return settings_; } // as last read or written
    SharedPictures& pictures() { return pictures_; }
    MosaicData& mosaic() { return *mosaic_; }
    EventLog* eventLog() const { return eventLog_; }
    const InterfaceTexts& texts() const { return texts_; }
    MosaViewer* viewer() const { return viewer_; }
    RandomGenerator& random() { return random_; }
    StatusBarPanels* statusPanels() const { return statusPanels_; }
    SourceLists* sourceLists() const { return sources_; }
    MosaicBuilder* builder() const { return builder_; }
    const MainMenu& menu() const { return menu_; }
    // The library list in show order; the Images grid is a view of it.
    PictureQueue& pictureQueue() { return pictureQueue_; }
    WindowLayout* windowLayout() const { return layout_; }

signals:
    void sourceLoaded();
    void mosaicShown(); // after an operator's Initiate
    void mosaicBuilt(); // after every mosaic built, before the show goes on with it
    void dynamicsToggled(bool running);
    void interludeRestarted();
    void newMosaicStarting(); // a new mosaic is built during the show
    void liveCycleRestart();
    void resetRequested();
    void closingSecondaryWindows();
    void stopVideoRequested();
    void stopRecordingRequested();
    void languageChanged();
    void firstActivation(); // the window's first activation, once the window is on screen

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate(const QString& dataDir);
    void FormActivate();
    void buildWindow();
    void wireCommands();
    void ReadSettingsFile(const QString& path);
    void ApplyLanguage(const InterfaceTexts& texts);
    void SetStringGrids();
    void refreshConsole();
    void closeSecondaryWindows();
    // The save of every exit: a failure asks "Retry / Quit without saving", unless a signal ends
    // the program. Runs once per shutdown, however many exit paths follow each other.
    void saveSettingsOnExit();
    QString text(int n) const { return texts_.text(n); }
    void showError(const QString& message);

    FolderSet folders_;
    AppFlags flags_;
    AppSettings settings_;
    InterfaceTexts texts_;
    QList<SettingProblem> settingProblems_; // told once the event log has its start lines
    SharedPictures pictures_;
    std::unique_ptr<MosaicData> mosaic_;
    RandomGenerator random_;
    PictureQueue pictureQueue_;

    MainMenu menu_;
    StatusBarPanels* statusPanels_ = nullptr;
    EventLog* eventLog_ = nullptr;
    LanguageMenu* languageMenu_ = nullptr;
    MosaViewer* viewer_ = nullptr;
    WindowLayout* layout_ = nullptr;
    SourceLists* sources_ = nullptr;
    MosaicBuilder* builder_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    bool building_ = false;
    bool readingSource_ = false; // the show's source picture is being read off the UI thread
    bool startOffered_ = false;
    bool mosaicBuilt_ = false;
    bool exitSaving_ = false; // the exit's save (and its question) is under way
    bool exitSaved_ = false;
    bool signalled_ = false;
};

} // namespace velmora
