#include "virtual_buffer.h"

#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "prefault_thread.h"

namespace stravo {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMinStep = std::size_t{256} << 10;
constexpr std::size_t kMinReserve = std::size_t{64} << 20;
// Growth step bounds: large enough to keep system calls rare, small enough that the
// committed (and pre-faulted) memory never runs far ahead of what is used.
constexpr std::size_t kMaxStep = std::size_t{8} << 20;
// A commit at least this long is faulted in mostly on the prefault thread, ahead of the
// writer, which then mostly writes: only the first huge page is faulted in at once.
constexpr std::size_t kPrefaultAheadFrom = std::size_t{4} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Memory committed by all blocks together. Committed memory is touched at once, so a command
// that would need more than the machine has fails here, cleanly, instead of having the
// system end the program and lose the user's unsaved rows.
std::atomic<std::size_t> committedTotal{0};

std::size_t CommitLimit() {
    static const std::size_t limit = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::size_t>::max();
        return static_cast<std::size_t>(pages) / 4 * 3 * static_cast<std::size_t>(pageSize);
    }();
    return limit;
}

}  // namespace

VirtualBuffer::VirtualBuffer(std::size_t reserveBytes) {
    std::size_t want = RoundUp(std::max(reserveBytes, kHugePage), kHugePage);
    // A strict overcommit policy or a small address space may refuse a large reservation:
    // settle for less rather than fail.
    for (;;) {
        // One huge page more than wanted, so that the block can start on a huge-page
        // boundary: only aligned ranges can be backed by huge pages.
        void* p = mmap(nullptr, want + kHugePage, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            char* start = static_cast<char*>(p);
            const auto address = reinterpret_cast<std::uintptr_t>(start);
            base_ = start + (RoundUp(address, kHugePage) - address);
            if (base_ != start) munmap(start, static_cast<std::size_t>(base_ - start));
            munmap(base_ + want, kHugePage - static_cast<std::size_t>(base_ - start));
            reserved_ = want;
#ifdef MADV_HUGEPAGE
            madvise(base_, reserved_, MADV_HUGEPAGE);
#endif
            return;
        }
        if (want <= kMinReserve) throw std::bad_alloc();
        want = RoundUp(want / 2, kHugePage);
    }
}

VirtualBuffer::~VirtualBuffer() { Release(); }

void VirtualBuffer::Release() noexcept {
    if (base_ == nullptr) return;
    if (committed_ > 0) TPrefaultThread::Instance().Forget(base_, reserved_);
    munmap(base_, reserved_);
    committedTotal -= committed_;
    base_ = nullptr;
}

VirtualBuffer::VirtualBuffer(VirtualBuffer&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      reserved_(std::exchange(other.reserved_, 0)),
      committed_(std::exchange(other.committed_, 0)),
      size_(std::exchange(other.size_, 0)) {}

VirtualBuffer& VirtualBuffer::operator=(VirtualBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        base_ = std::exchange(other.base_, nullptr);
        reserved_ = std::exchange(other.reserved_, 0);
        committed_ = std::exchange(other.committed_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void VirtualBuffer::Prefault([[maybe_unused]] char* from,
                             [[maybe_unused]] std::size_t length) noexcept {
#ifdef MADV_POPULATE_WRITE
    // Only a speed-up: older kernels refuse it, and the pages then fault in on first use.
    madvise(from, length, MADV_POPULATE_WRITE);
#endif
}

void VirtualBuffer::Commit(std::size_t extra, bool ahead, bool touch) {
    if (extra > reserved_ - size_) throw std::bad_alloc();
    const std::size_t needed = size_ + extra;
    // Grow in large steps: every commit is a system call, and pre-faulting a large range at
    // once is far cheaper than faulting page by page.
    const std::size_t step = ahead ? std::clamp(committed_ / 4, kMinStep, kMaxStep) : 0;
    std::size_t target = std::max(needed, committed_ + step);
    // Whole huge pages once the block is past the first one.
    target = std::min(RoundUp(target, target > kHugePage ? kHugePage : kMinStep), reserved_);
    char* from = base_ + committed_;
    const std::size_t length = target - committed_;
    // Blocks may grow on two threads at once (a file is read while its lines are added).
    std::size_t total = committedTotal.load();
    do {
        if (length > CommitLimit() - std::min(CommitLimit(), total)) throw std::bad_alloc();
    } while (!committedTotal.compare_exchange_weak(total, total + length));
    if (mprotect(from, length, PROT_READ | PROT_WRITE) != 0) {
        committedTotal -= length;
        throw std::bad_alloc();
    }
    if (touch) {
        const std::size_t now = length >= kPrefaultAheadFrom ? kHugePage : length;
        Prefault(from, now);
        if (now < length) TPrefaultThread::Instance().Post(from + now, length - now);
    }
    committed_ = target;
}

}  // namespace stravo
