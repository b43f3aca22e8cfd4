/*
 * Composes a print on one worker thread and reports back by signals. The thread blurs the source
 * if the mix needs it, opens the picture file, composes into it and then writes the cell list; a
 * failure at one step skips the rest. The cancel flag is shared with the caller's thread and is
 * therefore atomic.
 */
#include "ui/commands/PrintJob.h"

#include "engine/Composition.h"

#include <QThread>
#include <exception>

namespace velmora {

PrintJob::PrintJob(PrintOrder order, QObject* parent) : QObject(parent), order_(std::move(order)) {}

PrintJob::~PrintJob() {
    // The thread uses order_ and this object, so it must end before either goes. Cancelling first
    // shortens the wait to the next progress call.
    cancelled_ = true;
    if (thread_) thread_->wait();
}

bool PrintJob::running() const {
    return thread_ && thread_->isRunning();
}

void PrintJob::start() {
    // A job runs once; a second start does nothing, even after the end.
    if (thread_) return;
    // A plain thread, not the pool's: the composition spreads its own work over the pool.
    thread_ = QThread::create([this] {
        // A large source takes a second or more to blur: not on the window's thread.
        try {
            if (order_.settings.mix.mixes())
                order_.sources.blurredSource = BlurSourcePicture(order_.source, order_.settings.forceGray);
        } catch (const std::exception& e) {
            emit finished(false, QString::fromLocal8Bit(e.what()), {});
            return;
        }
        const auto sink = OpenPictureBandFile(order_.picturePath, 95);
        if (!sink) {
            emit finished(false,
                          QStringLiteral("A print is saved as JPEG or PNG: %1").arg(order_.picturePath), {});
            return;
        }
        int shown = -1;
        const PrintResult result =
            ComposePrint(order_.plan, order_.sources, order_.settings, *sink, [&](qint64 done, qint64 total) {
                // Signals are sent only when the value changes: of 4000 steps, steps 4 to 7 all
                // give 1, so one signal goes out.
                const int permille = int(1000 * done / std::max<qint64>(1, total));
                if (permille != shown) emit progressed(shown = permille);
                return !cancelled_.load();
            });
        if (!result.ok) {
            // A cancelled job drops the composer's error text, since an empty one means stopped.
            emit finished(false, cancelled_ ? QString() : result.error, result.log);
            return;
        }
        QString error;
        if (!WriteCellsCsv(order_.cellsPath, result.cells, &error)) {
            emit finished(false, error, result.log);
            return;
        }
        emit finished(true, {}, result.log);
    });
    thread_->setParent(this);
    thread_->start();
}

} // namespace velmora
