#pragma once
// One print-size mosaic made on a thread of its own, so the window and a running show go on while
// it is composed and written. Progress and the end arrive as queued signals.

#include "engine/PrintComposition.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class QThread;

namespace velmora {

struct PrintOrder {
    PrintPlan plan;
    PrintSources sources; // its blurred source is made on the job's thread from `source`
    QImage source;        // the source picture, when the settings mix it in
    CompositionSettings settings;
    QString picturePath; // .jpg or .png
    QString cellsPath;   // the list of cells beside it
};

class PrintJob : public QObject {
    Q_OBJECT
public:
    explicit PrintJob(PrintOrder order, QObject* parent = nullptr);
    // Stops the work and waits for the thread: nothing is left half written.
    ~PrintJob() override;

    void start();
    void cancel() { cancelled_ = true; }
    bool running() const;

signals:
    void progressed(int permille);
    // ok false and an empty error: stopped by the operator.
    void finished(bool ok, const QString& error, const QStringList& log);

private:
    PrintOrder order_;
    QThread* thread_ = nullptr;
    std::atomic<bool> cancelled_{false};
};

} // namespace velmora
