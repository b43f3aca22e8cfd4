#pragma once
// The commercials between two live cycles: a still or a video from the commercials list shown
// over the mosaic in the commercial viewer, with a transition in and out, while the mosaic
// behind it is rebuilt from the next source picture. At the end the screen goes back to the
// live sequence, which starts its next cycle.

#include "live/CommercialChoice.h"
#include "media/transitions/TransitionRenderer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;

namespace velmora {

class ComViewer;
class LiveController;
class TForm1;
class VideoPlayer;
struct CommercialItem;
struct PreparedCommercial;

class Commercials : public QObject {
    Q_OBJECT
public:
    // Preparing: the item and its transitions are made ready off the window's thread; nothing
    // covers the screen yet.
    enum class State {
        Idle,
        Preparing,
        PictureIn,
        PictureShown,
        PictureOut,
        VideoIn,
        VideoPlaying,
        VideoOut
    };
    // Playback that goes on this long past the video's duration is taken as stuck.
    static constexpr int OverrunMs = 10000;

    Commercials(TForm1* window, LiveController* live);
    ~Commercials() override;

    void ShowCommercial();
    void SetTransitionType();

    State state() const { return state_; }
    bool running() const { return state_ != State::Idle; }
    const TransitionEffects& effects() const { return effects_; }
    QString commercialFile() const { return file_; }
    // Whether the video playing now was asked for with sound.
    bool audioOn() const { return audio_; }
    // The mosaic has been rebuilt behind the commercial on screen.
    bool mosaicBuilt() const { return built_; }
    VideoPlayer* player() const { return player_; }
    QTimer* pictTimer() const { return pictTimer_; }
    QTimer* posTimer() const { return posTimer_; }

    // Still sequence.
    void ShowCommercialPicture();
    void PictTimerTimer();
    void ComViewerTransitionStop();
    // Video sequence.
    void PrepareCommercialVideo();
    void ComViewerTransitionStop_2();
    void ShowCommercialVideo();
    void ComViewerDShowNewFrame();
    void PosTimerTimer();
    void ComViewerDShowEvent();
    void StopVideoTransition();

    // "Reset dynamics" and the exits: whatever runs stops, and nothing is handed back.
    void abort();
    // "Stop Dynamics": what is on screen goes out to the mosaic at once, and no cycle follows.
    void stopShow();

signals:
    void stateChanged(Commercials::State state);

private:
    void setState(State state);
    ComViewer* viewer() const;
    void prepared(const QList<CommercialItem>& items, const PreparedCommercial& result);
    void logSkips(const PreparedCommercial& result);
    void pictureInEnded();
    void pictureOut();
    // The next checked source picture's mosaic, built while the commercial covers the screen;
    // false when the commercial was stopped meanwhile.
    bool buildNextMosaic();
    void videoOut();
    void handBack();
    void advanceCommercial();
    // The mosaic as the viewer shows it, at the commercial viewer's device size.
    QImage mosaicAsShown() const;
    int fadeMs(const char* field) const;
    quint32 seed() const;
    void gauge(const char* name, int value) const;
    void showGauge(const char* name, bool visible) const;
    void log(const QString& key, const QString& english, const QString& detail = {});
    void log(const QString& key, const QString& english, const QString& name, const QString& detail);
    QString modeText() const;
    QString fileName() const;

    TForm1* w_;
    LiveController* live_;
    QPointer<ComViewer> viewer_;
    VideoPlayer* player_;
    QTimer* pictTimer_;
    QTimer* posTimer_;
    State state_ = State::Idle;
    TransitionEffects effects_;
    QString file_;
    QImage picture_; // the still or the video's first frame, read ahead
    TransitionSetup in_;
    TransitionSetup out_;
    // Files passed over, with why, each logged once until it changes or is shown.
    QHash<QString, int> skipLogged_;
    bool nothingLogged_ = false; // "nothing can be shown" is said once until something is
    bool built_ = false;
    bool audio_ = false;
    quint64 run_ = 0; // changes when a commercial starts or is stopped
    QElapsedTimer sinceFrame_;
    QElapsedTimer playing_;
};

} // namespace velmora
