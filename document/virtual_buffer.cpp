#include "document/virtual_buffer.h"

#include <sys/mman.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include "document/available_memory.h"
#include "document/memory_pages.h"
#include "document/prefault_thread.h"

namespace stravo {
namespace {

constexpr std::size_t kMinStep = std::size_t{256} << 10;
// Growth step bounds: large enough to keep system calls rare, small enough that the
// committed (and pre-faulted) memory never runs far ahead of what is used.
constexpr std::size_t kMaxStep = std::size_t{8} << 20;
// A block this large grows in longer steps, all faulted in on the prefault threads, so that
// they keep far enough ahead of the writer for it to find its pages ready; what it commits
// ahead is then a small part of it.
constexpr std::size_t kLargeBlock = std::size_t{128} << 20;
constexpr std::size_t kLargeStep = std::size_t{32} << 20;
// A commit at least this long is faulted in mostly on the prefault threads, ahead of the
// writer, which then mostly writes: only the first huge page is faulted in at once (none, in
// a large block, whose commits run far enough ahead).
constexpr std::size_t kPrefaultAheadFrom = std::size_t{4} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Memory committed by all blocks together. Committed memory is touched at once, so a command
// that would need more than the system can give fails here, cleanly, instead of having the
// system end the program and lose the user's unsaved rows.
std::atomic<std::size_t> committedTotal{0};
std::atomic<std::size_t> imposedCap{std::numeric_limits<std::size_t>::max()};

// What the system can give is read again after this much has been committed since the last
// reading, or once the reading is this old, and whenever a commit would not fit.
constexpr std::size_t kRereadAfterBytes = std::size_t{64} << 20;
constexpr auto kRereadAfterTime = std::chrono::seconds(1);
// Part of what is available is left to the rest of the program and the system.
constexpr std::size_t kMinHeadroom = std::size_t{32} << 20;

/// Room for more commits by what the system can give, read now and then: reading costs far
/// more than a commit step.
class TSystemRoom {
  public:
    /// Bytes that may still be committed while `total` are committed; `fresh` reads again.
    std::size_t Room(std::size_t total, bool fresh) {
        const std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        const std::size_t since = total - std::min(total, totalAtReading_);
        if (fresh || !read_ || since >= kRereadAfterBytes || now - readAt_ >= kRereadAfterTime) {
            const std::size_t available = AvailableMemory();
            room_ = available - std::min(available, std::max(available / 16, kMinHeadroom));
            totalAtReading_ = total;
            readAt_ = now;
            read_ = true;
            return room_;
        }
        return room_ - std::min(room_, since);
    }

  private:
    std::mutex mutex_;
    bool read_ = false;
    std::size_t room_ = 0;
    std::size_t totalAtReading_ = 0;
    std::chrono::steady_clock::time_point readAt_;
};

TSystemRoom& SystemRoom() {
    static TSystemRoom room;
    return room;
}

std::size_t RoomBelowCap(std::size_t total) {
    const std::size_t cap = imposedCap.load();
    return cap - std::min(cap, total);
}

/// The limit on the address space, or none.
std::size_t AddressSpaceLimit() {
    static const std::size_t limit = [] {
        rlimit got{};
        if (getrlimit(RLIMIT_AS, &got) != 0 || got.rlim_cur == RLIM_INFINITY) {
            return std::numeric_limits<std::size_t>::max();
        }
        return static_cast<std::size_t>(got.rlim_cur);
    }();
    return limit;
}

/// How much one block reserves at most: with a limit on the address space, a share of it by
/// what the block holds. Commands in a row need three blocks of text at once (the store of
/// loaded text, the rows' edited text and a command's new text) and three of references (8
/// bytes a row, a few per cent of the text): three fifths and three sixteenths leave a fifth
/// of the limit to the rest of the program.
std::size_t ReserveCap(TBlockUse use) {
    const std::size_t limit = AddressSpaceLimit();
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer keeps about 1.5 TiB of the address space for the program's mappings
    // and stops it when one lands elsewhere: many lists at once (a batch's jobs) must
    // reserve less there than the address space would allow.
    if (limit == std::numeric_limits<std::size_t>::max()) return std::size_t{16} << 30;
#endif
    if (limit == std::numeric_limits<std::size_t>::max()) return limit;
    const std::size_t share = limit / (use == TBlockUse::Text ? 5 : 16);
    return std::max(share / kHugePageBytes * kHugePageBytes, kHugePageBytes);
}

/// Address space a reservation leaves free, with a limit, for everything else the program
/// maps: a block that would take it reserves less, or nothing.
std::size_t ReserveHeadroom() {
    const std::size_t limit = AddressSpaceLimit();
    return limit == std::numeric_limits<std::size_t>::max() ? 0 : limit / 16;
}

}  // namespace

TVirtualBuffer::TVirtualBuffer(std::size_t reserveBytes, TBlockUse use) {
    std::size_t want =
        std::min(RoundUp(std::max(reserveBytes, kHugePageBytes), kHugePageBytes), ReserveCap(use));
    const std::size_t headroom = RoundUp(ReserveHeadroom(), kHugePageBytes);
    // A strict overcommit policy or a small address space may refuse a large reservation:
    // settle for less, down to nothing at all, rather than fail here; growing beyond what
    // was reserved fails in the command that asks for it.
    for (;;) {
        // One huge page more than wanted, so that the block can start on a huge-page
        // boundary: only aligned ranges can be backed by huge pages. With a limit, the
        // headroom is mapped too and given back at once: it was free.
        void* p = mmap(nullptr, want + kHugePageBytes + headroom, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            char* start = static_cast<char*>(p);
            const auto address = reinterpret_cast<std::uintptr_t>(start);
            base_ = start + (RoundUp(address, kHugePageBytes) - address);
            if (base_ != start) munmap(start, static_cast<std::size_t>(base_ - start));
            munmap(base_ + want,
                   kHugePageBytes + headroom - static_cast<std::size_t>(base_ - start));
            reserved_ = want;
#ifdef MADV_HUGEPAGE
            madvise(base_, reserved_, MADV_HUGEPAGE);
#endif
            return;
        }
        if (want <= kHugePageBytes) return;
        want = std::max(want / 2 / kHugePageBytes * kHugePageBytes, kHugePageBytes);
    }
}

TVirtualBuffer::~TVirtualBuffer() { Release(); }

void TVirtualBuffer::Release() noexcept {
    if (base_ == nullptr) return;
    if (committed_ > 0) TPrefaultThread::Instance().Forget(base_, reserved_);
    munmap(base_, reserved_);
    committedTotal -= committed_;
    base_ = nullptr;
}

TVirtualBuffer::TVirtualBuffer(TVirtualBuffer&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      reserved_(std::exchange(other.reserved_, 0)),
      committed_(std::exchange(other.committed_, 0)),
      size_(std::exchange(other.size_, 0)) {}

TVirtualBuffer& TVirtualBuffer::operator=(TVirtualBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        base_ = std::exchange(other.base_, nullptr);
        reserved_ = std::exchange(other.reserved_, 0);
        committed_ = std::exchange(other.committed_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void TVirtualBuffer::Commit(std::size_t extra, bool ahead, bool touch) {
    if (extra > reserved_ - size_) throw std::bad_alloc();
    const std::size_t needed = size_ + extra;
    // Grow in large steps: every commit is a system call, and pre-faulting a large range at
    // once is far cheaper than faulting page by page.
    const bool large = committed_ >= kLargeBlock;
    const std::size_t step = !ahead  ? 0
                             : large ? kLargeStep
                                     : std::clamp(committed_ / 4, kMinStep, kMaxStep);
    std::size_t target = std::max(needed, committed_ + step);
    // Whole huge pages once the block is past the first one.
    target =
        std::min(RoundUp(target, target > kHugePageBytes ? kHugePageBytes : kMinStep), reserved_);
    char* from = base_ + committed_;
    const std::size_t length = target - committed_;
    // Blocks may grow on two threads at once (a file is read while its lines are added).
    std::size_t total = committedTotal.load();
    do {
        if (length > RoomBelowCap(total)) throw std::bad_alloc();
        if (length > SystemRoom().Room(total, false) && length > SystemRoom().Room(total, true)) {
            throw std::bad_alloc();
        }
    } while (!committedTotal.compare_exchange_weak(total, total + length));
    if (mprotect(from, length, PROT_READ | PROT_WRITE) != 0) {
        committedTotal -= length;
        throw std::bad_alloc();
    }
    if (touch) {
        const std::size_t now = large ? 0 : length >= kPrefaultAheadFrom ? kHugePageBytes : length;
        PrefaultPages(from, now);
        if (now < length) TPrefaultThread::Instance().Post(from + now, length - now);
    }
    committed_ = target;
}

namespace {

std::size_t PageBytes() {
    static const auto bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

/// Moves `length` bytes of pages from `from` to `to`, whatever mappings they span; the pages
/// moved before a refusal stay moved. Returns the bytes moved.
std::size_t MoveMappings(char* from, char* to, std::size_t length) noexcept {
    std::size_t moved = 0;
    // One call moves the whole range while it is one mapping; pieces of a huge page, then of
    // a page, cross where mappings meet.
    std::size_t piece = length;
    while (moved < length) {
        const std::size_t n = std::min(piece, length - moved);
        if (mremap(from + moved, n, n, MREMAP_MAYMOVE | MREMAP_FIXED, to + moved) != MAP_FAILED) {
            moved += n;
            if (piece == PageBytes()) piece = kHugePageBytes;
            continue;
        }
        if (piece == PageBytes()) break;
        piece = piece > kHugePageBytes ? kHugePageBytes : PageBytes();
    }
    return moved;
}

/// Maps fresh address space over `length` bytes at `at`: readable and writable, or reserved.
/// False when the system refuses: the range may then be mapped no more.
bool MapFresh(char* at, std::size_t length, bool writable) noexcept {
    if (length == 0) return true;
    if (mmap(at, length, writable ? PROT_READ | PROT_WRITE : PROT_NONE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED) {
        return false;
    }
#ifdef MADV_HUGEPAGE
    madvise(at, length, MADV_HUGEPAGE);
#endif
    return true;
}

}  // namespace

std::size_t TVirtualBuffer::MoveAlignment(std::size_t offset) {
    return offset >= kHugePageBytes ? kHugePageBytes : PageBytes();
}

bool TVirtualBuffer::MovePages(std::size_t from, TVirtualBuffer& to, std::size_t at) noexcept {
    const std::size_t length = committed_ - std::min(committed_, from);
    if (length == 0) return true;
    if (at > to.committed_ || at % PageBytes() != 0 || from % PageBytes() != 0 ||
        to.reserved_ - at < length) {
        return false;
    }
    // Nothing may fault in pages at either place while they move.
    TPrefaultThread::Instance().Forget(base_ + from, length);
    TPrefaultThread::Instance().Forget(to.base_ + at, to.committed_ - at);
    const std::size_t moved = MoveMappings(base_ + from, to.base_ + at, length);
    // Here the range is reserved again, its pages gone or moved; where the system refuses
    // even that, a later commit there fails.
    (void)MapFresh(base_ + from, length, false);
    committedTotal -= length;
    committed_ = from;
    size_ = std::min(size_, from);
    // There the moved pages take the place of what was committed, or extend it.
    const std::size_t before = to.committed_;
    const std::size_t end = at + moved;
    std::size_t writableEnd = std::max(before, end);
    if (moved < length) {
        // A refused move may have unmapped what it was to replace.
        if (!MapFresh(to.base_ + end, writableEnd - end, true)) writableEnd = end;
        (void)MapFresh(to.base_ + writableEnd, at + length - std::min(at + length, writableEnd),
                       false);
    }
    to.committed_ = writableEnd;
    committedTotal += writableEnd;
    committedTotal -= before;
    return moved == length;
}

std::size_t TVirtualBuffer::CommitRoom() {
    const std::size_t total = committedTotal.load();
    return std::min(RoomBelowCap(total), SystemRoom().Room(total, true));
}

std::size_t TVirtualBuffer::CommittedTotal() { return committedTotal.load(); }

void TVirtualBuffer::SetCommitCap(std::size_t bytes) { imposedCap = bytes; }

}  // namespace stravo
