/*
 * Turns the window's controls into one settings value, runs the library analysis and the engine
 * with it, and puts the result in the viewer. initiate() is the main path: it takes the settings,
 * analyses the library, computes the mosaic into the window's shared tables, and then records what
 * is on screen in shown_. The engine reports back through the callbacks from hooks(), one of which
 * processes events, so other slots can run in the middle of a build. ShapeBarChange() works on the
 * same shared grid outside a build and once more at the end of one.
 */
#include "ui/MosaicBuilder.h"

#include "engine/Geometry.h"
#include "engine/LibraryAnalysis.h"
#include "engine/LibraryIndex.h"
#include "ui/EventLog.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"
#include "ui/panels/ColourSwatch.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace velmora {

MosaicBuilder::MosaicBuilder(TForm1* window)
    : QObject(window), window_(window), work_(std::make_unique<ComputationTables>()) {}

MosaicBuilder::~MosaicBuilder() = default;

// The callbacks capture the window pointer, not the builder, so a copy of the hooks depends on the
// window staying alive and on nothing else here.
EngineHooks MosaicBuilder::hooks() const {
    EngineHooks h;
    TForm1* w = window_;
    h.log = [w](const QString& s) { w->EventLogAppend(s); };
    h.status = [w](const QString& s) { w->statusPanels()->setStatus(s); };
    h.warn = [w](const QString& s) { messages::warning(w, s); };
    h.progress = [w](int value, int maximum) {
        QProgressBar* gauge = w->statusPanels()->progGauge();
        // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows a busy
        // indicator instead of a value.
        gauge->setMaximum(qMax(1, maximum));
        gauge->setValue(value);
    };
    h.processEvents = [] { QCoreApplication::processEvents(); };
    h.text = [w](int n) { return w->texts().text(n); };
    return h;
}

MosaicSettings MosaicBuilder::settingsFromControls() const {
    // int() drops the fraction towards zero, so a control value of 47.9 gives 47.
    auto v = [this](const char* name, double fallback) { return int(ControlValue(window_, name, fallback)); };
    MosaicSettings s;
    s.computation.cellSize = v("CellSpin", 48);
    s.computation.amount = v("AmountSpin", 40);
    s.computation.shape = v("ShapeBar", 75);
    s.computation.engine = v("EngineBox", 0);
    s.computation.quality = v("Qbar", 90);
    s.computation.minDistance = v("DistBar", 6);
    CompositionSettings& c = s.composition;
    c.mix.original = v("BlendBar2", 15);
    c.mix.colorize = v("ColBar2", 15);
    c.mix.transparency = v("TransparentBox", 0);
    // When the swatch is not found, the background keeps the default of CompositionSettings.
    if (auto* back = window_->findChild<ColourSwatch*>(QStringLiteral("BackCol")))
        c.mix.background = back->colour().rgb();
    c.forceGray = v("CBForceGray", 0) != 0;
    c.correctBooth = v("CorrectBox", 0) != 0;
    c.correctLibrary = v("CorrectBox2", 0) != 0;
    c.isBoothPicture = window_->flags().isBoothPicture;
    c.startSize = v("StartSizeBar", 100);
    s.clear = v("CBClear", 0) != 0;
    s.rebuildBlock = v("RebuildBox", 0);
    return s;
}

void MosaicBuilder::ShapeBarChange() {
    if (!window_->flags().formReady) return;
    const MosaicSettings s = settingsFromControls();
    MosaicGrid& grid = window_->mosaic().grid;
    const EngineHooks h = hooks();
    if (auto* shape = window_->findChild<QLabel*>(QStringLiteral("Label17")))
        shape->setText(ShapeLabelText(s.computation.shape, h));
    // Without a source picture there is no grid to show; the next Initiate says why.
    if (grid.sourceWidth <= 0 || grid.sourceHeight <= 0) return;
    const MosaicGrid computed = ComputeGrid(s.computation.cellSize, s.computation.amount, s.computation.shape,
                                            grid.sourceWidth, grid.sourceHeight);
    // Field by field, so whatever else the shared grid holds, the source size above all, stays as
    // it is.
    grid.cellAspect = computed.cellAspect;
    grid.cellWidth = computed.cellWidth;
    grid.cellHeight = computed.cellHeight;
    grid.columns = computed.columns;
    grid.rows = computed.rows;
    if (auto* size = window_->findChild<QLabel*>(QStringLiteral("Label28")))
        size->setText(MosaicSizeText(computed, h));
}

bool MosaicBuilder::AnalyseLibrary() {
    TForm1* w = window_;
    MosaicData& data = w->mosaic();
    const MosaicSettings settings = settingsFromControls();
    // Used only for the height and aspect of a cell; the shared grid is not written. With no
    // source loaded the size 0 x 0 is passed as 1 x 1, so the analysis can run before a picture is
    // chosen.
    const MosaicGrid shape =
        ComputeGrid(settings.computation.cellSize, settings.computation.amount, settings.computation.shape,
                    qMax(1, data.grid.sourceWidth), qMax(1, data.grid.sourceHeight));
    LibraryJob job;
    job.initialFolder = w->folders().initialFolder;
    job.indexPath = w->folders().libraryIndexFile();
    job.cellWidth = settings.computation.cellSize;
    job.cellHeight = shape.cellHeight;
    job.cellAspect = shape.cellAspect;
    // The same cache goes to ComputeInitialMosaic() in initiate(), so both steps of a build work
    // with one set of cell pictures.
    job.cache = &cache_;
    // The qualification picks the engine's free function; the bare name would find this member
    // first. The flag below is set on success only, and a failed analysis does not clear it.
    if (!velmora::AnalyseLibrary(job, data.library, hooks())) return false;
    w->flags().libraryAnalysed = true;
    return true;
}

bool MosaicBuilder::initiate() {
    if (building_)
        return false; // a build already runs further down the stack (events are processed during it)
    // Set before buildStarting() is emitted, so a slot that calls initiate() again gets false
    // instead of a second build.
    building_ = true;
    // Clears the flag on every way out: the normal end, the early return after a failed analysis,
    // and an exception from the engine. Without it one failed build would block all later ones.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{building_};
    emit buildStarting();

    TForm1* w = window_;
    MosaicData& data = w->mosaic();
    // Read before the analysis starts to process events, so a control moved during the build does
    // not change the settings the mosaic is composed with.
    const MosaicSettings settings = settingsFromControls();
    const EngineHooks h = hooks();

    if (!AnalyseLibrary()) return false;
    w->statusPanels()->setStatus(w->texts().text(108) + QStringLiteral("..."));

    SharedPictures& pictures = w->pictures();
    // last_ is assigned only once the engine has returned, so an exception leaves last_ and shown_
    // describing the previous mosaic.
    last_ = ComputeInitialMosaic(settings, data.library, pictures.sourcePicture, pictures.transparencyMask,
                                 MosaicTables{data.grid, data.cells, *work_, data.placement}, w->random(), h,
                                 &cache_);
    pictures.cleanMosaic = last_.mosaic;
    pictures.blurredSource = last_.blurredSource;
    w->statusPanels()->progGauge()->setValue(0);

    MosaViewer* viewer = w->viewer();
    if (auto* back = w->findChild<ColourSwatch*>(QStringLiteral("BackCol")))
        viewer->setBackground(back->colour());
    // The viewer starts with a plain picture of the mosaic's size in the background colour. The
    // finished mosaic is still kept in last_ and in the shared cleanMosaic.
    if (settings.clear) {
        QImage empty(last_.mosaic.size(), QImage::Format_RGB888);
        empty.fill(viewer->background());
        viewer->setPicture(empty);
    } else {
        viewer->setPicture(last_.mosaic);
    }
    // Recorded before ShapeBarChange(), which writes the shared grid again from the controls as
    // they stand by then; shown_ must hold the grid this mosaic was built with.
    shown_ = ShownMosaic{pictures.sourcePicture, data.grid, settings, pictures.transparencyMask};
    ShapeBarChange();
    return true;
}

} // namespace velmora
