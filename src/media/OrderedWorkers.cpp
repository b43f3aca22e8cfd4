/*
 * Each worker takes the oldest job, runs it unlocked, then waits until ended_ reaches that job's
 * number before it runs the ending. One mutex guards the queue and the counters. A single
 * condition variable announces every change to them, so each wait checks its own predicate.
 */
#include "media/OrderedWorkers.h"

#include <algorithm>

namespace velmora {

OrderedWorkers::OrderedWorkers(int threads) : limit_(std::max(1, threads)) {
    for (int i = 0; i < limit_; ++i)
        threads_.emplace_back([this] { serve(); });
}

OrderedWorkers::~OrderedWorkers() {
    finish();
}

void OrderedWorkers::run(Job job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_ < limit_; });
    jobs_.emplace_back(std::move(job), handedIn_++);
    ++held_;
    changed_.notify_all();
}

void OrderedWorkers::finish() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
    // Left empty so that a second finish(), such as the destructor's, finds nothing to join.
    threads_.clear();
}

void OrderedWorkers::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // closing, nothing left
        auto [job, number] = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        Ending ending = job();
        job = nullptr; // what it holds goes now, not with the next job
        lock.lock();
        // If job 1 is done before job 0, its thread waits here while ended_ is 0 and goes on once
        // job 0's ending has moved it to 1.
        changed_.wait(lock, [this, n = number] { return ended_ == n; });
        lock.unlock();
        if (ending) ending(); // alone: no other ending runs before ended_ moves on
        ending = nullptr;
        lock.lock();
        ++ended_;
        --held_;
        changed_.notify_all();
    }
}

} // namespace velmora
