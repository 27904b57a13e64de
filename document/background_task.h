#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

namespace stravo {

/// A count that one thread raises and another waits on, with a mark that it is final. Only a
/// waiter that has gone to sleep is woken: a raise costs no system call while the waiter is
/// busy.
class TProgress {
  public:
    struct TSeen {
        std::uint64_t count;
        bool final;
    };

    /// Raises the count to `count` and wakes the waiter.
    void Publish(std::uint64_t count) noexcept {
        std::uint64_t state = state_.load(std::memory_order_relaxed);
        while (!state_.compare_exchange_weak(state, count << 2 | (state & kFinal),
                                             std::memory_order_release,
                                             std::memory_order_relaxed)) {
        }
        if ((state & kSleeping) != 0) state_.notify_all();
    }
    /// Marks the count final and wakes the waiter.
    void MarkFinal() noexcept {
        if ((state_.fetch_or(kFinal, std::memory_order_release) & kSleeping) != 0) {
            state_.notify_all();
        }
    }
    /// The count as it stands, without waiting.
    TSeen Peek() const noexcept { return Read(state_.load(std::memory_order_acquire)); }
    /// Waits until the count is past `count` or final, and gives it.
    TSeen WaitBeyond(std::uint64_t count) noexcept {
        std::uint64_t state = state_.load(std::memory_order_acquire);
        while ((state >> 2) <= count && (state & kFinal) == 0) {
            // Told first that it sleeps, so that a raise after this wakes it.
            if ((state & kSleeping) == 0 &&
                !state_.compare_exchange_weak(state, state | kSleeping,
                                              std::memory_order_acquire)) {
                continue;
            }
            state_.wait(state | kSleeping, std::memory_order_acquire);
            state = state_.load(std::memory_order_acquire);
        }
        return Read(state);
    }

  private:
    static constexpr std::uint64_t kFinal = 1;
    static constexpr std::uint64_t kSleeping = 2;

    static TSeen Read(std::uint64_t state) { return {state >> 2, (state & kFinal) != 0}; }

    std::atomic<std::uint64_t> state_{0};  // count << 2 | sleeping | final
};

/// Marks a progress final when it goes out of scope, on every path.
class TFinalOnExit {
  public:
    explicit TFinalOnExit(TProgress& progress) : progress_(progress) {}
    ~TFinalOnExit() { progress_.MarkFinal(); }
    TFinalOnExit(const TFinalOnExit&) = delete;
    TFinalOnExit& operator=(const TFinalOnExit&) = delete;

  private:
    TProgress& progress_;
};

/// Work on a second thread that never outlives its owner: when the task ends it asks the
/// work to stop and waits for it. `Join` hands over what the work threw.
class TBackgroundTask {
  public:
    TBackgroundTask() = default;
    TBackgroundTask(const TBackgroundTask&) = delete;
    TBackgroundTask& operator=(const TBackgroundTask&) = delete;
    ~TBackgroundTask() = default;

    /// Starts `work(std::stop_token)`; false, with nothing started, when the system gives
    /// no thread.
    template <class Work>
    bool Start(Work work) {
        try {
            thread_ = std::jthread([this, work = std::move(work)](std::stop_token stop) mutable {
                try {
                    work(std::move(stop));
                } catch (...) {
                    failure_ = std::current_exception();
                }
            });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    /// Waits for the work to end and rethrows what it threw.
    void Join() {
        if (thread_.joinable()) thread_.join();
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

  private:
    std::exception_ptr failure_;
    std::jthread thread_;  // last, so that it is joined before the rest goes
};

}  // namespace stravo
