#pragma once
// The live show in the window: wires the phase timeline, the booth intake and the picture queue
// to the window's controls and signals, prepares each cycle's picture and moves the flying tile
// over the viewer.

#include "engine/Replacement.h"
#include "live/FlightMath.h"
#include "live/KeepUp.h"
#include "live/LiveSequence.h"
#include "live/PicturePreparer.h"
#include "live/PictureQueue.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <memory>

class QProgressBar;
class QTimer;

namespace velmora {

class BoothIntake;
class CorrectionsPanel;
class FramesPanel;
class TForm1;
struct ShownMosaic;

class LiveController : public QObject {
    Q_OBJECT
public:
    explicit LiveController(TForm1* window);
    ~LiveController() override;

    LiveSequence* sequence() const { return sequence_; }
    PictureQueue& queue() { return queue_; }
    BoothIntake& intake() { return *intake_; }
    QTimer* newTimer() const { return newTimer_; }
    QTimer* waitTimer() const { return waitTimer_; }
    int showCounter() const { return showCounter_; }
    QPoint flyTarget() const { return target_; }

    // Off: every picture is prepared on the UI thread when its cycle starts (for comparison).
    void setBackgroundPreparation(bool on) { background_ = on; }

    // The library's pictures in a new random order, when the show starts on an empty queue.
    void refillQueue();
    // Booth photos still to be shown: those in the booth folder and those queued, not yet shown.
    int photosWaiting() const;
    // The due commercial has nothing to show: the interlude builds the next mosaic, as without one.
    void newMosaicInstead();
    const KeepUp& keepUp() const { return keepUp_; }
    // The phase times the show uses now: the bars' values, shortened while guests' photos wait.
    PhaseSettings phaseTimes() const { return keepUp_.apply(phaseSettings()); }

signals:
    // The pause has ended with the interlude due and a commercial to show.
    void commercialDue();
    // A queued picture (its file name in the library) has landed in this cell of the mosaic.
    void pictureLanded(const QString& fileName, int column, int row);
    // A cycle started at another pace: percent of the bars' times.
    void keepUpChanged(int percent);

private:
    Prepared prepare(CycleKind kind);
    Prepared PhotoFlyIn();
    // The queue's next picture, prepared, rotated and counted; not ok when none can be shown now.
    PreparedPicture takeQueuedPicture(bool& booth);
    Prepared PhotoFlyOut();
    Prepared PhotoRebuild();
    Prepared rebuildBlock(int n);
    Prepared rebuildCell();
    bool flightStep(CycleKind kind, qint64 elapsed, qint64 duration);
    void land();
    void prefetch();
    bool nextReady() const;
    QString nextPath() const;
    void CheckForNewImage();
    void makeNewMosaic();
    void refreshIntakeSettings();
    void refreshWaiting();
    void fillQueueForMosaic();
    void runTransfer(std::function<void()> work, std::function<void()> done);
    void startTile(const QImage& tile, QSize size, int alpha);
    void saveRoundPicture();
    void logUnreadable(const QString& name, const QString& reason);
    void CBClearClick(bool checked);

    // The mosaic on screen: its source, grid and how it was built.
    const ShownMosaic& shown() const;
    const MosaicGrid& grid() const;
    // " Clear" is checked and the mosaic on screen was built with it, so its build-up orders
    // exist: checking it during a show takes effect with the next mosaic.
    bool rebuilding() const;
    PhaseSettings phaseSettings() const;
    // fileName: the queued picture, whose verified copy lets a reduced picture replace it.
    PrepareParams prepareParams(bool booth, const QString& fileName = {}) const;
    QSize startSize() const;
    int value(const char* name, int fallback) const;
    bool checked(const char* name) const { return value(name, 0) != 0; }
    void gauge(const char* name, int value);
    int pathKind();

    TForm1* w_;
    PictureQueue& queue_; // the window's
    std::unique_ptr<BoothIntake> intake_;
    PicturePreparer preparer_;
    ReplacementContext replacement_;
    KeepUp keepUp_; // the show's hooks point to it
    LiveSequence* sequence_ = nullptr;
    QTimer* newTimer_ = nullptr;
    QTimer* waitTimer_ = nullptr;
    // Controls looked up once: the timeline reads its bars at every animation tick.
    mutable QHash<QByteArray, QPointer<QWidget>> controls_;
    QHash<QByteArray, QProgressBar*> gauges_;
    CorrectionsPanel* corrections_ = nullptr;
    FramesPanel* frames_ = nullptr;

    bool background_ = true;
    bool settingWaitBar_ = false;
    int showCounter_ = 0;
    int rebuildCursor_ = 0;
    bool lastBooth_ = false;
    QSet<QString> unreadableLogged_;
    QFuture<void> transfer_; // the booth picture's move, waited for on close
    QString modeBeforeArrival_;
    QString arrivalMode_;

    // The cycle in progress.
    FlightPath path_;
    QImage landing_;
    QString landingFile_; // the queued picture landing_ was made from; empty for a source block
    QSize startSize_;
    QSize targetSize_;
    QPoint target_;
    QImage flyOutArrived_;  // the fly-out picture in its frame, shown once it has arrived
    bool onTarget_ = false; // the tile is shown exactly on its target; it lands at the next tick
};

} // namespace velmora
