#pragma once
// Splits a range of rows (or cells) over the machine's cores. Each chunk writes a disjoint part
// of the result, so the outcome equals a sequential run.

#include <QFuture>
#include <QList>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace velmora {

template <typename F> void ParallelRanges(int count, int minPerChunk, F&& work) {
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    // Work already running on a pool thread (one picture of many) stays on that thread.
    const bool nested = QThreadPool::globalInstance()->contains(QThread::currentThread());
    const int chunks = nested ? 1 : std::clamp(count / std::max(1, minPerChunk), 1, cores * 4);
    if (chunks <= 1) {
        if (count > 0) work(0, count);
        return;
    }
    std::vector<std::pair<int, int>> ranges;
    for (int c = 0; c < chunks; ++c)
        ranges.emplace_back(int(qint64(count) * c / chunks), int(qint64(count) * (c + 1) / chunks));
    QtConcurrent::blockingMap(ranges, [&](const std::pair<int, int>& r) { work(r.first, r.second); });
}

// Runs work(job) for every job, on this thread and on helpers from `pool` taking jobs off one
// counter, so a busy pool only means this thread does more.
template <typename Work> void ShareJobs(int jobs, QThreadPool* pool, const Work& work) {
    std::atomic<int> next{0};
    const auto run = [&] {
        for (int j; (j = next.fetch_add(1)) < jobs;)
            work(j);
    };
    QList<QFuture<void>> helpers;
    if (pool)
        for (int i = 1; i < std::min(jobs, pool->maxThreadCount() + 1); ++i)
            helpers.append(QtConcurrent::run(pool, run));
    run();
    for (QFuture<void>& helper : helpers)
        helper.waitForFinished();
}

} // namespace velmora
