/*
 * Reads UTF-16 file ranges into one reusable buffer and converts them to UTF-8, either forward
 * from the start of a range or backward from its end. Both directions go through ReadExactly,
 * which overwrites that buffer, so a piece must be decoded before the next read. Piece borders are
 * moved off surrogate pairs, so a pair is decoded whole. pread takes its own offset, so readers on
 * several threads can share a descriptor.
 */
#include "document/utf16_file_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "document/file_encoding.h"
#include "document/file_error.h"
#include "document/memory_pages.h"
#include "document/posix_file.h"

namespace stravo {
namespace {

// Pieces of this size stay in the cache while they are decoded.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

}  // namespace

// Keeps only a reference to `path`, so the caller's string must outlive the reader; the descriptor
// is not closed here.
TUtf16FileReader::TUtf16FileReader(int fd, const std::string& path, bool bigEndian)
    : fd_(fd), path_(path), bigEndian_(bigEndian), piece_(kPieceBytes) {}

void TUtf16FileReader::ReadExactly(std::size_t offset, std::size_t size) {
    for (std::size_t got = 0; got < size;) {
        const ssize_t n =
            ::pread(fd_, piece_.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailOnFile("cannot read", path_, errno);
        // End of file before `size` bytes arrived: the file is shorter than the range promised.
        if (n == 0) FailChanged();
        got += static_cast<std::size_t>(n);
    }
}

std::size_t TUtf16FileReader::WithoutTrailingHigh(std::size_t size) const {
    if (size < 2) return size;
    // The unit's high byte comes first in big-endian order and last in little-endian; 0xD8 to 0xDB
    // there marks a high surrogate.
    const auto high = static_cast<unsigned char>(piece_[size - (bigEndian_ ? 2 : 1)]);
    return (high & 0xFC) == 0xD8 ? size - 2 : size;
}

std::size_t TUtf16FileReader::CutOutsidePair(std::size_t at) {
    if (at < 2) return at;
    ReadExactly(at - 2, 2);
    return at - 2 + WithoutTrailingHigh(2);
}

TUtf16FileReader::TDecoded TUtf16FileReader::Decode(
    std::size_t from, std::size_t to, char* out,
    const std::function<bool(std::size_t, std::size_t)>& room,
    const std::function<void(std::size_t)>& wrote, std::size_t& replaced,
    const std::stop_token& stop) {
    TDecoded done{from, 0};
    while (done.readTo < to && !stop.stop_requested()) {
        std::size_t whole = std::min(kPieceBytes, to - done.readTo);
        // A unit takes at most 3 bytes in UTF-8, and a pair 4 for its two units: 262144 bytes need
        // up to 393216, plus 3 spare.
        const std::size_t most = whole / 2 * 3 + 3;
        if (!room(done.written, most)) break;
        ReadExactly(done.readTo, whole);
        // The held-back surrogate is read again with the next piece, since `readTo` advances only
        // by the reduced size.
        if (done.readTo + whole < to) whole = WithoutTrailingHigh(whole);
        PrefaultPages(out + done.written, most);
        done.written +=
            Utf16ToUtf8({piece_.data(), whole}, bigEndian_, out + done.written, replaced);
        done.readTo += whole;
        wrote(done.written);
    }
    return done;
}

TUtf16FileReader::TDecoded TUtf16FileReader::DecodeBackward(std::size_t from, std::size_t to,
                                                            char* end, const char* limit,
                                                            std::size_t& replaced) {
    TDecoded done{to, 0};
    while (done.readTo > from) {
        // A piece begins after a high surrogate, which goes with the piece before it.
        const std::size_t wanted = done.readTo - std::min(kPieceBytes - 2, done.readTo - from);
        // Must precede ReadExactly, as it overwrites the buffer; stepping back adds 2 bytes, which
        // the reduced piece size leaves room for.
        const std::size_t begin = wanted == from ? from : CutOutsidePair(wanted);
        const std::size_t size = done.readTo - begin;
        ReadExactly(begin, size);
        const std::size_t length = Utf16ToUtf8Length({piece_.data(), size}, bigEndian_);
        // Stops before writing, so `readTo` still marks where the undecoded part ends.
        if (static_cast<std::size_t>(end - done.written - limit) < length) break;
        char* const out = end - done.written - length;
        PrefaultPages(out, length);
        Utf16ToUtf8({piece_.data(), size}, bigEndian_, out, replaced);
        done.written += length;
        done.readTo = begin;
    }
    return done;
}

void TUtf16FileReader::FailChanged() const {
    throw TFileError("cannot read '" + path_ + "': the file changed while it was read",
                     "the file changed while it was read");
}

// Tries one byte at `size`: getting one means the file has grown.
void TUtf16FileReader::CheckEndsAt(std::size_t size) {
    char byte = 0;
    ssize_t n = 0;
    do {
        n = ::pread(fd_, &byte, 1, static_cast<off_t>(size));
    } while (n < 0 && errno == EINTR);
    if (n < 0) FailOnFile("cannot read", path_, errno);
    if (n != 0) FailChanged();
}

}  // namespace stravo
