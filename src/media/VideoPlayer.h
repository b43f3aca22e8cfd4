#pragma once
// Plays a video file: demuxing and decoding on worker threads with bounded queues, each frame
// announced on the owner's (UI) thread at its presentation time. The player draws nothing itself:
// whoever shows the video copies the frame on newFrame(). Sound goes to the default audio device
// unless it is switched off.

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

namespace velmora {

class VideoPlayer : public QObject {
    Q_OBJECT
public:
    // Event codes taken with takeEvent().
    enum Event : int {
        Complete = 1,   // playback reached the end
        ErrorAbort = 3, // the file could not be decoded any further
        Stalled = 100,  // running, yet no frame came for StallMs
    };
    static constexpr int StallMs = 10000;
    // Time unit of position() and duration(): 100 ns.
    static constexpr qint64 UnitsPerSecond = 10'000'000;

    explicit VideoPlayer(QObject* parent = nullptr);
    ~VideoPlayer() override;

    void setFileName(const QString& path);
    QString fileName() const;
    void setFrameGrabbing(bool on); // off: frames are decoded and timed but not announced
    void setAudio(bool on);         // off: silent, no audio device is opened

    // Opens the input and its decoders. False, with errorString(), when it cannot be played.
    bool connectInput();
    void disconnectInput();
    bool connected() const;
    bool running() const;

    void setPosition(qint64 units); // seeks; while paused the frame at the position is announced
    qint64 position() const;
    qint64 duration() const; // 0 when unknown

    void run();
    void pause();
    void stop(); // stops the clock and the workers; the last frame stays available

    // The next pending event code; false when none is left.
    bool takeEvent(int& code);
    QString errorString() const;

    // The frame shown last, at the video's size (Format_RGB32); null before the first.
    QImage currentFrame() const;
    // The current frame resampled into target, at target's size; false when there is none yet.
    bool copyFrame(QImage& target) const;

    // The text of the event-log line when sound is wanted but there is no audio device (the
    // operator's language); said once per player.
    static void setNoAudioText(const QString& text);

    // The frame with the given index (counted from 0) of a file, or the last one when the file is
    // shorter; a null picture, with error, when the file holds no decodable frame.
    static QImage loadFrame(const QString& path, int index, QString* error = nullptr);

signals:
    void newFrame();     // a frame's presentation time has come (frame grabbing on)
    void eventPending(); // takeEvent() has something
    // Something the operator should find in the event log (for example: no audio device).
    void logMessage(const QString& text);

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace velmora
