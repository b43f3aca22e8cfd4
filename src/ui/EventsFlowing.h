#pragma once
// Work that would hold the UI thread too long for a running show: it runs on the thread pool while
// this thread keeps handling its events (the frame clock, a playing commercial), and the caller
// gets its result as if it had run in place. Callers guard against being entered again meanwhile.

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <type_traits>
#include <utility>

namespace velmora {

template <typename Work> auto RunWithEventsFlowing(Work&& work) {
    using Result = std::invoke_result_t<Work>;
    QFuture<Result> future = QtConcurrent::run(std::forward<Work>(work));
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // Events already waiting are handled even when the work ends at once, so callers see one
    // behaviour whatever its speed. An application quit ends the loop early; the work is still
    // waited for.
    QMetaObject::invokeMethod(
        &loop,
        [&] {
            if (future.isFinished()) loop.quit();
        },
        Qt::QueuedConnection);
    loop.exec();
    return future.result();
}

} // namespace velmora
