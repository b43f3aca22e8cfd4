/*
 * Moves waiting FFmpeg messages from the shared FfmpegLog into the window's event log, one batch
 * per takeLines call. The connection is queued, so takeLines runs from this object's event loop
 * whichever thread sent the signal.
 */
#include "ui/FfmpegMessages.h"

#include "media/FfmpegLog.h"
#include "ui/TForm1.h"

namespace velmora {

FfmpegMessages::FfmpegMessages(TForm1* window) : QObject(window), w_(window) {
    FfmpegLog& log = FfmpegLog::instance();
    connect(&log, &FfmpegLog::linesWaiting, this, &FfmpegMessages::takeLines, Qt::QueuedConnection);
    takeLines(); // what FFmpeg said while the window was being made
}

void FfmpegMessages::takeLines() {
    const FfmpegLog::Batch batch = FfmpegLog::instance().take();
    // Left-out counts are reported only when above zero, so a call that finds an empty batch adds
    // nothing to the log.
    if (batch.repeats > 0)
        w_->EventLogAppend(w_->texts()
                               .message(QStringLiteral("FfmpegRepeats"),
                                        QStringLiteral("FFmpeg: %1 repeated messages left out"))
                               .arg(batch.repeats));
    for (const QString& line : batch.lines)
        w_->EventLogAppend(QStringLiteral("FFmpeg: ") + line);
    if (batch.overflow > 0)
        w_->EventLogAppend(w_->texts()
                               .message(QStringLiteral("FfmpegOverflow"),
                                        QStringLiteral("FFmpeg: %1 more messages left out"))
                               .arg(batch.overflow));
}

} // namespace velmora
