#pragma once

#include <cstddef>

namespace stravo {

/// What a block holds, which bounds how much of a limited address space it may reserve.
enum class TBlockUse {
    Text,   ///< the text of a file or of a command's result: up to a fifth of the limit
    Index,  ///< a few bytes per line (references, places, tables): up to a sixteenth
};

/// A growable byte block whose address never changes: address space is reserved once and
/// committed (and pre-faulted in large steps) as the block grows, so pointers into it stay
/// valid and memory once touched is kept for reuse after `Clear`. A commit that the system
/// cannot give (by its available memory and the process's memory cgroups), or that would
/// pass the cap set by SetCommitCap, throws std::bad_alloc instead.
class TVirtualBuffer {
  public:
    /// Reserves `reserveBytes` of address space; less where the address space is limited
    /// (by `use`, and so that some stays free for the rest of the program) or the system
    /// refuses that much, down to none (then every growth throws). Never throws.
    explicit TVirtualBuffer(std::size_t reserveBytes, TBlockUse use = TBlockUse::Index);
    ~TVirtualBuffer();
    TVirtualBuffer(const TVirtualBuffer&) = delete;
    TVirtualBuffer& operator=(const TVirtualBuffer&) = delete;
    TVirtualBuffer(TVirtualBuffer&& other) noexcept;
    TVirtualBuffer& operator=(TVirtualBuffer&& other) noexcept;

    char* Data() { return base_; }
    const char* Data() const { return base_; }
    /// Bytes in use.
    std::size_t Size() const { return size_; }
    /// Bytes committed, touched or not; never shrinks.
    std::size_t Committed() const { return committed_; }

    /// Makes room for `extra` more bytes after `Size()`; throws std::bad_alloc when it cannot.
    void EnsureRoom(std::size_t extra) {
        if (committed_ - size_ < extra) Commit(extra, true);
    }
    /// As EnsureRoom, but commits no more than the room asked for (rounded to whole pages):
    /// for a size known in advance, such as a file's.
    void EnsureExactRoom(std::size_t extra) {
        if (committed_ - size_ < extra) Commit(extra, false);
    }
    /// As EnsureExactRoom, but leaves the new pages to be faulted in later, by PrefaultPages or by
    /// first use, on whichever thread writes them.
    void EnsureExactRoomUntouched(std::size_t extra) {
        if (committed_ - size_ < extra) Commit(extra, false, false);
    }
    /// Appends `n` bytes of unspecified content and returns where they start.
    char* Extend(std::size_t n) {
        EnsureRoom(n);
        char* p = base_ + size_;
        size_ += n;
        return p;
    }
    /// Shrinks or grows the used part; growing needs the room to be there already.
    void SetSize(std::size_t n) { size_ = n; }
    /// Forgets the content but keeps the committed memory for reuse.
    void Clear() { size_ = 0; }

    /// Moves the committed pages from offset `from` on, content and all, to `to` at offset
    /// `at`, without copying a byte: this block then ends at `from`, and `to` has them in
    /// place of whatever it committed there. `from` and `at` are multiples of the page size,
    /// `at` at most `to`'s committed bytes and not below its size. False when the system
    /// refuses: both blocks are then still whole, but the bytes of the two from `from` and
    /// from `at` on are lost.
    bool MovePages(std::size_t from, TVirtualBuffer& to, std::size_t at) noexcept;
    /// The bytes this block's pages are aligned to where they move with their huge pages.
    static std::size_t MoveAlignment(std::size_t offset);

    /// Bytes that all blocks together may still commit now.
    static std::size_t CommitRoom();
    /// Bytes that all blocks together have committed.
    static std::size_t CommittedTotal();
    /// Caps the bytes all blocks together may commit (lower than the system would give,
    /// for tests); the largest size lifts the cap.
    static void SetCommitCap(std::size_t bytes);

  private:
    void Commit(std::size_t extra, bool ahead, bool touch = true);
    void Release() noexcept;

    char* base_ = nullptr;
    std::size_t reserved_ = 0;
    std::size_t committed_ = 0;
    std::size_t size_ = 0;
};

}  // namespace stravo
