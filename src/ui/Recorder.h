#pragma once
// Recording the viewer into an AVI file and converting it to MP4: wires the Recordings tab, the
// record button and the cinema's steps. The window's thread only takes a copy of each frame; the
// writer encodes on its own thread.

#include "media/CodecList.h"
#include "media/RecordingFile.h"
#include "ui/ShownFrame.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace velmora {

class AviWriter;
class CinemaController;
class ConversionJob;
class TForm1;

class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(TForm1* window);
    ~Recorder() override;

    // The operator's start: asks first.
    void StartRecording();
    void StopRecording();
    void RecordFrame();
    void ManualConvert();

    // Unattended: records `seconds` without asking as soon as the show runs.
    void recordOnceRunning(int seconds);

    bool active() const { return active_; }
    bool converting() const;
    QTimer* recTicker() const { return recTicker_; }
    const AviWriter* writer() const { return writer_.get(); }
    // The file of the last recording started, and its frames once it stopped.
    QString recordingPath() const { return path_; }
    struct Frames {
        qint64 offered = 0, written = 0, dropped = 0;
    };
    Frames lastFrames() const { return last_; }

    // Milliseconds on a steady clock; tests replace it.
    std::function<qint64()> clock;
    // The recording's file; empty: the file on disk. Tests make it fail.
    RecordingFileFactory openFile;

signals:
    void recordingStarted();
    void recordingStopped();
    void conversionFinished(bool ok);

private:
    enum class Limit { Duration, Exact };
    bool begin(bool ask, int seconds, Limit limit);
    // A failure stops the recording at once; the operator is told without a modal box, since the
    // show goes on.
    void stop(bool convert, QString failure = {});
    void setConversionFormat();
    void takeFrames(int count);
    void setCaption();
    void log(const QString& line);
    QString text(int n, const char* english) const;
    QString message(const char* key, const char* english) const;
    int value(const char* name, int fallback) const;
    QString recordName() const;

    TForm1* w_;
    QList<RecordingCodec> codecs_;
    QTimer* recTicker_;
    std::unique_ptr<AviWriter> writer_;
    ConversionJob* conversion_;
    QString path_;
    Frames last_;
    bool active_ = false;
    bool droppedLogged_ = false;
    ShownFrame shown_;
    CinemaController* cinema_ = nullptr; // found once: a frame is taken up to 50 times a second
    quint64 run_ = 0;                    // the recording a queued failure belongs to
    int rate_ = 24;
    int limitSeconds_ = 0;
    Limit limit_ = Limit::Duration;
    qint64 startMs_ = 0;
    qint64 clockFrom_ = 0; // frames are due from here; reset after the cinema took its own
    qint64 framesSince_ = 0;
    int pendingSeconds_ = 0; // --record waits for the show
    QElapsedTimer steady_;
};

} // namespace velmora
