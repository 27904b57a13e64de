#include "document/prefault_thread.h"

#include <sys/resource.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "document/memory_pages.h"

namespace stravo {
namespace {

// Ranges are faulted in a huge page at a time, in turn, so that a block growing in one place
// does not wait behind a long range queued for another, and `Forget` waits for little.
constexpr std::size_t kPiece = kHugePageBytes;

bool Overlap(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
    return a < b + bLength && b < a + aLength;
}

/// One worker where the address space is limited: each thread's stack and heap would take a
/// share of it that the blocks are planned to have.
std::size_t WorkersWanted(std::size_t most) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return 1;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, most);
}

}  // namespace

TPrefaultThread& TPrefaultThread::Instance() {
    // Leaked on purpose: blocks may be freed during static destruction, after any static
    // object of this file would be gone.
    static auto* const instance = new TPrefaultThread();
    return *instance;
}

void TPrefaultThread::Post(char* from, std::size_t length) noexcept {
    if (length == 0) return;
    const std::lock_guard lock(mutex_);
    if (unavailable_ || queued_ == kQueueLength) return;
    if (!started_) {
        started_ = true;
        const std::size_t wanted = WorkersWanted(kMaxWorkers);
        for (std::size_t worker = 0; worker < wanted; ++worker) {
            try {
                std::thread([this, worker] { Run(worker); }).detach();
                ++workers_;
            } catch (const std::system_error&) {
                break;  // fewer workers do the same, slower
            }
        }
        unavailable_ = workers_ == 0;
        if (unavailable_) return;
    }
    queue_[queued_++] = {from, length};
    work_.notify_one();
}

void TPrefaultThread::Forget(const char* from, std::size_t length) noexcept {
    std::unique_lock lock(mutex_);
    if (!started_ || unavailable_) return;
    const auto end = std::remove_if(queue_.begin(), queue_.begin() + queued_, [&](const TRange& r) {
        return Overlap(r.from, r.length, from, length);
    });
    queued_ = static_cast<std::size_t>(end - queue_.begin());
    done_.wait(lock, [&] { return !Overlaps(from, length); });
}

void TPrefaultThread::WaitIdle() noexcept {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return Idle(); });
}

bool TPrefaultThread::Overlaps(const char* from, std::size_t length) const {
    return std::any_of(running_.begin(), running_.end(),
                       [&](const TRange& r) { return Overlap(r.from, r.length, from, length); });
}

bool TPrefaultThread::Idle() const {
    return queued_ == 0 && std::all_of(running_.begin(), running_.end(),
                                       [](const TRange& r) { return r.length == 0; });
}

void TPrefaultThread::Run(std::size_t worker) noexcept {
    std::unique_lock lock(mutex_);
    TRange& running = running_[worker];
    for (;;) {
        work_.wait(lock, [&] { return queued_ > 0; });
        TRange& next = queue_[0];
        running = {next.from, std::min(next.length, kPiece)};
        next.from += running.length;
        next.length -= running.length;
        // The rest of the range goes to the back of the queue.
        const TRange rest = next;
        std::move(queue_.begin() + 1, queue_.begin() + queued_, queue_.begin());
        --queued_;
        if (rest.length > 0) queue_[queued_++] = rest;
        if (queued_ > 0) work_.notify_one();  // the next piece to the next idle worker
        const TRange piece = running;
        lock.unlock();
        PrefaultPages(piece.from, piece.length);
        lock.lock();
        running = {};
        done_.notify_all();
    }
}

}  // namespace stravo
