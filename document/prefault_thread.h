#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace stravo {

/// Faults in committed memory on a few threads of its own, ahead of the threads that will
/// write it. Fresh memory costs more than the writing that fills it (most of all memory the
/// host has taken back, whose faults only overlap across threads), and the writer need not
/// wait for it: a page the writer reaches first simply faults in there, as it would without this.
class TPrefaultThread {
  public:
    /// The process's one set of prefault threads, started on first use. It is never destroyed,
    /// so that a block freed during the program's exit can still ask it to let go.
    static TPrefaultThread& Instance();

    /// Queues `length` bytes at `from` to be faulted in for writing. They must stay mapped
    /// and writable until done or forgotten. Dropped when the queue is full or no thread
    /// could be started: this is only ever a speed-up.
    void Post(char* from, std::size_t length) noexcept;
    /// Drops what is queued in `length` bytes at `from` and waits for the pieces being
    /// faulted in there, if any: after this the range may be unmapped.
    void Forget(const char* from, std::size_t length) noexcept;
    /// Waits until nothing is queued or being faulted in.
    void WaitIdle() noexcept;

    TPrefaultThread(const TPrefaultThread&) = delete;
    TPrefaultThread& operator=(const TPrefaultThread&) = delete;

  private:
    struct TRange {
        char* from = nullptr;
        std::size_t length = 0;
    };
    static constexpr std::size_t kQueueLength = 32;
    // Fresh memory faults in faster on more threads, up to about this many (the host's side
    // of a fault overlaps across them); two writers at once keep them busy.
    static constexpr std::size_t kMaxWorkers = 8;

    TPrefaultThread() = default;
    ~TPrefaultThread() = default;
    void Run(std::size_t worker) noexcept;
    bool Overlaps(const char* from, std::size_t length) const;
    bool Idle() const;

    std::mutex mutex_;
    std::condition_variable work_;  // something queued
    std::condition_variable done_;  // a piece finished
    std::array<TRange, kQueueLength> queue_{};
    std::size_t queued_ = 0;
    std::array<TRange, kMaxWorkers> running_{};  // by worker
    std::size_t workers_ = 0;
    bool started_ = false;
    bool unavailable_ = false;
};

}  // namespace stravo
