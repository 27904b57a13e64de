#include "document/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/background_task.h"
#include "document/file_encoding.h"
#include "document/line_splitter.h"
#include "document/memory_pages.h"
#include "document/posix_file.h"
#include "document/prefault_thread.h"
#include "document/text_encoding.h"
#include "document/utf16_file_reader.h"

namespace stravo {
namespace {

/// Tells long work how far it has come; throws TWorkCancelled to stop it.
using TCheckIn = std::function<void(std::uint64_t done, std::uint64_t total)>;

constexpr std::size_t kTextFileReserve = std::size_t{1} << 40;
// Reads go in pieces of this size, so that splitting can start on the first piece while
// the rest is still being read.
constexpr std::size_t kReadPiece = std::size_t{4} << 20;
// UTF-16 is read in pieces of this size, which stay in the cache while they are decoded.
constexpr std::size_t kDecodePiece = std::size_t{256} << 10;
// While waiting for the reader, the splitting thread faults in the block in pieces of this
// size ahead of it.
constexpr std::size_t kFaultPiece = kHugePageBytes;
// Smaller files are read whole before they are split: a second thread does not pay off.
constexpr std::size_t kReadAheadFrom = std::size_t{8} << 20;
// Text converted into the list's encoding goes in pieces of this size.
constexpr std::size_t kConvertPiece = std::size_t{1} << 20;
// The share of a large UTF-16 file's units that the calling thread decodes; the other thread
// decodes the rest while this one splits the lines too.
constexpr double kFirstUtf16Share = 0.35;
// The first part, decoded from its end back, goes to the prefault threads in pieces of at
// least this size, the last first, and in at most so many, leaving their queue room for more.
constexpr std::size_t kFirstPrefaultPiece = std::size_t{8} << 20;
constexpr std::size_t kFirstPrefaultPieces = 8;

TUtf16Halves gUtf16Halves;

/// Opens a regular file for reading; -1, with the reason in `skipped`, when the path names
/// nothing or anything else. The open does not block on a FIFO, and the type is checked on
/// the opened file itself, so a path that is swapped for something else after a check is
/// still caught. The file stays non-blocking: a pseudo-file that calls itself regular but
/// waits for data (the kernel's log) fails its read rather than hang the program.
int OpenRegularForReading(const std::string& path, TLoadResult& skipped, bool& isFolder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        struct stat named {};
        if (error == EACCES && ::stat(path.c_str(), &named) == 0 && S_ISDIR(named.st_mode)) {
            // A folder that may not be read is a folder still.
            isFolder = true;
            skipped = TLoadResult::NotRegularFile;
            return -1;
        }
        errno = error;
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
        isFolder = S_ISDIR(info.st_mode);
        ::close(fd);
        skipped = TLoadResult::NotRegularFile;
        return -1;
    }
    return fd;
}

/// Throws for a read of `path` that failed with `error`. Only a pseudo-file that waits for data
/// fails with EAGAIN on the non-blocking descriptor: it is no regular file after all.
[[noreturn]] void FailOnRead(const std::string& path, int error) {
    if (error == EAGAIN) {
        throw TFileError("cannot read '" + path + "': not a regular file", "not a regular file");
    }
    FailOnFile("cannot read", path, error);
}

std::size_t SizeOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) return 0;
    return static_cast<std::size_t>(info.st_size);
}

/// Tells whether a text's bytes are all well-formed UTF-8, taking them as they are read (on
/// the reading thread, while they are still in the cache).
class TUtf8Detector {
  public:
    /// `bytes` holds `size` bytes of the text; more follow unless `last`.
    void Take(const char* bytes, std::size_t size, bool last) {
        if (!wellFormed_) return;
        const std::size_t end =
            last || size <= checked_
                ? size
                : checked_ + Utf8OpenTailStart({bytes + checked_, size - checked_});
        if (end <= checked_) return;
        wellFormed_ = IsWellFormedUtf8({bytes + checked_, end - checked_});
        checked_ = end;
    }
    bool WellFormed() const { return wellFormed_; }

  private:
    // The check stops before a last character that may go on beyond what is read (four
    // continuation bytes in a row are wrong anyway, wherever it stops).
    std::size_t checked_ = 0;
    bool wellFormed_ = true;
};

/// Appends the file's bytes to `into` piece by piece up to its end (a file that grows
/// beyond the `expected` size meanwhile is read on to its new end), publishing how many
/// bytes have come.
void ReadPieces(int fd, const std::string& path, std::size_t expected, TVirtualBuffer& into,
                TProgress& progress, const std::stop_token& stop, TUtf8Detector* detector) {
    const std::size_t start = into.Size();
    while (!stop.stop_requested()) {
        // Room for the rest of the file and one byte more, so that the last read finds the
        // end without committing memory the file does not need; at the expected end, one
        // byte tells the end from a file that grew.
        const std::size_t got = into.Size() - start;
        into.EnsureExactRoom(got < expected    ? std::min(kReadPiece, expected - got + 1)
                             : got == expected ? 1
                                               : kReadPiece);
        const std::size_t room = std::min(kReadPiece, into.Committed() - into.Size());
        PrefaultPages(into.Data() + into.Size(), room);
        const ssize_t n = ::read(fd, into.Data() + into.Size(), room);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailOnRead(path, errno);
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

/// Appends a UTF-16 file's text to `into` as UTF-8, a piece at a time read into a small
/// buffer that stays in the cache, publishing how many bytes have come. The first `skip`
/// bytes (a byte order mark) are no text; `replaced` counts the units that were no character.
void DecodeUtf16Pieces(int fd, const std::string& path, bool bigEndian, std::size_t skip,
                       TVirtualBuffer& into, TProgress& progress, const std::stop_token& stop,
                       std::size_t& replaced) {
    const std::size_t start = into.Size();
    std::vector<char> piece(kDecodePiece + 4);
    std::size_t carried = 0;  // bytes of a unit or a pair the last piece cut
    while (!stop.stop_requested()) {
        const ssize_t n = ::read(fd, piece.data() + carried, kDecodePiece);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailOnRead(path, errno);
        }
        const std::size_t have = carried + static_cast<std::size_t>(n);
        const bool last = n == 0;
        std::size_t whole = last ? have : have & ~std::size_t{1};
        if (!last && whole >= 2) {
            const auto high = static_cast<unsigned char>(piece[whole - (bigEndian ? 2 : 1)]);
            if ((high & 0xFC) == 0xD8) whole -= 2;  // a high surrogate waits for its pair
        }
        const std::size_t from = std::min(skip, whole);
        skip -= from;
        const std::size_t most = (whole - from) / 2 * 3 + 3;
        into.EnsureRoom(most);
        PrefaultPages(into.Data() + into.Size(), most);
        into.SetSize(into.Size() + Utf16ToUtf8({piece.data() + from, whole - from}, bigEndian,
                                               into.Data() + into.Size(), replaced));
        progress.Publish(into.Size() - start);
        if (last) return;
        carried = have - whole;
        std::memmove(piece.data(), piece.data() + whole, carried);
    }
}

/// Calls `read(progress, stop)` to append a file's text to `into` and `onLine(offset,
/// length)` for each of its lines from byte `skip` on (after a byte order mark), offsets
/// counting from the text's first byte; returns the line ends met. The text of a file of
/// `expected` bytes or more is split while a second thread reads on, and `checkIn(done,
/// expected)` is told how far it has come at least once a piece. On failure, a stop
/// included, `into` is as it was.
template <class Reader, class OnLine>
TLineEndsFound ReadLines(TVirtualBuffer& into, std::size_t expected, Reader&& read, OnLine&& onLine,
                         std::size_t skip, const TCheckIn& checkIn) {
    const std::size_t start = into.Size();
    char* const bytes = into.Data() + start;  // the block's address never changes
    TLineSplitter splitter(skip);
    try {
        // Committed before the reader starts, so that this thread may fault the pages in too.
        if (expected >= kReadAheadFrom) {
            into.EnsureExactRoomUntouched(expected + 1);
            // Fresh memory faults in faster on many threads: the prefault threads take all
            // but the first pieces, which the reader faults in as it goes.
            const std::size_t own = 2 * kReadPiece;
            const std::size_t room = into.Committed() - start;
            if (room > own) TPrefaultThread::Instance().Post(bytes + own, room - own);
        }
        TProgress progress;
        TBackgroundTask reader;
        const bool readAhead =
            expected >= kReadAheadFrom && reader.Start([&](const std::stop_token& stop) {
                const TFinalOnExit final(progress);
                read(progress, stop);
            });
        if (readAhead) {
            // Only `bytes` and the published count are shared until the reader is joined.
            // Whenever nothing new has come, this thread faults in the block a little ahead
            // of the reader, which then mostly copies: fresh memory costs more than the copy.
            std::size_t faulted = 0;
            for (std::uint64_t seen = 0;;) {
                checkIn(seen, expected);
                TProgress::TSeen now = progress.Peek();
                if (now.count == seen && !now.final) {
                    const std::size_t from = std::max<std::size_t>(faulted, seen + 2 * kReadPiece);
                    if (from < expected) {
                        faulted = from + std::min(kFaultPiece, expected - from);
                        PrefaultPages(bytes + from, faulted - from);
                        continue;
                    }
                    now = progress.WaitBeyond(seen);
                }
                // At most a piece between check-ins, however far ahead the reader is: a file
                // already in the page cache may be read whole before the first split.
                const bool last = now.final && now.count - seen <= kReadPiece;
                seen = last ? now.count : std::min<std::uint64_t>(now.count, seen + kReadPiece);
                splitter.Take(bytes, seen, onLine);
                if (last) break;
            }
            reader.Join();
        } else {
            read(progress, std::stop_token());
        }
        splitter.Finish(bytes, into.Size() - start, onLine);
    } catch (...) {
        into.SetSize(start);  // the reader is stopped and joined by now
        throw;
    }
    return splitter.LineEnds();
}

/// Hands the block the two decoders write to the prefault threads: fresh memory costs them
/// more than the decoding, and faults in faster on more threads. The second part is written
/// from `middle` up to at most `room`; the first from `middle` down, so its pieces go in that
/// order.
void PrefaultForDecoders(char* block, std::size_t middle, std::size_t room) {
    TPrefaultThread& prefault = TPrefaultThread::Instance();
    prefault.Post(block + middle, room - middle);
    const std::size_t piece =
        std::max(kFirstPrefaultPiece, (middle + kFirstPrefaultPieces - 1) / kFirstPrefaultPieces);
    for (std::size_t end = middle; end > 0;) {
        const std::size_t from = end - std::min(end, piece);
        prefault.Post(block + from, end - from);
        end = from;
    }
}

/// The text a large UTF-16 file decodes to, and its lines.
struct TDecodedUtf16 {
    std::size_t begin = 0;  // where the text starts, from the block's size before
    TLineEndsFound lineEnds;
};

/// Decodes a large UTF-16 file's bytes from `skip` to its `size` into `into` on two
/// threads, calling `onLine(offset, length)` for each line with offsets from the block's size
/// before; returns where the text begins (not always at once: the room left before it goes
/// unused) and the line ends met, and counts in `replaced` the units that were no character.
/// The file is cut in two at kFirstUtf16Share of its units. This thread decodes the first
/// part backwards, a piece at a time counted and then written before the piece after it, to
/// end where the guess of its size says; the other thread decodes the second part from there
/// on. The lines are split here once the first part is done, behind the other thread. Neither
/// commits memory, so each decodes only while its next piece surely fits in the room
/// committed for the `expected` size; whatever is left is decoded here once both are done
/// (all of it, from the start, when the first part does not fit). On failure `into` is as it
/// was. `checkIn` as for ReadLines, while the lines are split behind the other thread.
template <class OnLine>
TDecodedUtf16 DecodeUtf16InTwoParts(int fd, const std::string& path, bool bigEndian,
                                    std::size_t skip, std::size_t size, std::size_t expected,
                                    TVirtualBuffer& into, OnLine&& onLine, std::size_t& replaced,
                                    const TCheckIn& checkIn) {
    const std::size_t start = into.Size();
    char* const block = into.Data() + start;  // the block's address never changes
    TDecodedUtf16 decoded;
    try {
        into.EnsureExactRoomUntouched(expected + 1);
        const std::size_t room = into.Committed() - start;
        TUtf16FileReader reader(fd, path, bigEndian);
        const std::size_t units = (size - skip) / 2;
        const std::size_t firstUnits =
            gUtf16Halves.firstUnits != 0
                ? std::min(gUtf16Halves.firstUnits, units)
                : static_cast<std::size_t>(static_cast<double>(units) * kFirstUtf16Share);
        const std::size_t cut = reader.CutOutsidePair(skip + 2 * firstUnits);
        // The first part's share of the guess, which errs high.
        const std::size_t middle =
            std::min(room, static_cast<std::size_t>(static_cast<double>(expected) *
                                                    static_cast<double>(cut - skip) /
                                                    static_cast<double>(size - skip)));

        PrefaultForDecoders(block, middle, room);

        // Only the block and the published count are shared until the other thread is joined.
        TUtf16FileReader::TDecoded second{cut, 0};
        std::size_t secondReplaced = 0;
        TProgress progress;
        TBackgroundTask helper;
        const bool twoThreads = helper.Start([&](const std::stop_token& stop) {
            const TFinalOnExit final(progress);
            TUtf16FileReader own(fd, path, bigEndian);
            second = own.Decode(
                cut, size, block + middle,
                [&](std::size_t written, std::size_t most) {
                    return middle + written + most <= room;
                },
                [&](std::size_t written) { progress.Publish(written); }, secondReplaced, stop);
        });
        checkIn(0, expected);
        const TUtf16FileReader::TDecoded first =
            reader.DecodeBackward(skip, cut, block + middle, block, replaced);
        TLineSplitter splitter;
        decoded.begin = middle - first.written;
        char* const text = block + decoded.begin;
        const auto lineAt = [&](std::size_t offset, std::size_t length) {
            onLine(decoded.begin + offset, length);
        };
        const bool firstDone = first.readTo == skip;
        if (firstDone && twoThreads) {
            for (std::uint64_t seen = 0;;) {
                checkIn(first.written + seen, expected);
                const TProgress::TSeen now = progress.WaitBeyond(seen);
                seen = now.count;
                splitter.Take(text, first.written + seen, lineAt);
                if (now.final) break;
            }
        }
        helper.Join();
        // Room the guess gave beyond the text need not be faulted in any more.
        TPrefaultThread::Instance().Forget(block, room);

        // Where the text is whole up to, and the file read to.
        std::size_t length = first.written + second.written;
        std::size_t readTo = second.readTo;
        if (firstDone) {
            replaced += secondReplaced;
        } else {
            decoded.begin = 0;
            length = 0;
            readTo = skip;
            replaced = 0;
        }
        // The rest on this thread alone, the block growing as it needs.
        char* const rest = block + decoded.begin;
        length +=
            reader
                .Decode(
                    readTo, size, rest + length,
                    [&](std::size_t written, std::size_t most) {
                        into.SetSize(start + decoded.begin + length + written);
                        into.EnsureRoom(most);
                        return true;
                    },
                    [&](std::size_t written) { splitter.Take(rest, length + written, lineAt); },
                    replaced, std::stop_token())
                .written;
        reader.CheckEndsAt(size);
        into.SetSize(start + decoded.begin + length);
        splitter.Finish(rest, length, lineAt);
        decoded.lineEnds = splitter.LineEnds();
    } catch (...) {
        into.SetSize(start);  // the other thread is stopped and joined by now
        throw;
    }
    return decoded;
}

/// The first bytes of an open file, for SniffFile; the file offset stays where it is.
std::string ReadHead(int fd, const std::string& path) {
    std::string head(kSniffBytes, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n =
            ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailOnRead(path, errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    head.resize(got);
    return head;
}

/// About how many bytes of UTF-8 a UTF-16 file of `size` bytes decodes to, judged by its
/// first bytes and erring high: the room committed for it, and faulted in ahead of the
/// decoder, before any of it is read.
std::size_t Utf8SizeGuess(std::string_view head, const TFileSniff& sniff, std::size_t size) {
    head.remove_prefix(std::min(sniff.markBytes, head.size()));
    if (head.size() < 2 || size <= head.size()) return size / 2 * 3 + 3;
    std::string decoded(head.size() / 2 * 3 + 3, '\0');
    std::size_t replaced = 0;
    const double ratio = static_cast<double>(Utf16ToUtf8(head, sniff.form == TFileEncoding::Utf16Be,
                                                         decoded.data(), replaced)) /
                         static_cast<double>(head.size());
    const auto guess = static_cast<std::size_t>(static_cast<double>(size) * ratio * 1.02);
    return std::min(guess + kReadPiece, size / 2 * 3 + 3);
}

/// Appends `text` converted to `to` to `store` and returns its size; in pieces, so that the
/// memory committed follows the result rather than the most it could come to.
std::size_t AppendConverted(std::string_view text, TTextEncoding to, TVirtualBuffer& store) {
    // Text converted to UTF-8 is Windows-1252, where every byte is a character: any cut is
    // between two. The other way a byte in never gives more than a byte out.
    const std::size_t piece = to == TTextEncoding::Utf8 ? kConvertPiece : text.size();
    const std::size_t start = store.Size();
    for (std::size_t at = 0; at < text.size(); at += piece) {
        const std::string_view part = text.substr(at, piece);
        store.EnsureRoom(MaxConvertedSize(part.size(), to));
        store.SetSize(store.Size() + ConvertText(part, to, store.Data() + store.Size()));
    }
    return store.Size() - start;
}

/// The text of a file as read into `store` from `start`, before it becomes rows.
struct TReadText {
    std::size_t begin = 0;  // after a byte order mark, or room left unused before the text
    std::size_t end = 0;
    TFileEncoding form = TFileEncoding::Utf8;
    TLineEndsFound lineEnds;
};

/// Reads a whole file into `store` as rows' text, calling `onLine(offset, length)` with
/// offsets in `store`: UTF-16 decoded to UTF-8, 8-bit text as it is, its encoding told by its
/// bytes. Fills in `notes`. On failure `store` is as it was. `checkIn` as for ReadLines.
template <class OnLine>
TReadText ReadFileText(int fd, const std::string& path, TVirtualBuffer& store, OnLine&& onLine,
                       TLoadNotes& notes, const TCheckIn& checkIn) {
    TReadText text;
    const std::size_t start = store.Size();
    const std::string head = ReadHead(fd, path);
    const TFileSniff sniff = SniffFile(head);
    notes.looksBinary = sniff.looksBinary;
    const std::size_t size = SizeOf(fd);
    const auto lineAt = [&](std::size_t offset, std::size_t length) {
        onLine(start + offset, length);
    };
    if (sniff.form == TFileEncoding::Utf16Le || sniff.form == TFileEncoding::Utf16Be) {
        const bool bigEndian = sniff.form == TFileEncoding::Utf16Be;
        std::size_t replaced = 0;
        if (size >= gUtf16Halves.from && size > sniff.markBytes) {
            const TDecodedUtf16 decoded = DecodeUtf16InTwoParts(
                fd, path, bigEndian, sniff.markBytes, size, Utf8SizeGuess(head, sniff, size), store,
                lineAt, replaced, checkIn);
            notes.replacedUnits = replaced;
            return {start + decoded.begin, store.Size(), sniff.form, decoded.lineEnds};
        }
        text.lineEnds = ReadLines(
            store, Utf8SizeGuess(head, sniff, size),
            [&](TProgress& progress, const std::stop_token& stop) {
                DecodeUtf16Pieces(fd, path, bigEndian, sniff.markBytes, store, progress, stop,
                                  replaced);
            },
            lineAt, 0, checkIn);
        notes.replacedUnits = replaced;
        return {start, store.Size(), sniff.form, text.lineEnds};
    }
    TUtf8Detector detector;
    text.lineEnds = ReadLines(
        store, size,
        [&](TProgress& progress, const std::stop_token& stop) {
            ReadPieces(fd, path, size, store, progress, stop, &detector);
        },
        lineAt, sniff.markBytes, checkIn);
    text.begin = start + sniff.markBytes;
    text.end = store.Size();
    bool utf8 = detector.WellFormed();
    if (!utf8) {
        const TUtf8Census census = CountUtf8({store.Data() + text.begin, text.end - text.begin});
        utf8 = ReadsAsUtf8(census);
        if (utf8) notes.strayBytes = census.strayBytes;
    }
    text.form = sniff.form == TFileEncoding::Utf8Bom ? TFileEncoding::Utf8Bom
                : utf8                               ? TFileEncoding::Utf8
                                                     : TFileEncoding::Windows1252;
    return text;
}

}  // namespace

void SetUtf16Halves(const TUtf16Halves& halves) { gUtf16Halves = halves; }

TTextLines::TTextLines() : bytes_(kTextFileReserve, TBlockUse::Text), places_(kTextFileReserve) {}

void TTextLines::AddLine(std::size_t offset, std::size_t length, std::size_t mostLines) {
    if (Count() >= mostLines) return;
    const TPlace place{offset, length};
    std::memcpy(places_.Extend(sizeof place), &place, sizeof place);
}

TTextLines ReadTextFile(const std::string& path, TTextEncoding into, std::size_t mostLines,
                        TWorkMeter* meter) {
    TLoadResult skipped = TLoadResult::Loaded;
    bool isFolder = false;
    const int fd = OpenRegularForReading(path, skipped, isFolder);
    if (fd < 0) {
        if (skipped == TLoadResult::NoSuchFile) FailOnFile("cannot open", path, ENOENT);
        throw TFileError("cannot open '" + path + "': not a regular file", "not a regular file");
    }
    TUniqueFd file(fd);
    TTextLines result;
    TLoadNotes notes;
    const char* data = result.bytes_.Data();  // the block's address never changes
    const TReadText text = ReadFileText(
        file.Get(), path, result.bytes_,
        [&](std::size_t offset, std::size_t length) { result.AddLine(offset, length, mostLines); },
        notes, [meter](std::uint64_t done, std::uint64_t total) { CheckIn(meter, done, total); });
    const std::string_view read(data + text.begin, text.end - text.begin);
    result.encoding_ = IsAscii(read) ? into : RowEncoding(text.form);
    if (result.encoding_ != into && (into == TTextEncoding::Utf8 || FitsWindows1252(read))) {
        // The lines kept, with the line end of the last, converted after the bytes as read
        // and split again there.
        std::size_t keptEnd = text.end;
        if (result.Count() > 0 && result.Count() >= mostLines) {
            keptEnd = result.PlaceEnd(result.Count() - 1);
            if (keptEnd < text.end && data[keptEnd] == '\r') ++keptEnd;
            if (keptEnd < text.end && data[keptEnd] == '\n') ++keptEnd;
        }
        const std::size_t at = result.bytes_.Size();
        const std::size_t size =
            AppendConverted({data + text.begin, keptEnd - text.begin}, into, result.bytes_);
        result.places_.Clear();
        SplitLines(data + at, size, [&](std::size_t offset, std::size_t length) {
            result.AddLine(at + offset, length, mostLines);
        });
        result.encoding_ = into;
    }
    return result;
}

TLoadResult LoadFile(TLineList& list, const std::string& path, TLoadNotes* notesOut) {
    TLoadResult skipped = TLoadResult::Loaded;
    bool isFolder = false;
    const int fd = OpenRegularForReading(path, skipped, isFolder);
    if (fd < 0) {
        if (notesOut != nullptr) notesOut->isFolder = isFolder;
        return skipped;
    }
    TUniqueFd file(fd);
    TUpdateGuard guard(list);
    list.ReclaimUndoneText();
    TVirtualBuffer& store = list.OldTextStore();
    const std::size_t start = store.Size();
    const std::uint32_t rowsBefore = list.LineCount();
    const auto dropRows = [&] {
        list.RemoveLinesIf([rowsBefore](std::uint32_t index) { return index >= rowsBefore; });
    };
    TLoadNotes notes;
    try {
        TReadText text;
        RunGivingWay(
            list,
            [&] {
                text = ReadFileText(
                    file.Get(), path, store,
                    [&](std::size_t offset, std::size_t length) {
                        list.AppendStoredLine(offset, length);
                    },
                    notes,
                    [&list](std::uint64_t done, std::uint64_t total) {
                        list.CheckIn(done, total);
                    });
            },
            [&] {
                // Read again from the start, without the rows the failed read added.
                dropRows();
                if (::lseek(file.Get(), 0, SEEK_SET) != 0) FailOnRead(path, errno);
            });
        notes.encoding = text.form;
        const TTextEncoding encoding = RowEncoding(text.form);
        const std::string_view read(store.Data() + text.begin, text.end - text.begin);
        if (list.DecidesFormat()) {
            list.TakeFileFormat(text.form, text.lineEnds);
        } else if (encoding != list.Encoding() && !IsAscii(read)) {
            // Text of the other encoding: converted into the list's when it fits, else the
            // list goes to UTF-8 first. The rows are added again over the bytes in the list's
            // encoding. Everything stays in the store, whose memory is checked: the list's
            // converted text, or the file's, goes after the bytes as read.
            dropRows();
            std::string_view rows = read;
            try {
                if (encoding == TTextEncoding::Utf8 && !FitsWindows1252(read)) {
                    list.ConvertTo(TTextEncoding::Utf8);
                    notes.convertedList = true;
                } else {
                    const std::size_t size = AppendConverted(read, list.Encoding(), store);
                    // In the place of the bytes as read.
                    std::memmove(store.Data() + start, store.Data() + store.Size() - size, size);
                    store.SetSize(start + size);
                    rows = {store.Data() + start, size};
                    notes.convertedFile = true;
                }
            } catch (...) {
                store.SetSize(start);
                throw;
            }
            const auto at = static_cast<std::size_t>(rows.data() - store.Data());
            SplitLines(rows.data(), rows.size(), [&](std::size_t offset, std::size_t length) {
                list.AppendStoredLine(at + offset, length);
            });
        }
        list.AddSourceFile(path);
    } catch (...) {
        // Out of room for rows, or the read failed: take back the part of this file already
        // added.
        dropRows();
        throw;
    }
    if (notesOut != nullptr) *notesOut = notes;
    return TLoadResult::Loaded;
}

}  // namespace stravo
