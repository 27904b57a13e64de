#include "document/file_output.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "document/posix_file.h"

namespace stravo {
namespace {

// Bytes through the page cache go to the disk in steps of this size, and are written in
// pieces of it, so that the disk can start on one while the next is copied.
constexpr std::uint64_t kDiskStep = std::uint64_t{4} << 20;
// A shorter file stays in the page cache, where it is cheap to read again and its fresh
// memory costs less than writing straight to the disk.
constexpr std::uint64_t kDefaultDirectFrom = std::uint64_t{256} << 20;
// Short runs that are not aligned gather here before they go out.
constexpr std::size_t kStageBytes = std::size_t{1} << 20;

std::atomic<std::uint64_t> directFrom{kDefaultDirectFrom};

/// Whether the file lies on a local disk's file system that writes straight from memory
/// well. Elsewhere (a network's, say) each such write waits for its answer, and the page
/// cache, which lets writes overlap, is the faster way.
bool WritesStraightWell(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return false;
    const auto type = static_cast<std::uint64_t>(info.f_type);
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC;
}

bool IsAligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % TFileOutput::kAlignment == 0;
}

}  // namespace

void TAlignedFree::operator()(char* p) const noexcept {
    ::operator delete[](p, std::align_val_t{TFileOutput::kAlignment});
}

TAlignedBytes TFileOutput::AlignedBytes(std::size_t size) {
    return TAlignedBytes(static_cast<char*>(::operator new[](size, std::align_val_t{kAlignment})));
}

void TFileOutput::SetDirectFrom(std::uint64_t bytes) {
    directFrom = bytes == 0 ? kDefaultDirectFrom : bytes;
}

TFileOutput::TFileOutput(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    // Only a regular file written from an aligned offset, not appended to: a pipe or a
    // terminal takes the same flag to mean something else.
    struct stat info {};
    openFlags_ = ::fcntl(fd_, F_GETFL);
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    mayGoDirect_ = openFlags_ >= 0 && (openFlags_ & (O_APPEND | O_DIRECT)) == 0 &&
                   ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && at >= 0 &&
                   static_cast<std::uint64_t>(at) % kAlignment == 0 && WritesStraightWell(fd_);
}

TFileOutput::~TFileOutput() { StopDirect(); }

void TFileOutput::StartDirect() {
    mayGoDirect_ = false;  // tried once
    try {
        stage_ = AlignedBytes(kStageBytes);
    } catch (const std::bad_alloc&) {
        return;  // the page cache does the same, slower
    }
    direct_ = ::fcntl(fd_, F_SETFL, openFlags_ | O_DIRECT) == 0;
    if (!direct_) stage_.reset();
}

void TFileOutput::StopDirect() noexcept {
    if (!direct_) return;
    direct_ = false;
    ::fcntl(fd_, F_SETFL, openFlags_);
}

void TFileOutput::Write(const char* data, std::size_t size) {
    if (mayGoDirect_ && written_ + staged_ + size > directFrom.load()) {
        // Up to an aligned offset through the page cache, the rest straight to the disk.
        const std::size_t lead =
            std::min<std::size_t>(size, (kAlignment - written_ % kAlignment) % kAlignment);
        WriteOut(data, lead);
        data += lead;
        size -= lead;
        if (written_ % kAlignment == 0) StartDirect();
    }
    if (!direct_) {
        WriteStaged();
        WriteOut(data, size);
        return;
    }
    while (size > 0) {
        if (IsAligned(data) && staged_ % kAlignment == 0) {
            WriteStaged();
            const std::size_t whole = size / kAlignment * kAlignment;
            if (whole > 0) {
                WriteOut(data, whole);
                data += whole;
                size -= whole;
                continue;
            }
        }
        // Staged up to where the bytes that follow could go out from where they are.
        std::size_t n = std::min(size, kStageBytes - staged_);
        const std::size_t toBlock = (kAlignment - staged_ % kAlignment) % kAlignment;
        if (toBlock > 0 && toBlock < n && IsAligned(data + toBlock)) n = toBlock;
        std::memcpy(stage_.get() + staged_, data, n);
        staged_ += n;
        data += n;
        size -= n;
        if (staged_ == kStageBytes) WriteStaged();
        if (!direct_) {  // the page cache has taken over: no more staging
            WriteStaged();
            WriteOut(data, size);
            return;
        }
    }
}

void TFileOutput::WriteStaged() {
    const std::size_t size = std::exchange(staged_, 0);
    if (size > 0) WriteOut(stage_.get(), size);
}

void TFileOutput::Finish() {
    // The whole blocks straight, the last few bytes through the page cache.
    const std::size_t whole = direct_ ? staged_ / kAlignment * kAlignment : 0;
    WriteOut(stage_.get(), whole);
    StopDirect();
    WriteOut(stage_.get() + whole, staged_ - whole);
    staged_ = 0;
}

void TFileOutput::WriteOut(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, std::min<std::uint64_t>(size, kDiskStep));
        if (n < 0) {
            if (errno == EINTR) continue;
            // A file's system may refuse writes that bypass the page cache only when they
            // come: the same bytes then go through it.
            if (errno == EINVAL && direct_) {
                StopDirect();
                continue;
            }
            FailOnFile("cannot write", path_, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<std::uint64_t>(n);
        // A short write leaves the offset unaligned: the rest through the page cache.
        if (direct_ && written_ % kAlignment != 0) StopDirect();
#ifdef SYNC_FILE_RANGE_WRITE
        if (!direct_ && written_ - handedToDisk_ >= kDiskStep) {
            // Only a head start for the disk: the fsync that follows reports failures.
            ::sync_file_range(fd_, static_cast<off_t>(handedToDisk_),
                              static_cast<off_t>(written_ - handedToDisk_), SYNC_FILE_RANGE_WRITE);
            handedToDisk_ = written_;
        }
#endif
        if (direct_) handedToDisk_ = written_;
    }
}

}  // namespace stravo
