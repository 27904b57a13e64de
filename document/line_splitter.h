#pragma once

// Finding where lines end in text file bytes, 64 bytes at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "document/line_end.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace stravo {

/// One bit per byte of the 64 bytes at `p`: set where the byte ends a line (LF or CR).
inline std::uint64_t LineBreakMask64(const char* p) {
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr));
        mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hit))} << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        if (p[i] == '\n' || p[i] == '\r') mask |= std::uint64_t{1} << i;
    }
    return mask;
#endif
}

/// LineBreakMask64 of each of the `count` 64-byte blocks at `p`, into `masks`, with the
/// widest vector instructions the processor has.
void LineBreakMasks(const char* p, std::size_t count, std::uint64_t* masks);

/// As LineBreakMask64, for the `n` (at most 64) bytes at `p`.
inline std::uint64_t LineBreakMask(const char* p, std::size_t n) {
    if (n == 64) return LineBreakMask64(p);
    // A short last block: pad with a byte that ends nothing.
    char padded[64];
    std::memset(padded, 'x', sizeof padded);
    std::memcpy(padded, p, n);
    return LineBreakMask64(padded) & ((std::uint64_t{1} << n) - 1);
}

/// Splits text file bytes into lines as they arrive: CR LF, a lone CR and a lone LF each end
/// a line (so LF CR ends two), a break just before the end starts no further line, and every
/// other byte, 0 included, is text. `Take` hands on the lines that the bytes so far settle,
/// `Finish` the rest once every byte is there; `onLine(offset, length)` counts from the first
/// byte. It notes which kinds of line end it met.
class TLineSplitter {
  public:
    /// Lines start at byte `start` (after a byte order mark).
    explicit TLineSplitter(std::size_t start = 0) : start_(start) {}

    /// `data` holds `available` bytes; more may follow.
    template <class OnLine>
    void Take(const char* data, std::size_t available, OnLine&& onLine) {
        // Only blocks that the next byte follows: a CR at a block's end must know whether
        // an LF comes after it.
        if (available > 64) Scan(data, available, available - 64, onLine);
    }
    /// `data` holds all `size` bytes.
    template <class OnLine>
    void Finish(const char* data, std::size_t size, OnLine&& onLine) {
        Scan(data, size, size, onLine);
        if (start_ < size) onLine(start_, size - start_);
        start_ = size;
    }
    /// The line ends met so far.
    const TLineEndsFound& LineEnds() const { return found_; }

  private:
    static constexpr std::size_t kBlocksAtOnce = 32;

    /// Visits the blocks that start before `blocksBefore`, within `size` bytes.
    template <class OnLine>
    void Scan(const char* data, std::size_t size, std::size_t blocksBefore, OnLine& onLine) {
        // The breaks are found 64 bytes at a time and then visited bit by bit, so that a line
        // costs one step however its bytes fall into blocks.
        std::size_t start = start_;  // where the current line starts
        std::size_t block = block_;
        std::uint64_t masks[kBlocksAtOnce];
        while (block < blocksBefore) {
            const std::size_t whole = (size - block) / 64;
            std::size_t count = std::min({kBlocksAtOnce, (blocksBefore - block + 63) / 64, whole});
            if (count == 0) {
                masks[0] = LineBreakMask(data + block, size - block);  // the short last block
                count = 1;
            } else {
                LineBreakMasks(data + block, count, masks);
            }
            for (std::size_t i = 0; i < count; ++i, block += 64) {
                for (std::uint64_t breaks = masks[i]; breaks != 0; breaks &= breaks - 1) {
                    const std::size_t at =
                        block + static_cast<std::size_t>(__builtin_ctzll(breaks));
                    if (at < start) continue;  // the LF of a CR LF already taken
                    onLine(start, at - start);
                    start = at + 1;
                    std::uint8_t kind = TLineEndsFound::kLf;
                    if (data[at] == '\r') {
                        kind = TLineEndsFound::kCr;
                        if (start < size && data[start] == '\n') {
                            ++start;
                            kind = TLineEndsFound::kCrLf;
                        }
                    }
                    if (found_.kinds == 0) found_.first = FirstKind(kind);
                    found_.kinds |= kind;
                }
            }
        }
        start_ = start;
        block_ = block;
    }

    static TLineEnd FirstKind(std::uint8_t kind) {
        return kind == TLineEndsFound::kLf   ? TLineEnd::Lf
               : kind == TLineEndsFound::kCr ? TLineEnd::Cr
                                             : TLineEnd::CrLf;
    }

    std::size_t start_ = 0;
    std::size_t block_ = 0;
    TLineEndsFound found_;
};

/// Splits all `size` bytes at `data` into lines, as TLineSplitter does, calling
/// `onLine(offset, length)` for each line, in order; returns the line ends met.
template <class OnLine>
TLineEndsFound SplitLines(const char* data, std::size_t size, OnLine&& onLine) {
    TLineSplitter splitter;
    splitter.Finish(data, size, onLine);
    return splitter.LineEnds();
}

}  // namespace stravo
