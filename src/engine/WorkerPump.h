#pragma once
// Runs work(index, worker) for index 1..count on worker threads while the calling thread keeps
// the window alive (the hooks' event pump) and reports progress every 10th item. Each index
// writes only its own results, so the outcome equals a sequential run.

#include "engine/EngineHooks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

template <typename Work>
void RunOnWorkers(int count, int threads, int chunk, const EngineHooks& hooks, Work&& work) {
    std::atomic<int> next{1}, done{0};
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::thread> workers;
    for (int t = 0; t < std::min(threads, count); ++t) {
        workers.emplace_back([&, t] {
            for (int first = next.fetch_add(chunk); first <= count; first = next.fetch_add(chunk)) {
                const int last = std::min(count, first + chunk - 1);
                for (int i = first; i <= last; ++i)
                    work(i, t);
                done += last - first + 1;
                cv.notify_one();
            }
        });
    }
    int shown = 0;
    while (true) {
        hooks.pump();
        const int d = done.load();
        if (d / 10 * 10 > shown) {
            shown = d / 10 * 10;
            hooks.emitProgress(shown, count);
        }
        if (d >= count) break;
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::milliseconds(20));
    }
    for (auto& w : workers)
        w.join();
}

// Runs one piece of work on a thread of its own while the calling thread keeps the window alive
// (the hooks' event pump only; the progress gauge is left to the caller).
template <typename Work> void RunPumped(const EngineHooks& hooks, Work&& work) {
    if (!hooks.processEvents) {
        work();
        return;
    }
    EngineHooks pumpOnly;
    pumpOnly.processEvents = hooks.processEvents;
    std::exception_ptr failure; // raised again here, where the caller's guard catches it
    RunOnWorkers(1, 1, 1, pumpOnly, [&](int, int) {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

} // namespace velmora
