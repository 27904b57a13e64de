#include "document/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "document/background_task.h"
#include "document/line_splitter.h"
#include "document/memory_pages.h"
#include "document/posix_file.h"
#include "document/text_encoding.h"

namespace stravo {
namespace {

constexpr std::size_t kTextFileReserve = std::size_t{1} << 40;
// Reads go in pieces of this size, so that splitting can start on the first piece while
// the rest is still being read.
constexpr std::size_t kReadPiece = std::size_t{4} << 20;
// While waiting for the reader, the splitting thread faults in the block in pieces of this
// size ahead of it.
constexpr std::size_t kFaultPiece = kHugePageBytes;
// Smaller files are read whole before they are split: a second thread does not pay off.
constexpr std::size_t kReadAheadFrom = std::size_t{8} << 20;

/// Opens a regular file for reading; -1, with the reason in `skipped`, when the path names
/// nothing or anything else. The open does not block on a FIFO, and the type is checked on
/// the opened file itself, so a path that is swapped for something else after a check is
/// still caught.
int OpenRegularForReading(const std::string& path, TLoadResult& skipped) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            skipped = TLoadResult::NoSuchFile;
            return -1;
        }
        if (errno == ENXIO) {  // a socket, or a device without its driver
            skipped = TLoadResult::NotRegularFile;
            return -1;
        }
        FailOnFile("cannot open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        skipped = TLoadResult::NotRegularFile;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::size_t SizeOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) return 0;
    return static_cast<std::size_t>(info.st_size);
}

/// Tells whether a text's bytes are well-formed UTF-8, up to its first byte 0, taking them
/// as they are read (on the reading thread, while they are still in the cache).
class TUtf8Detector {
  public:
    /// `bytes` holds `size` bytes of the text; more follow unless `last`.
    void Take(const char* bytes, std::size_t size, bool last) {
        if (!wellFormed_ || ended_) return;
        const std::size_t end = last ? size : CharacterStartBefore(bytes, size);
        if (end <= checked_) return;
        std::size_t zero = 0;
        wellFormed_ = IsWellFormedUtf8UpToZero({bytes + checked_, end - checked_}, zero);
        ended_ = checked_ + zero < end;
        checked_ = end;
    }
    bool WellFormed() const { return wellFormed_; }

  private:
    /// Where the last character that may go on beyond `end` starts: after the last ASCII
    /// byte or at the last lead byte among the last four (four continuation bytes in a row
    /// are wrong anyway, wherever the check stops).
    std::size_t CharacterStartBefore(const char* bytes, std::size_t end) const {
        for (std::size_t k = 1; k <= 4 && k <= end && end - k >= checked_; ++k) {
            const auto b = static_cast<unsigned char>(bytes[end - k]);
            if (b < 0x80) return end - k + 1;
            if (b >= 0xC0) return end - k;
        }
        return end;
    }

    std::size_t checked_ = 0;
    bool wellFormed_ = true;
    bool ended_ = false;
};

/// Appends the file's bytes to `into` piece by piece up to its end (a file that grows
/// beyond the `expected` size meanwhile is read on to its new end), publishing how many
/// bytes have come.
void ReadPieces(int fd, const std::string& path, std::size_t expected, VirtualBuffer& into,
                TProgress& progress, const std::stop_token& stop, TUtf8Detector* detector) {
    const std::size_t start = into.Size();
    while (!stop.stop_requested()) {
        // Room for the rest of the file and one byte more, so that the last read finds the
        // end without committing memory the file does not need.
        const std::size_t got = into.Size() - start;
        into.EnsureExactRoom(got < expected ? std::min(kReadPiece, expected - got + 1)
                                            : kReadPiece);
        const std::size_t room = std::min(kReadPiece, into.Committed() - into.Size());
        PrefaultPages(into.Data() + into.Size(), room);
        const ssize_t n = ::read(fd, into.Data() + into.Size(), room);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailOnFile("cannot read", path, errno);
        }
        if (n == 0) {
            if (detector != nullptr) detector->Take(into.Data() + start, into.Size() - start, true);
            return;
        }
        into.SetSize(into.Size() + static_cast<std::size_t>(n));
        progress.Publish(into.Size() - start);
        // Checked once published, while the splitting thread takes the same bytes.
        if (detector != nullptr) detector->Take(into.Data() + start, into.Size() - start, false);
    }
}

/// Appends every byte of the file to `into` and calls `onLine(offset, length)` for each of
/// its lines, offsets counting from the file's first byte. A large file is split while a
/// second thread reads on, and checks them with `detector`, when there is one. On failure
/// `into` is as it was.
template <class OnLine>
void ReadLines(int fd, const std::string& path, VirtualBuffer& into, OnLine&& onLine,
               TUtf8Detector* detector = nullptr) {
    const std::size_t start = into.Size();
    char* const bytes = into.Data() + start;  // the block's address never changes
    TLineSplitter splitter;
    try {
        const std::size_t expected = SizeOf(fd);
        // Committed before the reader starts, so that this thread may fault the pages in too.
        if (expected >= kReadAheadFrom) into.EnsureExactRoomUntouched(expected + 1);
        TProgress progress;
        TBackgroundTask reader;
        const bool readAhead =
            expected >= kReadAheadFrom && reader.Start([&](const std::stop_token& stop) {
                const TFinalOnExit final(progress);
                ReadPieces(fd, path, expected, into, progress, stop, detector);
            });
        if (readAhead) {
            // Only `bytes` and the published count are shared until the reader is joined.
            // Whenever nothing new has come, this thread faults in the block a little ahead
            // of the reader, which then mostly copies: fresh memory costs more than the copy.
            std::size_t faulted = 0;
            for (std::uint64_t seen = 0;;) {
                TProgress::Seen now = progress.Peek();
                if (now.count == seen && !now.final) {
                    const std::size_t from = std::max<std::size_t>(faulted, seen + 2 * kReadPiece);
                    if (from < expected) {
                        faulted = from + std::min(kFaultPiece, expected - from);
                        PrefaultPages(bytes + from, faulted - from);
                        continue;
                    }
                    now = progress.WaitBeyond(seen);
                }
                seen = now.count;
                splitter.Take(bytes, seen, onLine);
                if (now.final) break;
            }
            reader.Join();
        } else {
            ReadPieces(fd, path, expected, into, progress, std::stop_token(), detector);
        }
        splitter.Finish(bytes, into.Size() - start, onLine);
    } catch (...) {
        into.SetSize(start);  // the reader is stopped and joined by now
        throw;
    }
}

}  // namespace

TTextLines::TTextLines() : bytes_(kTextFileReserve) {}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TTextLines ReadTextFile(const std::string& path) {
    TLoadResult skipped = TLoadResult::Loaded;
    const int fd = OpenRegularForReading(path, skipped);
    if (fd < 0) {
        if (skipped == TLoadResult::NoSuchFile) FailOnFile("cannot open", path, ENOENT);
        throw TFileError("cannot open '" + path + "': not a regular file");
    }
    UniqueFd file(fd);
    TTextLines result;
    // The block's address never changes, so a line's view is good before its bytes are read.
    const char* data = result.bytes_.Data();
    ReadLines(file.Get(), path, result.bytes_, [&](std::size_t offset, std::size_t length) {
        result.lines_.emplace_back(data + offset, length);
    });
    return result;
}

TLoadResult LoadFile(TLineList& list, const std::string& path) {
    TLoadResult skipped = TLoadResult::Loaded;
    const int fd = OpenRegularForReading(path, skipped);
    if (fd < 0) return skipped;
    UniqueFd file(fd);
    TUpdateGuard guard(list);
    VirtualBuffer& store = list.OldTextStore();
    const std::size_t start = store.Size();
    const std::uint32_t rowsBefore = list.LineCount();
    TUtf8Detector detector;
    const bool detects = list.BeginEncodingDetection();
    try {
        ReadLines(
            file.Get(), path, store,
            [&](std::size_t offset, std::size_t length) {
                list.AppendStoredLine(start + offset, length);
            },
            detects ? &detector : nullptr);
        list.NoteLoadedBytes(detector.WellFormed());
    } catch (...) {
        // Out of room for rows, or the read failed: take back the part of this file already
        // added.
        list.RemoveLinesIf([rowsBefore](std::uint32_t index) { return index >= rowsBefore; });
        throw;
    }
    return TLoadResult::Loaded;
}

}  // namespace stravo
