#pragma once
// The cinema's schedule in the window: the countdown, the wait for the live show's pause, the
// animation's steps on the viewer and the return to the show. The animation itself is drawn by
// src/cinema; this class only times it.

#include "cinema/CinemaTables.h"
#include "ui/CinemaScreen.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace velmora {

class TForm1;

class CinemaController : public QObject {
    Q_OBJECT
public:
    explicit CinemaController(TForm1* window);
    ~CinemaController() override;

    void ActivateCinema();
    void CinemaTimerTimer();
    void MovieTimerTimer();
    void ForceCinemaNow();
    void TestCinema();
    void MultiMaskImageSelect(int index);
    void PrepareCinema();
    void CineTickerTimer();

    bool animating() const;
    const CinemaTables& tables() const { return *tables_; }
    QTimer* cinemaTimer() const { return cinemaTimer_; }
    QTimer* movieTimer() const { return movieTimer_; }
    QTimer* cineTicker() const { return cineTicker_; }
    QTimer* farthestPause() const { return farthestPause_; }
    // Steps drawn at the viewer's size (the default), or at the mosaic's size and scaled by the
    // viewer as before, which the benchmark compares against. Takes effect at the next start.
    void setScreenDrawing(bool on) { screenDrawing_ = on; }
    // While a recording runs, each step drawn at the viewer's size is drawn at the recording's
    // size too, so its encoders never scale a frame. An empty size: no recording.
    void setRecordingSize(QSize size);
    // The latest step at the recording's size; null when there is none.
    const QImage& recordingFrame() const { return recordingFrame_; }

    // The countdown's clock; tests replace it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

signals:
    void animationStarting(); // a recording stops its own ticker
    void stepDrawn();         // one recording frame per drawn step
    void animationFinished(); // the snapshot is back; a recording takes over again

private:
    int value(const char* name, int fallback) const;
    void stop(); // a new mosaic replaces the one being animated: no snapshot to return to
    void showStep(const MosaicGrid& grid, QRgb background);
    void release();

    TForm1* w_;
    std::unique_ptr<CinemaTables> tables_;
    QImage spare_; // the canvas the viewer let go of, drawn into next
    CinemaScreen screen_;
    QImage frame_; // drawn at the viewer's size; swapped with spare_ like the canvas
    QSize recordingSize_;
    CinemaScreen recordingScreen_;
    QImage recordingFrame_;
    bool screenDrawing_ = true;
    QTimer* cinemaTimer_;
    QTimer* movieTimer_;
    QTimer* cineTicker_;
    QTimer* farthestPause_; // the wait at the farthest point, without blocking the window
};

} // namespace velmora
