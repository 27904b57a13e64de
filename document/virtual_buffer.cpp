#include "virtual_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace stravo {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMinStep = std::size_t{256} << 10;
constexpr std::size_t kMinReserve = std::size_t{64} << 20;
// Growth step bounds: large enough to keep system calls rare, small enough that the
// committed (and pre-faulted) memory never runs far ahead of what is used.
constexpr std::size_t kMaxStep = std::size_t{8} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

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

VirtualBuffer::~VirtualBuffer() {
    if (base_ != nullptr) munmap(base_, reserved_);
}

VirtualBuffer::VirtualBuffer(VirtualBuffer&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      reserved_(std::exchange(other.reserved_, 0)),
      committed_(std::exchange(other.committed_, 0)),
      size_(std::exchange(other.size_, 0)) {}

VirtualBuffer& VirtualBuffer::operator=(VirtualBuffer&& other) noexcept {
    if (this != &other) {
        if (base_ != nullptr) munmap(base_, reserved_);
        base_ = std::exchange(other.base_, nullptr);
        reserved_ = std::exchange(other.reserved_, 0);
        committed_ = std::exchange(other.committed_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void VirtualBuffer::Commit(std::size_t extra) {
    if (extra > reserved_ - size_) throw std::bad_alloc();
    const std::size_t needed = size_ + extra;
    // Grow in large steps: every commit is a system call, and pre-faulting a large range at
    // once is far cheaper than faulting page by page.
    const std::size_t step = std::clamp(committed_ / 4, kMinStep, kMaxStep);
    std::size_t target = std::max(needed, committed_ + step);
    // Whole huge pages once the block is past the first one.
    target = std::min(RoundUp(target, target > kHugePage ? kHugePage : kMinStep), reserved_);
    char* from = base_ + committed_;
    const std::size_t length = target - committed_;
    if (mprotect(from, length, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
#ifdef MADV_POPULATE_WRITE
    // Only a speed-up: older kernels refuse it, and the pages then fault in on first use.
    madvise(from, length, MADV_POPULATE_WRITE);
#endif
    committed_ = target;
}

}  // namespace stravo
