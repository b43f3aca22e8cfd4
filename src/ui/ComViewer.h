#pragma once
// The commercial viewer: lies over the mosaic viewer, filling it, and shows one picture fitted
// to the view on the viewer's background colour. It runs transitions from what it showed when
// one was prepared to what it holds now, drawn at the widget's device size on a frame clock.

#include "media/transitions/TransitionRenderer.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <functional>

class QThread;
class QTimer;

namespace velmora {

class ComViewer : public QWidget {
    Q_OBJECT
public:
    enum class Filter { None, Bicubic };
    static constexpr int FrameIntervalMs = 16;

    explicit ComViewer(QWidget* parent = nullptr);
    ~ComViewer() override;

    void setFilter(Filter filter);
    Filter filter() const { return filter_; }
    void setBackground(const QColor& colour);
    QColor background() const { return background_; }

    void setPicture(const QImage& picture);
    // False, with the background shown, when the file cannot be read.
    bool loadPicture(const QString& path);
    const QImage& picture() const { return picture_; }
    // For writing a frame in place at the picture's size; call pictureChanged() afterwards.
    QImage& pictureForWrite() { return picture_; }
    void pictureChanged();
    // The picture becomes its fitted size in the view, so frames copied into it need no scaling.
    void fitToView();
    void freePicture();
    // Background only, repainted at once.
    void blank();

    // Remembers what the view shows now as the next transition's start frame.
    void prepareTransition();
    // From the start frame to the picture held now, by elapsed time. Effect 0 (or nothing to draw
    // on) runs nothing, and the end handler runs from the event loop as if it had.
    void runTransition(int effect, int durationMs, quint32 seed = 1);
    // The same with the effect made ahead (PrepareTransition at deviceSize()), so nothing costly
    // runs on this thread; one made for another size is made again here.
    void runTransition(const TransitionSetup& setup, int durationMs);
    // The thread that made the running or last transition's effect.
    QThread* setupThread() const { return setupThread_; }
    // Called once at the end of each transition; empty: nothing is called.
    void setTransitionEndHandler(std::function<void()> handler) { onEnd_ = std::move(handler); }
    bool transitionRunning() const { return running_; }
    // Ends a running or pending transition without calling the handler.
    void cancelTransition();

    // What the view shows at its device size.
    QImage viewFrame() const;
    QSize deviceSize() const;
    int framesDrawn() const { return framesDrawn_; }

signals:
    void transitionFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect fittedRect(QSize picture, QSize view) const;
    QImage composeAt(QSize size) const;
    void tick();
    void finish();

    Filter filter_ = Filter::None;
    QColor background_ = Qt::black;
    QImage picture_;
    QImage start_;
    TransitionRenderer renderer_;
    QImage current_; // the renderer's frame on screen, shared only between ticks
    QTimer* clock_;
    QElapsedTimer elapsed_;
    qint64 durationMs_ = 0;
    bool running_ = false;
    quint64 generation_ = 0; // a queued end of an earlier transition finds a newer one and does nothing
    std::function<void()> onEnd_;
    int framesDrawn_ = 0;
    QThread* setupThread_ = nullptr;
};

} // namespace velmora
