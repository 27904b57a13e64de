#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace stravo {

/// Reads ranges of a UTF-16 file with pread, in pieces that stay in the cache while they are
/// counted or decoded to UTF-8. Each thread keeps its own reader; ranges are file offsets and
/// end at the file's end or where no pair of surrogates is cut (CutOutsidePair). A file that
/// ends inside a range it was told of changed while it was read: a TFileError.
class TUtf16FileReader {
  public:
    TUtf16FileReader(int fd, const std::string& path, bool bigEndian);

    /// `at`, or the unit before it when that is a high surrogate, so that the parts on both
    /// sides decode as the whole would.
    std::size_t CutOutsidePair(std::size_t at);

    /// How much of a range was decoded.
    struct TDecoded {
        std::size_t readTo = 0;   // the file offset decoding stopped at
        std::size_t written = 0;  // bytes written from `out` on
    };
    /// Decodes the range [from, to) into `out` a piece at a time. Before each piece
    /// `room(written, most)` says whether `most` more bytes may go after the `written` ones
    /// (else decoding stops there); after it `wrote(written)` learns the bytes so far.
    /// `replaced` counts the units that were no character.
    TDecoded Decode(std::size_t from, std::size_t to, char* out,
                    const std::function<bool(std::size_t, std::size_t)>& room,
                    const std::function<void(std::size_t)>& wrote, std::size_t& replaced,
                    const std::stop_token& stop);

    /// Decodes the range [from, to) a piece at a time from its end back, each piece counted
    /// first and written right before the one after it, the last ending at `end`; stops where
    /// a piece's bytes would begin before `limit`. Returns the file offset it got back to and
    /// the bytes written (ending at `end`); `replaced` counts the units that were no character.
    TDecoded DecodeBackward(std::size_t from, std::size_t to, char* end, const char* limit,
                            std::size_t& replaced);

    /// Fails unless the file ends at `size`, as it did when the reading began.
    void CheckEndsAt(std::size_t size);
    /// Fails: what was read shows that the file changed while it was read.
    [[noreturn]] void FailChanged() const;

  private:
    /// Fills the piece with the `size` bytes at `offset`.
    void ReadExactly(std::size_t offset, std::size_t size);
    /// `size` bytes of the piece less a high surrogate at their end, which waits for its pair.
    std::size_t WithoutTrailingHigh(std::size_t size) const;

    int fd_;
    const std::string& path_;
    bool bigEndian_;
    std::vector<char> piece_;
};

}  // namespace stravo
