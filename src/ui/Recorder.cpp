/*
 * Records the viewer's picture into an AVI at a fixed rate and can hand the closed file on to the
 * MP4 conversion. The button and the unattended start both go through begin(), which settles
 * codec, rate and size, opens the writer and starts the ticker. Ticks and cinema steps arrive at
 * RecordFrame(), which works out from the clock how many frames are due and pushes one picture
 * that many times. The operator, the time limit, a write failure and the closing window all end in
 * stop(). The flag active_ keeps either end from running twice.
 */
#include "ui/Recorder.h"

#include "media/AviWriter.h"
#include "ui/CinemaController.h"
#include "ui/CodecBox.h"
#include "ui/ConversionJob.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/RecordOptionsDialog.h"
#include "ui/RecordingRules.h"
#include "ui/SettingsBinder.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <cmath>

namespace velmora {

namespace {

// Searches the whole tree below root and returns null unless a child has both this object name and
// type T.
template <typename T> T* child(const QObject* root, const char* name) {
    return root->findChild<T*>(QLatin1String(name));
}

} // namespace

Recorder::Recorder(TForm1* window)
    : QObject(window), w_(window), recTicker_(new QTimer(this)), conversion_(new ConversionJob(this)) {
    setObjectName(QStringLiteral("Recorder"));
    steady_.start();
    // The timer must be started before this is called: elapsed() on a QElapsedTimer that never
    // started is undefined.
    clock = [this] { return steady_.elapsed(); };

    // Filled before the settings are read, so the stored index finds its item.
    codecs_ = ListRecordingCodecs();
    FillCodecBox(child<QComboBox>(w_, "CodecBox"), codecs_);

    recTicker_->setObjectName(QStringLiteral("RecTicker"));
    recTicker_->setTimerType(Qt::PreciseTimer);
    connect(recTicker_, &QTimer::timeout, this, &Recorder::RecordFrame);

    if (auto* b = child<QAbstractButton>(w_, "RecordBtn"))
        connect(b, &QAbstractButton::clicked, this, [this] { active_ ? StopRecording() : StartRecording(); });
    if (auto* b = child<QAbstractButton>(w_, "ManualBtn"))
        connect(b, &QAbstractButton::clicked, this, &Recorder::ManualConvert);
    // The program is closing: the file is finished, but no conversion is started that would die with it.
    connect(w_, &TForm1::stopRecordingRequested, this, [this] {
        stop(false);
        if (!conversion_->running()) return;
        conversion_->cancel();
        log(message("ConversionCancelled", "Conversion cancelled, the program is closing") +
            QStringLiteral(": ") + conversion_->output());
    });
    connect(w_, &TForm1::languageChanged, this, [this] {
        setCaption();
        setConversionFormat();
        if (active_) w_->statusPanels()->setRecording(text(334, "Recording"));
        // The uncompressed entry is found by its empty code, not by its position, and keeps its
        // old label when the new language has no text for it.
        if (auto* box = child<QComboBox>(w_, "CodecBox"); box && !w_->texts().text(337).isEmpty())
            if (const int raw = box->findData(QString()); raw >= 0)
                box->setItemText(raw, w_->texts().text(337));
    });
    connect(w_, &TForm1::dynamicsToggled, this, [this](bool running) {
        if (!running || pendingSeconds_ <= 0) return;
        // Cleared before the start, so stopping and restarting the show does not begin a second
        // unattended recording, even when this one fails to open.
        const int seconds = std::exchange(pendingSeconds_, 0);
        begin(false, seconds, Limit::Exact);
    });

    // Looked up only here, so the controller has to be a child of the window already; without one,
    // recordings run on the ticker alone.
    cinema_ = w_->findChild<CinemaController*>();
    if (cinema_) {
        // While an animation runs, its drawn steps take the ticker's place. Each RecordFrame()
        // call writes at least one frame, so two sources at once would make the file longer than
        // the time it covers.
        connect(cinema_, &CinemaController::animationStarting, this, [this] { recTicker_->stop(); });
        connect(cinema_, &CinemaController::stepDrawn, this, &Recorder::RecordFrame);
        connect(cinema_, &CinemaController::animationFinished, this, [this] {
            if (active_) recTicker_->start();
        });
    }

    // A gauge of its own: a mosaic built meanwhile moves and hides the build's gauge.
    connect(conversion_, &ConversionJob::progress, this,
            [this](int percent) { w_->statusPanels()->convGauge()->setValue(percent); });
    connect(conversion_, &ConversionJob::finished, this, [this](bool ok, const QString& reason) {
        w_->statusPanels()->convGauge()->hide();
        // Undoes the disabling in ManualConvert(), after success and failure alike.
        if (auto* b = child<QWidget>(w_, "ManualBtn")) b->setEnabled(true);
        if (ok) {
            log(message("ConversionDone", "Conversion finished") + QStringLiteral(": ") +
                conversion_->output());
            if (auto* box = child<QAbstractButton>(w_, "CBMessage"); box && box->isChecked())
                messages::information(w_, text(333, "The conversion to MP4 has finished."));
        } else {
            const QString line =
                message("ConversionFailed", "The conversion to MP4 failed") + QStringLiteral(": ") + reason;
            log(line);
            // It ends long after the operator asked, perhaps mid-show: nothing waits for the box.
            messages::notice(w_, line);
        }
        emit conversionFinished(ok);
    });
}

// Defined here because the header only forward-declares AviWriter, and unique_ptr needs the
// complete type to delete it.
Recorder::~Recorder() = default;

// An entry that is empty in the loaded language falls back to the English text.
QString Recorder::text(int n, const char* english) const {
    const QString& t = w_->texts().text(n);
    return t.isEmpty() ? QString::fromLatin1(english) : t;
}

QString Recorder::message(const char* key, const char* english) const {
    return w_->texts().message(QLatin1String(key), QLatin1String(english));
}

int Recorder::value(const char* name, int fallback) const {
    return int(std::lround(ControlValue(w_, name, fallback)));
}

void Recorder::log(const QString& line) {
    w_->EventLogAppend(line);
}

QString Recorder::recordName() const {
    auto* name = child<QLineEdit>(w_, "RecordName");
    return name ? name->text() : QStringLiteral("Recording.avi");
}

bool Recorder::converting() const {
    return conversion_->running();
}

// QProgressBar replaces %p with the percentage; the second percent sign is shown as it is.
void Recorder::setConversionFormat() {
    w_->statusPanels()->convGauge()->setFormat(text(335, "Converting") + QStringLiteral(" %p %"));
}

// The label follows active_, so callers change the flag first and call this afterwards.
void Recorder::setCaption() {
    if (auto* b = child<QAbstractButton>(w_, "RecordBtn"))
        b->setText(active_ ? text(321, "Stop Recording") : text(320, "Start Recording"));
}

void Recorder::StartRecording() {
    begin(true, value("Duration", 0), Limit::Duration);
}

// Starts at once if the show is running; otherwise the seconds wait for dynamicsToggled, and a
// later call replaces them. Zero or less is ignored.
void Recorder::recordOnceRunning(int seconds) {
    if (seconds <= 0) return;
    if (w_->flags().dynamicsRunning)
        begin(false, seconds, Limit::Exact);
    else
        pendingSeconds_ = seconds;
}

// Returns false if a recording is already active, the operator declines or cancels, or the file
// cannot be opened. With ask false no question is put before the start, though a failed open still
// shows its error.
bool Recorder::begin(bool ask, int seconds, Limit limit) {
    if (active_) return false;
    if (ask && !messages::confirm(w_, text(326, "Start recording the viewer now?"))) return false;

    auto* box = child<QComboBox>(w_, "CodecBox");
    QString encoder = CurrentCodecCode(box);
    int quality = -1;
    // "Uncompressed" lets the operator choose each time; an unattended start takes it as it is.
    if (ask && encoder.isEmpty()) {
        RecordOptionsDialog options(codecs_, w_->texts(), w_);
        if (options.exec() != QDialog::Accepted) {
            log(message("RecordingCancelled", "Recording cancelled"));
            return false;
        }
        encoder = options.encoder();
        quality = options.quality();
    }

    active_ = true;
    const QString name = AviFileName(recordName());
    // The name actually used goes back into the field, because ManualConvert() builds its input
    // path from that field.
    if (auto* edit = child<QLineEdit>(w_, "RecordName")) edit->setText(name);
    setCaption();
    // The rate is held between 10 and 50 frames per second, which gives intervals from 100 down to
    // 20 ms. The cinema's ticker gets the same interval, so its steps match the file's rate.
    rate_ = std::clamp(value("RateBox", 24), 10, 50);
    recTicker_->setInterval(FrameIntervalMs(rate_));
    if (cinema_) cinema_->cineTicker()->setInterval(FrameIntervalMs(rate_));

    path_ = w_->folders().recordingFolder + QLatin1Char('/') + name;
    QSize size = w_->viewer()->picture().size();
    // With no picture loaded, the viewer's own size is used.
    if (size.isEmpty()) size = w_->viewer()->size();
    AviWriterOptions options;
    options.path = path_;
    options.width = size.width();
    options.height = size.height();
    options.rate = rate_;
    options.encoder = encoder;
    options.quality = quality;
    options.file = openFile;
    writer_ = std::make_unique<AviWriter>();
    droppedLogged_ = false;
    // Queued: the answer closes and deletes the writer, which it cannot do inside its signal.
    connect(
        writer_.get(), &AviWriter::failed, this,
        [this, run = ++run_](const QString& why) {
            // A queued failure can arrive after its recording has ended and another has begun. If
            // run 3 fails late while run 4 is active, the numbers differ and run 4 goes on.
            if (active_ && run == run_) stop(false, why);
        },
        Qt::QueuedConnection);
    QString why;
    if (!writer_->open(options, &why)) {
        // Back to idle: a recording that writes nothing is not shown as running.
        writer_.reset();
        active_ = false;
        setCaption();
        QString line = message("AviNotCreated", "unable to create AVI file");
        if (!why.isEmpty() && why != line) line += QStringLiteral(": ") + why;
        log(line + QStringLiteral(" (") + path_ + QLatin1Char(')'));
        messages::error(w_, line);
        return false;
    }

    if (cinema_) cinema_->setRecordingSize(size);
    limit_ = limit;
    limitSeconds_ = seconds;
    // Read only after the dialogs and the opening of the file, so the time they took counts
    // neither towards the limit nor as frames due.
    startMs_ = clock();
    clockFrom_ = startMs_;
    framesSince_ = 0;
    log(message("RecordingStarted", "Recording started") +
        QStringLiteral(": %1, %2 x %3, %4 fps, %5")
            .arg(path_)
            .arg(size.width())
            .arg(size.height())
            .arg(rate_)
            .arg(box && box->currentIndex() >= 0 && !encoder.isEmpty() ? encoder : QStringLiteral("BGR24")));
    w_->statusPanels()->setRecording(text(334, "Recording"));
    emit recordingStarted();
    takeFrames(1); // the picture at the moment of the start
    // A running animation hands over its steps itself and restarts the ticker at its end.
    if (!cinema_ || !cinema_->animating()) recTicker_->start();
    return true;
}

void Recorder::RecordFrame() {
    // Cinema steps are signalled whether or not a recording runs; without one they end here.
    if (!active_ || !writer_) return;
    const qint64 now = clock();
    // Late ticks are made up by repeating the picture: at 24 fps, with 1 frame taken and 500 ms
    // gone, 13 are expected and 12 are pushed now.
    takeFrames(FramesDue(clockFrom_, now, framesSince_, rate_));
    const qint64 elapsed = now - startMs_;
    // With 10 seconds set, Exact ends at the first call from 10000 ms on, while Duration waits
    // until 11000 ms. The check follows the frames, so those of the last tick are still in the
    // file.
    const bool over = limit_ == Limit::Exact ? limitSeconds_ > 0 && elapsed >= qint64(limitSeconds_) * 1000
                                             : DurationExceeded(elapsed, limitSeconds_);
    if (over) StopRecording();
}

// Needs an open writer. The picture is fetched once, however many times it is pushed.
void Recorder::takeFrames(int count) {
    // A cinema step comes at the recording's size as well; the viewer's own is at the viewer's.
    const QImage frame = cinema_ && cinema_->animating() && !cinema_->recordingFrame().isNull()
                             ? cinema_->recordingFrame()
                             : shown_.take(*w_->viewer());
    for (int i = 0; i < count; ++i)
        if (!writer_->push(frame) && !droppedLogged_ && writer_->failureCause().isEmpty()) {
            droppedLogged_ = true; // once here; the total comes with the stop
            log(message("FramesDropped", "The encoder falls behind: frames are dropped"));
        }
    // Refused frames count as well; otherwise FramesDue() would ask for them again and load an
    // encoder that is already behind.
    framesSince_ += count;
}

void Recorder::StopRecording() {
    stop(true);
}

// Clearing active_ first turns a second call, such as a failure still queued, into a no-op. The
// counters and the cause are read after close() and before the writer is deleted.
void Recorder::stop(bool convert, QString failure) {
    if (!active_) return;
    active_ = false;
    recTicker_->stop();
    QString why;
    const bool closed = writer_->close(&why);
    last_ = {writer_->framesOffered(), writer_->framesWritten(), writer_->framesDropped()};
    const QString cause = writer_->failureCause();
    writer_.reset();
    shown_.clear(); // no frame kept between recordings
    if (cinema_) cinema_->setRecordingSize({});
    // A failure passed in by the caller takes precedence over the reason close() gives.
    if (!closed && failure.isEmpty()) failure = why;
    const QString failed =
        message("RecordingWriteFailed", "The recording cannot be written") + QStringLiteral(": ") + failure;
    if (!failure.isEmpty()) log(failed);
    log(message("RecordingStopped", "Recording stopped") +
        QStringLiteral(": %1, %2 frames, %3 dropped").arg(path_).arg(last_.written).arg(last_.dropped));
    setCaption();
    if (!failure.isEmpty()) {
        w_->statusPanels()->setRecordingFailed(message("RecordingStopped", "Recording stopped") +
                                               QStringLiteral(": ") + (cause.isEmpty() ? failure : cause));
        QString notice = failed;
        // The kept frames are mentioned only if some were written and the file is really there.
        if (last_.written > 0 && QFileInfo::exists(path_))
            notice +=
                QLatin1Char('\n') + message("RecordingKept", "The %1 frames recorded before are kept in %2")
                                        .arg(QString::number(last_.written), path_);
        messages::notice(w_, notice);
    } else {
        w_->statusPanels()->clearRecording();
    }
    // Listeners find active() false, and lastFrames() already filled in; an automatic conversion
    // starts only after them.
    emit recordingStopped();
    auto* autoConvert = child<QAbstractButton>(w_, "CBAutoConv");
    if (!autoConvert || !autoConvert->isChecked()) return;
    // A failure outranks the convert flag: a failed recording is never converted automatically,
    // only logged.
    if (!failure.isEmpty())
        log(message("NotConvertedFailed", "Not converted, the recording failed") + QStringLiteral(": ") +
            path_);
    else if (convert)
        ManualConvert();
    else
        log(message("NotConvertedOnExit", "Not converted, the program is closing") + QStringLiteral(": ") +
            path_);
}

void Recorder::ManualConvert() {
    if (conversion_->running()) {
        log(message("ConversionBusy", "A conversion is already running"));
        return;
    }
    // The input comes from the name field as it stands now, not from path_, so another recording
    // in the folder can be converted by typing its name.
    const QString input = w_->folders().recordingFolder + QLatin1Char('/') + AviFileName(recordName());
    const QString output = WithExtension(input, QStringLiteral(".mp4"));
    QString why;
    if (!conversion_->start(input, output, &why)) {
        const QString line =
            message("ConversionFailed", "The conversion to MP4 failed") + QStringLiteral(": ") + why;
        log(line);
        messages::error(w_, line);
        emit conversionFinished(false);
        return;
    }
    log(message("ConversionStarted", "Conversion started") + QStringLiteral(": ") + output);
    // Reached only once the job has started, so a failed start leaves the button usable.
    if (auto* b = child<QWidget>(w_, "ManualBtn")) b->setEnabled(false);
    QProgressBar* gauge = w_->statusPanels()->convGauge();
    setConversionFormat();
    gauge->setValue(0);
    gauge->show();
}

} // namespace velmora
