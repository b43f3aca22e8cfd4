#pragma once
// Live pictures of one camera source. Opening, reading and decoding run on a worker thread; the
// owner's thread hears of new pictures by a queued signal and takes the newest with takeFrame().
// A picture not yet taken is replaced by the next one, so a busy UI thread never builds a queue.

#include "media/CameraSources.h"

#include <QImage>
#include <QObject>
#include <memory>

namespace velmora {

class CameraCapture : public QObject {
    Q_OBJECT
public:
    static constexpr int OpenTimeoutMs = 10000;
    static constexpr int StallMs = 5000; // no picture for this long: the source is gone
    // The reasons it gives of its own, in English: the window tells them in the operator's language.
    static QString stallReason();
    static QString endReason();

    explicit CameraCapture(QObject* parent = nullptr);
    ~CameraCapture() override;

    // Stops any capture under way and opens source, with format's size when the source takes one.
    void start(const CameraSource& source, const CameraFormat& format = {});
    // Returns at once; the worker lets go of the device on its own.
    void stop();
    bool active() const { return shared_ != nullptr; }

    // The newest picture (Format_RGB32); null when none came since the last call.
    QImage takeFrame();
    // Pictures replaced before they were taken.
    quint64 framesReplaced() const;

    struct Shared;

signals:
    void opened(QSize size);
    void frameReady();
    void failed(const QString& reason); // could not be opened
    void noAnswer(int seconds);         // did not answer within the open timeout
    void lost(const QString& reason);   // stopped delivering pictures after it was opened

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace velmora
