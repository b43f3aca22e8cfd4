#pragma once
// The bounded hand-overs between the player's threads. Every item carries the serial of the seek
// it belongs to: a flush raises the serial, empties the queue and frees a blocked producer, whose
// older items are then dropped on arrival. abort() wakes everyone for good; nothing is killed.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace velmora::player {

template <typename T> class SerialQueue {
public:
    explicit SerialQueue(std::size_t capacity) : capacity_(capacity) {}

    // Blocks while full. False when the queue was aborted or the item's serial is outdated.
    bool put(T item, int serial) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return aborted_ || serial < serial_ || items_.size() < capacity_; });
        if (aborted_ || serial < serial_) return false;
        items_.emplace_back(serial, std::move(item));
        changed_.notify_all();
        return true;
    }

    // Blocks while empty; nullopt once aborted.
    std::optional<std::pair<int, T>> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return aborted_ || !items_.empty(); });
        if (aborted_) return std::nullopt;
        auto front = std::move(items_.front());
        items_.pop_front();
        changed_.notify_all();
        return front;
    }

    // Waits at most until deadline (or a flush/abort) for an item; the head is left in place.
    template <typename Clock, typename Duration>
    bool waitForItem(const std::chrono::time_point<Clock, Duration>& deadline) {
        std::unique_lock lock(mutex_);
        const int serial = serial_;
        return changed_.wait_until(lock, deadline,
                                   [&] { return aborted_ || serial != serial_ || !items_.empty(); }) &&
               !aborted_ && !items_.empty();
    }

    // A copy of the head, if any; for looking at the next item without taking it.
    std::optional<std::pair<int, T>> peek() const {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        return items_.front();
    }

    // Removes the head if it still belongs to serial (a flush may have replaced it meanwhile).
    void drop(int serial) {
        std::lock_guard lock(mutex_);
        if (!items_.empty() && items_.front().first == serial) items_.pop_front();
        changed_.notify_all();
    }

    // The head without waiting; nullopt when empty or aborted.
    std::optional<std::pair<int, T>> tryTake() {
        std::lock_guard lock(mutex_);
        if (aborted_ || items_.empty()) return std::nullopt;
        auto front = std::move(items_.front());
        items_.pop_front();
        changed_.notify_all();
        return front;
    }

    void flush(int serial) {
        std::lock_guard lock(mutex_);
        items_.clear();
        serial_ = serial;
        changed_.notify_all();
    }

    void abort() {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        items_.clear();
        changed_.notify_all();
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    int serial() const {
        std::lock_guard lock(mutex_);
        return serial_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<int, T>> items_;
    std::size_t capacity_;
    int serial_ = 0;
    bool aborted_ = false;
};

} // namespace velmora::player
