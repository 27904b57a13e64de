#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace stravo {

/// Bytes at an address aligned for writes that bypass the page cache.
struct TAlignedFree {
    void operator()(char* p) const noexcept;
};
using TAlignedBytes = std::unique_ptr<char[], TAlignedFree>;

/// Writes bytes to an open file in order, from its offset on, as write(2) does. A long
/// regular file on a local disk's file system (ext4, XFS) is written, past its first 256
/// MiB, straight from memory to the disk (O_DIRECT) in whole aligned blocks: the page
/// cache would first take a gigabyte of fresh memory, which costs more than the writing,
/// and then hold bytes the program already has. Where the file's system refuses that, the
/// bytes go through the page cache as before; what goes through it is handed to the disk as
/// it goes, so that a final flush has little left to do. Throws TFileError when a write fails.
class TFileOutput {
  public:
    /// Writes bypass the page cache at block offsets that are multiples of this, from
    /// addresses that are multiples of it.
    static constexpr std::size_t kAlignment = 4096;
    /// `size` bytes of memory aligned for writes to the disk.
    static TAlignedBytes AlignedBytes(std::size_t size);

    TFileOutput(int fd, std::string path);
    /// Leaves the file as it was opened (bytes staged and not finished are dropped).
    ~TFileOutput();
    TFileOutput(const TFileOutput&) = delete;
    TFileOutput& operator=(const TFileOutput&) = delete;

    /// Writes `size` bytes at `data` after those before. Some may wait in a staging block
    /// until Finish.
    void Write(const char* data, std::size_t size);
    /// Writes what waits, and leaves the file as it was opened.
    void Finish();

    /// From this many bytes on, a file's bytes go straight to the disk where it can; the
    /// largest size keeps them in the page cache (for tests). 0 restores the default.
    static void SetDirectFrom(std::uint64_t bytes);

  private:
    void StartDirect();
    void StopDirect() noexcept;
    void WriteStaged();
    /// Writes all `size` bytes at the file's offset: straight to the disk while direct (a
    /// multiple of kAlignment from an aligned address), else through the page cache.
    void WriteOut(const char* data, std::size_t size);

    int fd_;
    std::string path_;
    std::uint64_t written_ = 0;
    std::uint64_t handedToDisk_ = 0;
    bool mayGoDirect_ = false;
    bool direct_ = false;
    int openFlags_ = 0;
    TAlignedBytes stage_;  // bytes not yet a whole aligned block, while direct
    std::size_t staged_ = 0;
};

}  // namespace stravo
