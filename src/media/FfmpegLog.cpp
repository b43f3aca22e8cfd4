/*
 * Collects FFmpeg's messages into whole lines and holds them until the owner takes them. Collect
 * runs on the logging thread, joins the pieces there without a lock and passes each finished line
 * to add, which drops repeats and signals the first line to wait. take then empties the batch,
 * which arms the signal again.
 */
#include "media/FfmpegLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/log.h>
}

namespace velmora {

namespace {

constexpr int LongestLine = 1024;

QString ContextName(void* context) {
    if (!context) return {};
    const AVClass* avc = *static_cast<AVClass**>(context);
    if (!avc || !avc->item_name) return {};
    QString name = QStringLiteral("[%1] ").arg(QString::fromUtf8(avc->item_name(context)));
    // Like av_log: a decoder's or demuxer's owner comes first.
    if (avc->parent_log_context_offset) {
        // The offset leads to a field holding the parent context, and a context's first member is
        // its AVClass pointer, hence the triple pointer.
        auto** parent =
            *reinterpret_cast<AVClass***>(static_cast<uint8_t*>(context) + avc->parent_log_context_offset);
        if (parent && *parent && (*parent)->item_name)
            name.prepend(QStringLiteral("[%1] ").arg(QString::fromUtf8((*parent)->item_name(parent))));
    }
    return name;
}

void Collect(void* context, int level, const char* format, va_list args) {
    va_list copy;
    // Formatting uses up a va_list, so stderr gets a copy and args stays fresh for vsnprintf
    // below.
    va_copy(copy, args);
    av_log_default_callback(context, level, format, copy);
    va_end(copy);
    // The level sits in the low byte; higher bits can carry a colour.
    if ((level & 0xff) > AV_LOG_WARNING) return;

    // A message may come in pieces; each thread builds its own line.
    thread_local QByteArray partial;
    thread_local QString prefix;
    char text[LongestLine];
    std::vsnprintf(text, sizeof text, format, args);
    if (partial.isEmpty()) prefix = ContextName(context);
    // The limit is tested before a piece of at most 1023 bytes is added, so a line stays below
    // 2048 bytes.
    if (partial.size() < LongestLine) partial += text;
    const size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '\n') return;
    const QString line = prefix + QString::fromUtf8(partial).trimmed();
    partial.clear();
    FfmpegLog::instance().add(line);
}

} // namespace

FfmpegLog& FfmpegLog::instance() {
    // Never destroyed: FFmpeg may log from a thread that outlives main().
    static FfmpegLog* log = [] {
        auto* l = new FfmpegLog;
        av_log_set_callback(Collect);
        return l;
    }();
    return *log;
}

void FfmpegLog::add(const QString& line) {
    {
        std::lock_guard lock(mutex_);
        // A line that overflowed is remembered too, so its next copy counts as a repeat. Neither
        // count raises the signal by itself.
        if (std::find(remembered_.begin(), remembered_.end(), line) != remembered_.end()) {
            ++waiting_.repeats;
            return;
        }
        remembered_.push_back(line);
        if (int(remembered_.size()) > Remembered) remembered_.pop_front();
        if (waiting_.lines.size() >= MaxWaiting) {
            ++waiting_.overflow;
            return;
        }
        waiting_.lines.append(line);
        if (waiting_.lines.size() > 1) return; // already announced
    }
    // Emitted after the lock is released: a directly connected slot that calls take would
    // otherwise lock the same mutex twice.
    emit linesWaiting();
}

FfmpegLog::Batch FfmpegLog::take() {
    std::lock_guard lock(mutex_);
    // remembered_ is kept, so a repeat is still recognised after its first copy was taken.
    return std::exchange(waiting_, Batch{});
}

} // namespace velmora
