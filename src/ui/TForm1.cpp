/*
 * Runs the main window: it builds the subsystems, loads settings and source pictures, starts
 * mosaic builds and the show, and saves settings on exit. FormCreate sets the order of start-up,
 * because controls must exist before settings are applied to them. Afterwards the subsystems are
 * reached mostly through signals, while flags_, building_, startOffered_ and mosaicBuilt_ hold the
 * shared state that refreshConsole turns into enabled controls. Events keep running during builds
 * and during reads in a show, so LoadPicture and AnalyzeAndInitiate guard against being entered
 * again.
 */
#include "ui/TForm1.h"

#include "config/IniFile.h"
#include "engine/ColourOps.h"
#include "engine/SourcePicture.h"
#include "media/FfmpegLog.h"
#include "platform/SafeWrite.h"
#include "ui/CameraController.h"
#include "ui/CinemaController.h"
#include "ui/Commercials.h"
#include "ui/ConsoleState.h"
#include "ui/CorrectionsPanel.h"
#include "ui/EventLog.h"
#include "ui/EventLogFile.h"
#include "ui/EventsFlowing.h"
#include "ui/FfmpegMessages.h"
#include "ui/FramesPanel.h"
#include "ui/GreyAnalysisPanel.h"
#include "ui/GuestsController.h"
#include "ui/Labels.h"
#include "ui/LanguageApplier.h"
#include "ui/LanguageMenu.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/MosaicBuilder.h"
#include "ui/OperatorMessages.h"
#include "ui/PreviewPlayer.h"
#include "ui/ProjectController.h"
#include "ui/Recorder.h"
#include "ui/ScenarioBuilder.h"
#include "ui/SettingsBinder.h"
#include "ui/Skins.h"
#include "ui/SourceLists.h"
#include "ui/SourcesPanel.h"
#include "ui/StatusBarPanels.h"
#include "ui/ViewerWindowControl.h"
#include "ui/WindowLayout.h"
#include "ui/commands/WindowCommands.h"
#include "ui/panels/ColourSwatch.h"
#include "ui/panels/PicturePreview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace velmora {

namespace {

// Searches the whole tree below root and gives null when no object has both the name and the type,
// so callers check before use.
template <typename T> T* child(const QObject* root, const char* name) {
    return root->findChild<T*>(QLatin1String(name));
}

} // namespace

TForm1::TForm1(const QString& dataDir, QWidget* parent) : QMainWindow(parent) {
    FormCreate(dataDir);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(const QString& dataDir) {
    setObjectName(QStringLiteral("Form1"));
    flags_ = AppFlags{};
    mosaic_ = std::make_unique<MosaicData>();
    mosaic_->grid.cellAspect = 0.67f;

    eventLog_ = new EventLog(this);
    FfmpegLog::instance(); // collects from now on; handed to the log once it has its start lines
    buildWindow();
    wireCommands();
    layout_->hideStartupTabs();

    // Everything below takes its paths from folders_, so they are derived before the settings file
    // is read.
    folders_ = deriveFolders(dataDir);
    settings_.settings.recordingPath = folders_.recordingFolder;
    random_.seedFromClock();

    // Applying the settings already ends in a LoadPicture. It is called again once SourcesInit has
    // been given the folders and flags, so that the picture matches the current index after that
    // step.
    ReadSettingsFile(folders_.currentSettingsFile);
    sources_->SourcesInit(folders_, flags_, random_);
    LoadPicture();

    languageMenu_->ListLanguages(folders_.languagesFolder(), flags_.languageName);
    // Told now, once, rather than only when the show is over and nothing can be done about it.
    if (QString why; !CanReplaceFile(folders_.settingsFile(), &why))
        messages::warning(this,
                          why + QStringLiteral("\n") +
                              texts_.message(QStringLiteral("SettingsNotWritable"),
                                             QStringLiteral("The settings of this run cannot be kept.")));
    ApplySkin(flags_.skinIndex);
    setWindowTitle(QStringLiteral("Velmora"));
    UpdateLabels(this, texts_);
    SetStringGrids();

    // Removed at each start, so an index left by an earlier run is not carried into this one.
    QFile::remove(folders_.libraryIndexFile());

    layout_->showFirstPages();
    statusPanels_->refreshDate();

    eventLog_->writeStartLines(text(100));
    new EventLogFile(eventLog_, folders_.dataFolder + QStringLiteral("/Logs"), QDateTime::currentDateTime(),
                     texts_.message(QStringLiteral("EventLogNotKept"),
                                    QStringLiteral("The event log is not kept on disk")),
                     this);
    EventLogAppend(CountLine(text(101), flags_.sourceCount));
    EventLogAppend(CountLine(text(102), flags_.commercialCount));
    EventLogAppend(QStringLiteral("%1: %2").arg(text(103), QFileInfo(flags_.sourcePicturePath).fileName()));
    // Notices and setting problems were gathered before the log had its start lines; they are
    // written only now so that they follow them.
    for (const QString& line : sources_->takeNotices())
        EventLogAppend(line);
    for (const SettingProblem& problem : settingProblems_)
        EventLogAppend(SettingProblemText(problem, texts_));
    new FfmpegMessages(this);

    // The slider may never have reported a change, so its position is copied once by hand; later
    // changes arrive through valueChanged.
    if (auto* wait = child<QSlider>(this, "WaitBar")) flags_.waitBarPosition = wait->value();
    statusPanels_->refreshMemory();
    // Set last, when the settings, the lists and the log are all in place.
    flags_.formReady = true;
}

// Creation order matters here: the layout takes the viewer and the log, and the subsystems look up
// controls by name, so the layout's widgets have to exist before them.
void TForm1::buildWindow() {
    menu_ = MainMenu::build(this);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusPanels_ = new StatusBarPanels(statusBar());
    languageMenu_ = new LanguageMenu(menu_.languages, this);
    viewer_ = new MosaViewer;
    layout_ = new WindowLayout(this, viewer_, eventLog_);
    setCentralWidget(layout_->central());
    sources_ = new SourceLists(this);
    builder_ = new MosaicBuilder(this);
    // Subsystems: each wires itself to the window's signals and named controls.
    new ViewerWindowControl(this);
    new WindowCommands(this);
    // The sources panel is constructed first, as the argument, and handed to the player that
    // serves its preview signals.
    new PreviewPlayer(this, new SourcesPanel(this));
    new CorrectionsPanel(this);
    new FramesPanel(this);
    new GreyAnalysisPanel(this);
    auto* live = new LiveController(this); // after the panels whose corrections, frame and lists it reads
    new Commercials(this, live);
    new CinemaController(this); // after the live show, whose pause it waits for
    new ScenarioBuilder(this, new ProjectController(this));
    new Recorder(this); // after the cinema, whose steps it records
    new CameraController(this);
    new GuestsController(this, live); // after the live show, whose landings and queue it follows
    layout_->fitToScreen();

    clockTimer_ = new QTimer(this);
    // The panel shows hours and minutes, so a refresh every 30 seconds leaves it at most about
    // half a minute behind.
    clockTimer_->setInterval(30'000);
    connect(clockTimer_, &QTimer::timeout, statusPanels_, &StatusBarPanels::refreshDate);
    clockTimer_->start();
}

void TForm1::wireCommands() {
    connect(menu_.exit, &QAction::triggered, this, &TForm1::ExitApplication);
    connect(menu_.saveLog, &QAction::triggered, this, &TForm1::SaveEventlog);
    connect(menu_.reset, &QAction::triggered, this, &TForm1::ResetViewer);
    // The button passes itself as the sender, which is how AnalyzeAndInitiate tells the operator's
    // press from an automatic rebuild.
    if (auto* b = child<QPushButton>(this, "InitBtn"))
        connect(b, &QPushButton::clicked, this, [this, b] { AnalyzeAndInitiate(b); });
    if (auto* b = child<QPushButton>(this, "StartBtn"))
        connect(b, &QPushButton::clicked, this, [this, b] { StartProcess(b); });
    if (auto* b = child<QPushButton>(this, "Button9"))
        connect(b, &QPushButton::clicked, this, &TForm1::FormDestroy);
    if (auto* list = child<QListWidget>(this, "MultiSource"))
        connect(list, &QListWidget::itemDoubleClicked, this, &TForm1::MultiSourceDblClick);
    if (auto* gray = child<QCheckBox>(this, "CBForceGray"))
        connect(gray, &QCheckBox::clicked, this, &TForm1::MultiSourceDblClick);
    if (auto* engine = child<QComboBox>(this, "EngineBox"))
        connect(engine, &QComboBox::currentIndexChanged, this, [this] {
            EngineBoxChange(this);
            refreshConsole(); // a running show keeps its rebuild blocks locked
        });
    for (const char* name :
         {"RelaxBar", "Qbar", "DistBar", "BlendBar2", "ColBar2", "StartSizeBar", "BlendBar", "ShowBar",
          "FlyBar", "SleepBar", "WaitBar", "BoothBar", "PictBar", "ComBar"}) {
        // The slot keeps only the pointer to the name, which is a string literal and lives as long
        // as the program.
        if (auto* bar = child<QSlider>(this, name))
            connect(bar, &QSlider::valueChanged, this, [this, name](int value) {
                UpdateLabels(this, texts_);
                if (qstrcmp(name, "WaitBar") == 0) flags_.waitBarPosition = value;
            });
    }
    auto geometry = [this] {
        // Qt does not support exceptions leaving a slot, so a failure in the geometry is caught
        // here and shown as a message.
        try {
            builder_->ShapeBarChange();
        } catch (const std::exception& e) {
            showError(QString::fromUtf8(e.what()));
        }
    };
    for (const char* name : {"CellSpin", "AmountSpin", "RefreshSpin"})
        if (auto* spin = child<QSpinBox>(this, name)) connect(spin, &QSpinBox::valueChanged, this, geometry);
    if (auto* shape = child<QSlider>(this, "ShapeBar"))
        connect(shape, &QSlider::valueChanged, this, geometry);
    connect(languageMenu_, &LanguageMenu::languageApplied, this,
            [this](const QString& name, const InterfaceTexts& texts) {
                flags_.languageName = name;
                ApplyLanguage(texts);
            });
}

bool TForm1::event(QEvent* e) {
    // Each activation refreshes the memory figure, whereas FormActivate does its work only the
    // first time.
    if (e->type() == QEvent::WindowActivate) {
        FormActivate();
        statusPanels_->refreshMemory();
    }
    // Without a window manager (a kiosk's bare X server) the window may never be activated; its
    // first showing then does the first activation's work, before any queued command.
    if (e->type() == QEvent::Show && !flags_.activatedOnce)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return QMainWindow::event(e);
}

void TForm1::FormActivate() {
    if (flags_.activatedOnce) return;
    flags_.activatedOnce = true; // first: a message box below activates the window again
    // The viewer takes the swatch's colour before firstActivation is emitted, so listeners find
    // the background already set.
    if (auto* back = child<ColourSwatch>(this, "BackCol")) viewer_->setBackground(back->colour());
    statusPanels_->refreshMemory();
    emit firstActivation();
    if (building_) return; // the build sets the geometry it uses, and its labels
    try {
        builder_->ShapeBarChange();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TForm1::EventLogAppend(const QString& line) {
    eventLog_->append(line);
}

void TForm1::showError(const QString& message) {
    messages::error(this, message);
}

void TForm1::ReadSettingsFile(const QString& path) {
    QString refused;
    const IniFile ini = IniFile::load(path, &refused);
    // A refusal is reported, yet whatever load returned is still applied, so the controls get
    // their values in either case.
    if (!refused.isEmpty()) showError(refused);
    settingProblems_.clear();
    ApplySettings(ReadAppSettings(ini, settings_, &settingProblems_));
}

// The order counts: controls and flags first, then the stored selection, which settles the current
// source, and only then the picture, whose path depends on that index.
void TForm1::ApplySettings(const AppSettings& settings) {
    settings_ = settings;
    ApplySettingsToControls(this, settings_, folders_, flags_);
    layout_->showSourceView(settings_.settings.sourceview);
    flags_.codecIndex = int(ControlValue(this, "CodecBox", settings_.settings.codec));
    sources_->RestoreSelection(settings_.scenario, flags_);
    WithdrawStart();
    LoadPicture();
}

bool TForm1::WriteSettingsFile(QString* error) {
    // A file too large to read is replaced: its lines were never the program's settings.
    IniFile ini = IniFile::load(folders_.settingsFile());
    // The current values are written into what was loaded from disk. CurrentSettings also
    // refreshes settings_, so the invert setting copied to the flags below is the one just
    // collected.
    WriteAppSettings(CurrentSettings(), ini);
    flags_.reverseFlying = settings_.others.invert;
    return ini.save(folders_.settingsFile(), error);
}

// More than a getter: it replaces settings_ with what the controls show now, starting from the old
// values, and adds the selection from the lists.
AppSettings TForm1::CurrentSettings() {
    settings_ = CollectSettingsFromControls(this, settings_, folders_, flags_);
    sources_->StoreSelection(settings_.scenario, flags_);
    return settings_;
}

void TForm1::saveSettingsOnExit() {
    // Several exit paths lead here, and quitting can close the window and so call it again.
    // exitSaved_ stops a second save; exitSaving_ stops a nested one while the question below is
    // open.
    if (exitSaved_ || exitSaving_) return;
    exitSaving_ = true;
    for (;;) {
        QString error;
        if (WriteSettingsFile(&error)) break;
        std::fprintf(stderr, "velmora: settings not saved: %s\n", qPrintable(error));
        // After a signal no question is asked: the error goes to the log and the exit continues.
        if (!signalled_) {
            const QString question = error + QStringLiteral("\n\n") +
                                     texts_.message(QStringLiteral("SettingsNotSaved"),
                                                    QStringLiteral("The settings were not saved."));
            const bool retry = messages::retryOrQuit(
                this, question, texts_.message(QStringLiteral("RetrySave"), QStringLiteral("Retry")),
                texts_.message(QStringLiteral("QuitWithoutSaving"), QStringLiteral("Quit without saving")));
            // The signal can arrive while the question is open, so it is checked again; a Retry
            // answer counts only without one.
            if (retry && !signalled_) continue;
        }
        if (signalled_) EventLogAppend(error);
        break;
    }
    exitSaving_ = false;
    // Set even when the operator quits without saving, so a later exit step does not ask again.
    exitSaved_ = true;
}

void TForm1::TerminateFromSignal() {
    // Set before the open question is ended, so that the save loop finds the signal as soon as the
    // question returns.
    signalled_ = true;
    messages::stopAsking();
    if (exitSaving_) return; // the exit under way sees the signal and ends
    closeSecondaryWindows();
    emit stopRecordingRequested();
    saveSettingsOnExit();
    QApplication::quit();
}

void TForm1::ApplyLanguage(const InterfaceTexts& texts) {
    // The texts are stored first, because text() and the signal's listeners read them from the
    // window.
    texts_ = texts;
    ApplyCaptions(this, texts_);
    RefillLists(this, texts_);
    UpdateLabels(this, texts_);
    setWindowTitle(text(99).trimmed().isEmpty() ? QStringLiteral("Velmora") : text(99).trimmed());
    statusPanels_->setMode(flags_.dynamicsRunning ? text(133) : text(119));
    // During a build the status panel is left alone; the build's closing step writes the same text
    // in the new language.
    if (!building_) statusPanels_->setStatus(text(90));
    refreshConsole(); // the captions just written are the design's, not the show's
    // Comes last, so listeners that fetch texts, such as the grid titles of the sources panel, get
    // the new ones.
    emit languageChanged();
}

void TForm1::SetStringGrids() {
    eventLog_->setHeaders(QLatin1Char(' ') + text(144), QLatin1Char(' ') + text(145));
}

void TForm1::LoadPicture() {
    // A call while the show's read is under way: that read takes the newest choice when it ends.
    if (readingSource_) return;
    QString path;
    LoadedSource loaded;
    auto* grayBox = child<QCheckBox>(this, "CBForceGray");
    // The check box is read once, before reading starts, and its value is copied into the
    // function. That function therefore touches no widget while events are flowing.
    const bool gray = grayBox && grayBox->isChecked();
    auto read = [gray](const QString& file) {
        LoadedSource result = LoadSourcePicture(file);
        if (result.ok() && gray) result.picture = ToGrayscale(result.picture);
        return result;
    };
    do {
        path = sources_->sourcePath(flags_.currentSourceIndex);
        EventLogAppend(text(104) + QLatin1Char(' ') + path);
        if (path.isEmpty()) return; // nothing current (empty list or no '2' in a stored selection)
        // With no show running the read simply blocks, and the break skips the comparison at the
        // end of the loop: no event could have changed the choice meanwhile.
        if (!flags_.dynamicsRunning) {
            loaded = read(path);
            break;
        }
        // A large source takes a good part of a second to read: the show's frames go on meanwhile,
        // with the console held as during a build so that nothing builds on the old picture.
        readingSource_ = true;
        // The former value is put back afterwards, so a load made inside a build does not release
        // the console early: true stays true.
        const bool wasBuilding = std::exchange(building_, true);
        refreshConsole();
        // Events run during this call, so the operator may choose another source. If A is being
        // read and B is chosen, the nested LoadPicture returns at once, and the loop condition
        // then sees B differ from A and reads B.
        loaded = RunWithEventsFlowing([read, path] { return read(path); });
        building_ = wasBuilding;
        readingSource_ = false;
        refreshConsole();
    } while (path != sources_->sourcePath(flags_.currentSourceIndex));
    if (!loaded.ok()) {
        showError(loaded.error); // the picture shown stays, and so does its path
        return;
    }
    // Recorded only after a successful read, so the path always names the picture actually held.
    flags_.sourcePicturePath = path;
    if (auto* preview = child<PicturePreview>(this, "SourceImg")) preview->setPicture(loaded.picture);

    flags_.sourceHasAlpha = loaded.hasAlpha;
    pictures_.transparencyMask = loaded.mask;
    for (const char* name : {"TransparentBox", "SceneBox6"}) {
        auto* box = child<QComboBox>(this, name);
        if (!box) continue;
        // Without an alpha channel the transparency choices fall back to their first entry before
        // being disabled, so no earlier choice stays in force behind a locked box.
        if (!loaded.hasAlpha) box->setCurrentIndex(0);
        box->setEnabled(loaded.hasAlpha);
    }
    pictures_.sourcePicture = loaded.picture;
    mosaic_->grid.sourceWidth = loaded.picture.width();
    mosaic_->grid.sourceHeight = loaded.picture.height();
    // Emitted after the picture, its mask and the grid's source size are all stored, so listeners
    // never see a mixture of old and new.
    emit sourceLoaded();
}

void TForm1::MultiSourceDblClick() {
    if (flags_.dynamicsRunning) {
        // The click already toggled the box; a running show keeps its source as it is.
        if (auto* gray = child<QCheckBox>(this, "CBForceGray"); gray && sender() == gray)
            gray->setChecked(!gray->isChecked());
        return;
    }
    const int selected = sources_->selectedSourceIndex();
    // With no row selected the current source is kept. This is the case that matters for the grey
    // box, which reloads the same picture.
    if (selected >= 0) flags_.currentSourceIndex = selected;
    WithdrawStart();
    LoadPicture();
}

void TForm1::WithdrawStart() {
    // The mosaic no longer matches the choice, so Start is not offered until a build has ended.
    startOffered_ = false;
    refreshConsole();
}

// The one place where the flags are gathered for the controls; whoever changes one of these four
// values has to call it afterwards.
void TForm1::refreshConsole() {
    ConsoleState s;
    s.running = flags_.dynamicsRunning;
    s.building = building_;
    s.startOffered = startOffered_;
    s.mosaicBuilt = mosaicBuilt_;
    ApplyConsoleState(this, s, texts_);
}

void TForm1::AnalyzeAndInitiate(QObject* sender) {
    QObject* initBtn = child<QObject>(this, "InitBtn");
    // Only the operator's button is refused during a show. MakeNewMosaic passes the window and
    // ResetViewer passes null, so both get past this test.
    if (sender == initBtn && flags_.dynamicsRunning) return;
    // Events run during a build; a second one started from them would find the tables half
    // filled, and its closing actions would offer the show on a mosaic not yet shown.
    if (building_ || builder_->building()) return;
    building_ = true;
    refreshConsole();
    statusPanels_->progGauge()->setValue(0);
    statusPanels_->progGauge()->show();
    bool finished = false;
    // Shared by the normal end and the exception path. If building_ stayed set, later builds would
    // be turned away at the top and the console would remain locked.
    auto closing = [this] {
        building_ = false;
        startOffered_ = true;
        mosaicBuilt_ = true;
        statusPanels_->progGauge()->hide();
        statusPanels_->setStatus(text(90));
        refreshConsole();
    };
    try {
        finished = builder_->initiate();
        if (finished) {
            // The cell frame is made before mosaicBuilt goes out, so listeners find it ready.
            findChild<FramesPanel*>()->BuildCellFrame();
            emit mosaicBuilt();
            UpdateLabels(this, texts_);
            // True only inside MakeNewMosaic, so the live cycle restarts after an automatic
            // rebuild and not after a manual one. mosaicShown is kept for the operator's own
            // build.
            if (flags_.autoRebuilding) AutoStartNewMosaic();
            if (sender == initBtn) emit mosaicShown();
        }
    } catch (const std::exception& e) {
        // The console is released before the message opens, so it is not held locked while the
        // message waits for an answer.
        closing();
        showError(QString::fromUtf8(e.what()));
        return;
    }
    closing();
    // Lets waiting events, repaints among them, run before returning. It follows closing(), so a
    // command among them finds the build over.
    if (finished) QCoreApplication::processEvents();
}

void TForm1::StartProcess(QObject* sender) {
    // Only the Start button toggles the show; a call from elsewhere just emits interludeRestarted.
    if (sender && sender == child<QObject>(this, "StartBtn")) {
        if (building_) return; // the button is disabled then; a queued click finds nothing to start
        flags_.dynamicsRunning = !flags_.dynamicsRunning;
        statusPanels_->setMode(ModeText(flags_.dynamicsRunning, texts_));
        refreshConsole();
        // With CBClear unchecked, RebuildBox goes back to 0 at each toggle, whether the show
        // starts or stops.
        if (auto* clear = child<QCheckBox>(this, "CBClear"); clear && !clear->isChecked())
            SetControlValue(this, "RebuildBox", 0);
        emit dynamicsToggled(flags_.dynamicsRunning);
    }
    emit interludeRestarted();
}

void TForm1::MakeNewMosaic() {
    // Stays set for the whole rebuild, because AnalyzeAndInitiate reads it to decide on restarting
    // the live cycle. Standard exceptions are caught in there, so the flag is still cleared below.
    flags_.autoRebuilding = true;
    emit newMosaicStarting();
    // The search starts from the current index, and the result must be stored before LoadPicture,
    // which reads its path from it.
    flags_.currentSourceIndex = sources_->nextCheckedSource(flags_.currentSourceIndex);
    LoadPicture();
    AnalyzeAndInitiate(this);
    flags_.autoRebuilding = false;
}

void TForm1::AutoStartNewMosaic() {
    emit liveCycleRestart();
}

void TForm1::ResetViewer() {
    if (building_) return; // its menu item is disabled then: the build in progress is the rebuild
    emit resetRequested(); // the live sequence stops its timers and clears the flying tile
    // Both flags are cleared before the build, so the rebuild ends in static mode and does not
    // restart the live cycle. Start is offered again by the build's closing step.
    flags_.dynamicsRunning = false;
    flags_.autoRebuilding = false;
    startOffered_ = false;
    statusPanels_->setMode(ModeText(false, texts_));
    AnalyzeAndInitiate(nullptr);
}

void TForm1::closeSecondaryWindows() {
    emit closingSecondaryWindows();
}

void TForm1::ExitApplication() {
    // Saving comes first, while the secondary windows are still open. If quitting then closes this
    // window, closeEvent finds the settings already saved.
    saveSettingsOnExit();
    closeSecondaryWindows();
    QApplication::quit();
}

// An ordinary slot behind Button9, not a destructor. Its signal makes the sources panel stop the
// preview before the application quits.
void TForm1::FormDestroy() {
    saveSettingsOnExit();
    emit stopVideoRequested();
    QApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // Other windows and the recording are asked to stop before saving, since the save may wait on
    // a question. The event is accepted whatever the outcome, so a failed save does not keep the
    // window open.
    closeSecondaryWindows();
    emit stopRecordingRequested();
    saveSettingsOnExit();
    e->accept();
}

void TForm1::SaveEventlog() {
    QString error;
    const QString path = eventLog_->save(folders_.documentsFolder, QDate::currentDate(), &error);
    // An empty path means nothing was written; the reason is shown instead of the confirmation
    // with the path.
    if (path.isEmpty()) {
        showError(error);
        return;
    }
    messages::information(this, text(149) + QStringLiteral(": ") + path);
}

} // namespace velmora
