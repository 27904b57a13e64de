/*
 * Finds the next place where two bytes, a fixed distance apart, both belong to small sets. The
 * constructor turns each set of flags into four bytes to compare with, and the search then tries
 * blocks of 32 places, blocks of 16 and single places, each stage going on where the one before
 * stopped. The vector stages use the gathered bytes and the last stage the flags, so both forms
 * must describe the same sets.
 */
#include "operations/match_filter.h"

#include <bit>
#include <cstdint>

#include "document/vector_path.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace stravo {

namespace {

/// The bytes of `set` in `bytes`, unused places repeating the first; false when there are
/// none or more than fit.
bool Gather(const std::array<bool, 256>& set, std::array<char, TMatchFilter::kMaxBytes>& bytes) {
    std::size_t count = 0;
    for (int b = 0; b < 256; ++b) {
        if (!set[b]) continue;
        // Tested before storing, so a set of exactly four bytes fits and a fifth one makes the
        // filter unusable.
        if (count == bytes.size()) return false;
        // Filling with a real member keeps the unused places from matching a byte outside the set,
        // as zeros would.
        if (count == 0) bytes.fill(static_cast<char>(b));
        bytes[count++] = static_cast<char>(b);
    }
    return count != 0;
}

#ifdef __SSE2__
// Gives 0xFF in each of the sixteen bytes that equals one of the four, and 0 in the others.
__m128i Hits(const char* p, const std::array<char, TMatchFilter::kMaxBytes>& of) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(of[0])),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(of[1]))),
                        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(of[2])),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(of[3]))));
}

// The attribute allows AVX2 instructions in this function alone, so it may run only after HasAvx2
// has said yes.
__attribute__((target("avx2"))) __m256i Hits32(
    const char* p, const std::array<char, TMatchFilter::kMaxBytes>& of) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(of[0])),
                                           _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(of[1]))),
                           _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(of[2])),
                                           _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(of[3]))));
}

/// The first place that passes in the blocks of thirty-two places before `last`, or none;
/// `p` moves past the blocks tried.
__attribute__((target("avx2"))) const char* PassingAvx2(
    const char*& p, const char* last, std::size_t distance,
    const std::array<char, TMatchFilter::kMaxBytes>& first,
    const std::array<char, TMatchFilter::kMaxBytes>& anchor) {
    for (; last - p >= 32; p += 32) {
        const auto passing = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(Hits32(p, first), Hits32(p + distance, anchor))));
        // Bit i of the mask stands for place p + i, so the lowest set bit is the earliest place: a
        // mask of binary 101000 gives p + 3.
        if (passing != 0) return p + std::countr_zero(passing);
    }
    return nullptr;
}

bool HasAvx2() {
    static const bool has = VectorPathAllowed(TVectorPath::Avx2);
    return has;
}
#endif

}  // namespace

TMatchFilter::TMatchFilter(const std::array<bool, 256>& first, std::size_t distance,
                           const std::array<bool, 256>& anchor)
    : distance_(distance), first_(first), anchor_(anchor) {
    usable_ = Gather(first_, firstBytes_) && Gather(anchor_, anchorBytes_);
}

const char* TMatchFilter::Next(const char* p, const char* end) const {
    // A place needs distance_ + 1 bytes. With a distance of 5 and 5 bytes left, p[5] would already
    // be `end`. This also keeps `last` from falling before p.
    if (end - p <= static_cast<std::ptrdiff_t>(distance_)) return end;
    const char* const last = end - distance_;  // places before it may pass
#ifdef __SSE2__
    if (HasAvx2()) {
        // PassingAvx2 moves p itself, so after a null result the search goes on behind the blocks
        // already tried. Of 50 places without a hit, it tries 32, the next loop 16 and the last
        // one 2.
        if (const char* passing = PassingAvx2(p, last, distance_, firstBytes_, anchorBytes_)) {
            return passing;
        }
    }
    // Sixteen places before `last` mean that the load at p + distance_ also ends at or before
    // `end`.
    for (; last - p >= 16; p += 16) {
        const auto passing = static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_and_si128(Hits(p, firstBytes_), Hits(p + distance_, anchorBytes_))));
        if (passing != 0) return p + std::countr_zero(passing);
    }
#endif
    for (; p < last; ++p) {
        // The cast matters where char is signed: a byte from 0x80 up would become a negative
        // index.
        if (first_[static_cast<unsigned char>(*p)] &&
            anchor_[static_cast<unsigned char>(p[distance_])]) {
            return p;
        }
    }
    return end;
}

}  // namespace stravo
