#pragma once
// A few threads that do jobs side by side and finish them one at a time in the order they were
// handed in: each job returns its ending, which runs once every earlier job's ending has run.
// So frames can be encoded on every core and still be written in their order.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class OrderedWorkers {
public:
    using Ending = std::function<void()>;
    using Job = std::function<Ending()>;

    explicit OrderedWorkers(int threads);
    ~OrderedWorkers(); // finishes what was handed in
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    // Waits while every thread has a job, so no more than `threads` jobs are ever held.
    void run(Job job);
    // Waits for every job and its ending, then ends the threads.
    void finish();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<Job, uint64_t>> jobs_;
    std::vector<std::thread> threads_;
    uint64_t handedIn_ = 0, ended_ = 0; // the next ending due is number ended_
    int held_ = 0;                      // handed in, ending not yet run
    int limit_ = 1;
    bool closing_ = false;
};

} // namespace velmora
