#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace stravo {

/// Faults in committed memory on a second thread, ahead of the thread that will write it.
/// Fresh memory costs more than the writing that fills it, and the writer need not wait for
/// it: a page the writer reaches first simply faults in there, as it would without this.
class TPrefaultThread {
  public:
    /// The process's one prefault thread, started on first use. It is never destroyed, so
    /// that a block freed during the program's exit can still ask it to let go.
    static TPrefaultThread& Instance();

    /// Queues `length` bytes at `from` to be faulted in for writing. They must stay mapped
    /// and writable until done or forgotten. Dropped when the queue is full or no thread
    /// could be started: this is only ever a speed-up.
    void Post(char* from, std::size_t length) noexcept;
    /// Drops what is queued in `length` bytes at `from` and waits for the piece being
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

    TPrefaultThread() = default;
    ~TPrefaultThread() = default;
    void Run() noexcept;

    std::mutex mutex_;
    std::condition_variable work_;  // something queued
    std::condition_variable done_;  // a piece finished
    std::array<TRange, kQueueLength> queue_{};
    std::size_t queued_ = 0;
    TRange running_{};
    bool started_ = false;
    bool unavailable_ = false;
};

}  // namespace stravo
