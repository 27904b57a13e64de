// UTF-16 files to and from the rows' UTF-8, a block of characters at a time where the
// processor allows: a file of millions of lines is converted on every load and save.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "document/file_encoding.h"
#include "document/vector_path.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace stravo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void PutUnit(char32_t unit, bool bigEndian, char* out) {
    const auto high = static_cast<char>(unit >> 8 & 0xFF);
    const auto low = static_cast<char>(unit & 0xFF);
    out[0] = bigEndian ? high : low;
    out[1] = bigEndian ? low : high;
}

char16_t UnitAt(const char* p, bool bigEndian) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    const auto b1 = static_cast<unsigned char>(p[1]);
    return static_cast<char16_t>(bigEndian ? b0 << 8 | b1 : b1 << 8 | b0);
}

/// Decodes the UTF-16 character at unit `u` of `units` into `out`: moves both on.
inline void DecodeUnit(const char* in, std::size_t units, bool bigEndian, std::size_t& u,
                       char*& out, std::size_t& replaced) {
    const char32_t unit = UnitAt(in + 2 * u, bigEndian);
    ++u;
    if (unit < 0x80) {
        *out++ = static_cast<char>(unit);
        return;
    }
    char32_t c = unit;
    if ((unit & 0xF800) == 0xD800) {
        c = kReplacement;
        if (unit <= 0xDBFF && u < units) {
            const char16_t low = UnitAt(in + 2 * u, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++u;
            }
        }
        if (c == kReplacement) ++replaced;
    }
    out += PutUtf8(c, out);
}

/// Encodes the UTF-8 character at `text[i]` (a stray byte as U+FFFD) into `out` as UTF-16:
/// moves both on.
inline void EncodeCharacter(std::string_view text, std::size_t& i, bool bigEndian, char*& out) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        PutUnit(byte, bigEndian, out);
        out += 2;
        ++i;
        return;
    }
    const std::size_t length = Utf8CharLength(text.data() + i, text.size() - i);
    char32_t c = Utf8CharAt(text.data() + i, length);
    i += length;
    if (c >= kInvalidByteBase) c = kReplacement;
    if (c >= 0x10000) {
        PutUnit(0xD800 + ((c - 0x10000) >> 10), bigEndian, out);
        PutUnit(0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian, out + 2);
        out += 4;
    } else {
        PutUnit(c, bigEndian, out);
        out += 2;
    }
}

#ifdef __SSE2__
const bool kHasSse41 = VectorPathAllowed(TVectorPath::Sse41);
const bool kHasAvx2 = VectorPathAllowed(TVectorPath::Avx2);
const bool kHasAvx512 = VectorPathAllowed(TVectorPath::Avx512);

// ---- UTF-16 to UTF-8.

/// How four UTF-16 units, widened to 32-bit lanes that hold each one's UTF-8 bytes, are
/// packed together: the bytes to keep in order, and how many.
struct TPackFour {
    std::array<std::uint8_t, 16> shuffle{};
    std::uint8_t length = 0;
};

/// Indexed by two masks of four bits, one bit per lane: which units are 0x80 and up (low
/// bits) and which 0x800 and up (high bits); the lengths follow (1, 2 or 3 bytes).
constexpr std::array<TPackFour, 256> MakePackTable() {
    std::array<TPackFour, 256> table{};
    for (std::size_t index = 0; index < table.size(); ++index) {
        TPackFour& pack = table[index];
        std::size_t at = 0;
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const std::size_t bytes = 1 + (index >> lane & 1) + (index >> (lane + 4) & 1);
            for (std::size_t b = 0; b < bytes; ++b) {
                pack.shuffle[at++] = static_cast<std::uint8_t>(4 * lane + b);
            }
        }
        pack.length = static_cast<std::uint8_t>(at);
        for (; at < pack.shuffle.size(); ++at) pack.shuffle[at] = 0x80;  // a 0, never kept
    }
    return table;
}
constexpr std::array<TPackFour, 256> kPackTable = MakePackTable();

/// Four units of the Basic Multilingual Plane but no surrogate, in 32-bit lanes, as UTF-8
/// written at `out` (16 bytes written, at most 12 kept); returns how many bytes were kept.
__attribute__((target("sse4.1"))) inline std::size_t PackFourUnits(__m128i units, char* out) {
    const __m128i low6 = _mm_set1_epi32(0x3F);
    // Each lane's bytes as two and as three bytes, the first lowest.
    const __m128i two = _mm_or_si128(
        _mm_or_si128(_mm_srli_epi32(units, 6), _mm_slli_epi32(_mm_and_si128(units, low6), 8)),
        _mm_set1_epi32(0x80C0));
    const __m128i three = _mm_or_si128(
        _mm_or_si128(_mm_srli_epi32(units, 12),
                     _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(units, 6), low6), 8)),
        _mm_or_si128(_mm_slli_epi32(_mm_and_si128(units, low6), 16), _mm_set1_epi32(0x8080E0)));
    const __m128i wide = _mm_cmpgt_epi32(units, _mm_set1_epi32(0x7F));
    const __m128i wider = _mm_cmpgt_epi32(units, _mm_set1_epi32(0x7FF));
    const __m128i lanes = _mm_blendv_epi8(_mm_blendv_epi8(units, two, wide), three, wider);
    const TPackFour& pack = kPackTable[static_cast<std::size_t>(
        _mm_movemask_ps(_mm_castsi128_ps(wide)) | _mm_movemask_ps(_mm_castsi128_ps(wider)) << 4)];
    const __m128i packed = _mm_shuffle_epi8(
        lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pack.shuffle.data())));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
    return pack.length;
}

/// A 256-bit value from two 128-bit halves, `low` first.
__attribute__((target("avx2"))) inline __m256i Halves(const std::uint8_t* low,
                                                      const std::uint8_t* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

/// Sixteen units at `in`, in the processor's byte order.
__attribute__((target("avx2"))) inline __m256i LoadUnits(const char* in, bool bigEndian) {
    const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    if (!bigEndian) return units;
    return _mm256_shuffle_epi8(
        units, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5,
                                4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
}

/// Each 16-bit lane where `units & mask` is 0 set to all 1s.
__attribute__((target("avx2"))) inline __m256i NoBitsOf(__m256i units, int mask) {
    return _mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(static_cast<short>(mask))),
                              _mm256_setzero_si256());
}

/// Each 16-bit lane where the unit's top six bits are those of `surrogate` set to all 1s.
__attribute__((target("avx2"))) inline __m256i IsSurrogate(__m256i units, int surrogate) {
    return _mm256_cmpeq_epi16(
        _mm256_and_si256(units, _mm256_set1_epi16(static_cast<short>(0xFC00))),
        _mm256_set1_epi16(static_cast<short>(surrogate)));
}

/// Utf16ToUtf8 sixteen units at a time, surrogates and ASCII alike (on mixed text a branch
/// for ASCII costs more than it saves). Every unit gives one to three bytes: a pair's four are
/// split two and two, the high surrogate's from it alone and the low one's with the two bits
/// it needs from the unit before. The units then go four at a time through the table of
/// PackFourUnits. A block writes up to 12 bytes beyond what it keeps, which the last 28 units,
/// left to the caller, overwrite: nothing is written beyond the result. Returns the units
/// decoded.
__attribute__((target("avx2"))) std::size_t Utf16ToUtf8Avx2(const char* in, std::size_t units,
                                                            bool bigEndian, char*& written,
                                                            std::size_t& replaced) {
    char* out = written;                      // kept in a register, not stored after every block
    __m256i before = _mm256_setzero_si256();  // the sixteen units before, none at first
    std::size_t u = 0;
    while (u + 28 <= units) {
        const __m256i chunk = LoadUnits(in + 2 * u, bigEndian);
        const __m256i ascii = NoBitsOf(chunk, 0xFF80);
        const __m256i next = LoadUnits(in + 2 * u + 2, bigEndian);
        const __m256i previous =
            _mm256_alignr_epi8(chunk, _mm256_permute2x128_si256(before, chunk, 0x21), 14);
        before = chunk;
        const __m256i high = IsSurrogate(chunk, 0xD800);
        const __m256i low = IsSurrogate(chunk, 0xDC00);
        const __m256i pairedHigh = _mm256_and_si256(high, IsSurrogate(next, 0xDC00));
        const __m256i pairedLow = _mm256_and_si256(low, IsSurrogate(previous, 0xD800));
        const __m256i paired = _mm256_or_si256(pairedHigh, pairedLow);
        const __m256i lone = _mm256_andnot_si256(paired, _mm256_or_si256(high, low));
        __m256i value = chunk;
        if (_mm256_testz_si256(lone, lone) == 0) {
            replaced += static_cast<std::size_t>(
                            __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(lone)))) /
                        2;
            value = _mm256_blendv_epi8(chunk, _mm256_set1_epi16(static_cast<short>(0xFFFD)), lone);
        }
        const __m256i low6 = _mm256_set1_epi16(0x3F);
        const __m256i two =
            _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(value, 6),
                                            _mm256_slli_epi16(_mm256_and_si256(value, low6), 8)),
                            _mm256_set1_epi16(static_cast<short>(0x80C0)));
        const __m256i three = _mm256_or_si256(
            _mm256_or_si256(
                _mm256_srli_epi16(value, 12),
                _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(value, 6), low6), 8)),
            _mm256_set1_epi16(static_cast<short>(0x80E0)));
        const __m256i third =
            _mm256_or_si256(_mm256_and_si256(value, low6), _mm256_set1_epi16(0x80));
        // A pair's code point above 0xFFFF is 0x10000 + (high - 0xD800) << 10 + (low - 0xDC00).
        const __m256i top = _mm256_add_epi16(_mm256_and_si256(value, _mm256_set1_epi16(0x3FF)),
                                             _mm256_set1_epi16(0x40));
        const __m256i highPart = _mm256_or_si256(
            _mm256_or_si256(
                _mm256_srli_epi16(top, 8),
                _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(top, 2), low6), 8)),
            _mm256_set1_epi16(static_cast<short>(0x80F0)));
        const __m256i lowPart = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(previous, _mm256_set1_epi16(3)), 4),
                            _mm256_and_si256(_mm256_srli_epi16(value, 6), _mm256_set1_epi16(0xF))),
            _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(value, low6), 8),
                            _mm256_set1_epi16(static_cast<short>(0x8080))));
        const __m256i wide = _mm256_xor_si256(ascii, _mm256_set1_epi16(-1));
        const __m256i wider = _mm256_andnot_si256(_mm256_or_si256(paired, NoBitsOf(value, 0xF800)),
                                                  _mm256_set1_epi16(-1));
        const __m256i first = _mm256_blendv_epi8(
            _mm256_blendv_epi8(_mm256_blendv_epi8(value, two, wide), three, wider),
            _mm256_blendv_epi8(highPart, lowPart, pairedLow), paired);
        const auto masks =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(wide, wider)));
        // Bits 0-7 say which of units 0-7 are wide, 8-15 which are wider, 16-31 the same of
        // units 8-15; a table index takes four of each.
        const auto index = [masks](unsigned at) {
            return (masks >> at & 0xF) | (masks >> (at + 8) & 0xF) << 4;
        };
        const TPackFour& p0 = kPackTable[index(0)];
        const TPackFour& p1 = kPackTable[index(4)];
        const TPackFour& p2 = kPackTable[index(16)];
        const TPackFour& p3 = kPackTable[index(20)];
        // Units 0-3 and 8-11, then 4-7 and 12-15, in 32-bit lanes.
        const __m256i even = _mm256_shuffle_epi8(_mm256_unpacklo_epi16(first, third),
                                                 Halves(p0.shuffle.data(), p2.shuffle.data()));
        const __m256i odd = _mm256_shuffle_epi8(_mm256_unpackhi_epi16(first, third),
                                                Halves(p1.shuffle.data(), p3.shuffle.data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(even));
        out += p0.length;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(odd));
        out += p1.length;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(even, 1));
        out += p2.length;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(odd, 1));
        out += p3.length;
        u += 16;
    }
    // A pair the last block cut: its high surrogate's bytes are out, the low one's follow.
    if (u > 0 && u < units && (UnitAt(in + 2 * u - 2, bigEndian) & 0xFC00) == 0xD800 &&
        (UnitAt(in + 2 * u, bigEndian) & 0xFC00) == 0xDC00) {
        const char16_t high = UnitAt(in + 2 * u - 2, bigEndian);
        const char16_t low = UnitAt(in + 2 * u, bigEndian);
        *out++ = static_cast<char>(0x80 | (high & 3) << 4 | (low >> 6 & 0xF));
        *out++ = static_cast<char>(0x80 | (low & 0x3F));
        ++u;
    }
    written = out;
    return u;
}

/// Utf16ToUtf8Length of the first units at `in`, sixteen at a time; `u` learns how many.
__attribute__((target("avx2"))) std::size_t Utf16ToUtf8LengthAvx2(const char* in, std::size_t units,
                                                                  bool bigEndian, std::size_t& u) {
    std::size_t length = 0;
    u = 0;
    while (u + 17 <= units) {
        // Each 16-bit lane falls by at most 2 a block: 8192 blocks cannot overflow it.
        const std::size_t blocks = std::min<std::size_t>((units - u - 1) / 16, 8192);
        __m256i less = _mm256_setzero_si256();
        for (std::size_t b = 0; b < blocks; ++b, u += 16) {
            const __m256i chunk = LoadUnits(in + 2 * u, bigEndian);
            const __m256i pairedHigh =
                _mm256_and_si256(IsSurrogate(chunk, 0xD800),
                                 IsSurrogate(LoadUnits(in + 2 * u + 2, bigEndian), 0xDC00));
            less = _mm256_add_epi16(
                less,
                _mm256_add_epi16(_mm256_add_epi16(NoBitsOf(chunk, 0xFF80), NoBitsOf(chunk, 0xF800)),
                                 _mm256_add_epi16(pairedHigh, pairedHigh)));
        }
        const __m256i sums = _mm256_madd_epi16(less, _mm256_set1_epi16(-1));
        const __m128i half =
            _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        const __m128i quarter = _mm_add_epi32(half, _mm_unpackhi_epi64(half, half));
        const auto fewer = static_cast<std::size_t>(_mm_cvtsi128_si32(quarter)) +
                           static_cast<std::size_t>(_mm_extract_epi32(quarter, 1));
        length += std::size_t{48} * blocks - fewer;  // three bytes for each of 16 units
    }
    return length;
}

/// Utf16ToUtf8 eight units at a time: a block of the Basic Multilingual Plane without
/// surrogates (ASCII included: testing for it apart costs more on mixed text than it saves)
/// packed four units at a time, any other one unit by unit (a pair of surrogates may end one
/// unit beyond the eight). A block writes up to 12 bytes beyond what it keeps, which the last
/// 20 units, left to the caller, overwrite: nothing is written beyond the result. Returns the
/// units decoded.
__attribute__((target("sse4.1"))) std::size_t Utf16ToUtf8Sse41(const char* in, std::size_t units,
                                                               bool bigEndian, char*& written,
                                                               std::size_t& replaced) {
    char* out = written;  // kept in a register, not stored after every block
    const __m128i swap = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    std::size_t u = 0;
    while (u + 20 <= units) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * u));
        if (bigEndian) chunk = _mm_shuffle_epi8(chunk, swap);
        // A surrogate is 0xD800 to 0xDFFF: its top five bits are 11011.
        const __m128i top5 = _mm_and_si128(chunk, _mm_set1_epi16(static_cast<short>(0xF800)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(top5, _mm_set1_epi16(static_cast<short>(0xD800)))) ==
            0) {
            out += PackFourUnits(_mm_cvtepu16_epi32(chunk), out);
            out += PackFourUnits(_mm_cvtepu16_epi32(_mm_unpackhi_epi64(chunk, chunk)), out);
            u += 8;
            continue;
        }
        for (const std::size_t end = u + 8; u < end;) {
            DecodeUnit(in, units, bigEndian, u, out, replaced);
        }
    }
    written = out;
    return u;
}

// ---- UTF-8 to UTF-16.

/// How to gather up to eight whole characters of 1 to 4 bytes from the first twelve bytes
/// of a block of UTF-8, one per 32-bit lane with its last byte lowest: the shuffles of the
/// two halves, how many bytes that takes and how many characters it makes.
struct TGatherEight {
    std::array<std::uint8_t, 32> shuffle{};
    std::uint8_t bytes = 0;
    std::uint8_t characters = 0;
};

/// Indexed by which of the first twelve bytes end a character (are followed by a byte that
/// is no continuation byte).
constexpr std::array<TGatherEight, 4096> MakeGatherTable() {
    std::array<TGatherEight, 4096> table{};
    for (std::size_t ends = 0; ends < table.size(); ++ends) {
        TGatherEight& gather = table[ends];
        gather.shuffle.fill(0x80);  // a 0
        std::size_t first = 0;      // of the character being gathered
        for (std::size_t last = 0; last < 12 && gather.characters < 8; ++last) {
            if ((ends >> last & 1) == 0) continue;
            if (last - first >= 4) break;  // five bytes or more: no character
            for (std::size_t b = 0; b <= last - first; ++b) {
                gather.shuffle[std::size_t{4} * gather.characters + b] =
                    static_cast<std::uint8_t>(last - b);
            }
            ++gather.characters;
            first = last + 1;
        }
        gather.bytes = static_cast<std::uint8_t>(first);
    }
    return table;
}
constexpr std::array<TGatherEight, 4096> kGatherTable = MakeGatherTable();

/// How to keep, of four 32-bit lanes of UTF-16, each lane's first unit and the second of
/// those that hold a surrogate pair, in order: the shuffle, and how many units that keeps.
struct TKeepUnits {
    std::array<std::uint8_t, 16> shuffle{};
    std::uint8_t units = 0;
};

/// Indexed by which lanes hold a pair, one bit each.
constexpr std::array<TKeepUnits, 16> MakeUnitsTable() {
    std::array<TKeepUnits, 16> table{};
    for (std::size_t pairs = 0; pairs < table.size(); ++pairs) {
        TKeepUnits& keep = table[pairs];
        keep.shuffle.fill(0x80);
        std::size_t at = 0;
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const std::size_t units = 1 + (pairs >> lane & 1);
            for (std::size_t b = 0; b < 2 * units; ++b) {
                keep.shuffle[at++] = static_cast<std::uint8_t>(4 * lane + b);
            }
        }
        keep.units = static_cast<std::uint8_t>(at / 2);
    }
    return table;
}
constexpr std::array<TKeepUnits, 16> kUnitsTable = MakeUnitsTable();

/// In each lane, the one of four values that suits its character's length in bytes.
__attribute__((target("sse4.1"))) inline __m128i ByLength(int one, int two, int three, int four,
                                                          __m128i hasSecond, __m128i hasThird,
                                                          __m128i hasFourth) {
    return _mm_blendv_epi8(
        _mm_blendv_epi8(_mm_blendv_epi8(_mm_set1_epi32(one), _mm_set1_epi32(two), hasSecond),
                        _mm_set1_epi32(three), hasThird),
        _mm_set1_epi32(four), hasFourth);
}

/// Four gathered characters as their code points, with all 1s in a lane whose bytes are no
/// well-formed character. With the last byte lowest, every length decodes alike but the
/// third byte: the last byte's low seven bits (a continuation byte's seventh is 0), the
/// middle one's six (a two-byte lead's sixth is 0), the third's four of a lead or six of a
/// continuation byte, and the fourth's three.
__attribute__((target("sse4.1"))) inline __m128i DecodeFour(__m128i block,
                                                            const std::uint8_t* shuffle,
                                                            __m128i& wrong) {
    const __m128i lanes =
        _mm_shuffle_epi8(block, _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i hasSecond =
        _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0xFF00)), zero), ones);
    const __m128i hasThird =
        _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0xFF0000)), zero), ones);
    const __m128i hasFourth = _mm_xor_si128(
        _mm_cmpeq_epi32(_mm_and_si128(lanes, _mm_set1_epi32(static_cast<int>(0xFF000000))), zero),
        ones);
    const __m128i last = _mm_and_si128(lanes, _mm_set1_epi32(0x7F));
    const __m128i middle = _mm_srli_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0x3F00)), 2);
    const __m128i third = _mm_srli_epi32(
        _mm_and_si128(
            lanes, _mm_blendv_epi8(_mm_set1_epi32(0x0F0000), _mm_set1_epi32(0x3F0000), hasFourth)),
        4);
    const __m128i fourth = _mm_srli_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0x07000000)), 6);
    const __m128i value = _mm_or_si128(_mm_or_si128(last, middle), _mm_or_si128(third, fourth));
    // Only the lead can be wrong (the gathering put every continuation byte after one): it
    // must say the length it has, and the character must be no overlong form, surrogate or
    // code point beyond U+10FFFF.
    const __m128i leadMask = ByLength(0x80, 0xE000, 0xF00000, static_cast<int>(0xF8000000),
                                      hasSecond, hasThird, hasFourth);
    const __m128i leadBits =
        ByLength(0, 0xC000, 0xE00000, static_cast<int>(0xF0000000), hasSecond, hasThird, hasFourth);
    const __m128i least = ByLength(0, 0x80, 0x800, 0x10000, hasSecond, hasThird, hasFourth);
    const __m128i surrogate = _mm_cmpeq_epi32(
        _mm_and_si128(value, _mm_set1_epi32(static_cast<int>(0xFFFFF800))), _mm_set1_epi32(0xD800));
    const __m128i beyond = _mm_cmpgt_epi32(value, _mm_set1_epi32(0x10FFFF));
    wrong = _mm_or_si128(
        wrong,
        _mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(lanes, leadMask), leadBits), ones),
                     _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(least, value), surrogate), beyond)));
    return value;
}

/// Four code points as UTF-16 written at `out` (16 bytes written); returns the units kept.
__attribute__((target("sse4.1"))) inline std::size_t PutFourUnits(__m128i value, bool bigEndian,
                                                                  char* out) {
    const __m128i pair = _mm_cmpgt_epi32(value, _mm_set1_epi32(0xFFFF));
    const __m128i above = _mm_sub_epi32(value, _mm_set1_epi32(0x10000));
    // The high surrogate in the low half of the lane, the low one above it.
    const __m128i surrogates = _mm_or_si128(
        _mm_or_si128(_mm_srli_epi32(above, 10), _mm_set1_epi32(static_cast<int>(0xDC00D800))),
        _mm_slli_epi32(_mm_and_si128(above, _mm_set1_epi32(0x3FF)), 16));
    __m128i units = _mm_blendv_epi8(value, surrogates, pair);
    if (bigEndian) {
        units = _mm_shuffle_epi8(
            units, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    }
    const TKeepUnits& keep =
        kUnitsTable[static_cast<std::size_t>(_mm_movemask_ps(_mm_castsi128_ps(pair)))];
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out),
        _mm_shuffle_epi8(units,
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep.shuffle.data()))));
    return keep.units;
}

/// Encodes the whole characters among the first twelve bytes at `in` as UTF-16 (up to
/// eight; sixteen bytes are read), writing up to 32 bytes at `out`; `starts` has a bit for
/// each of the sixteen bytes that is no continuation byte. Returns the bytes taken, and in
/// `units` the units kept. Takes nothing when the first character has more than four bytes
/// or any is not well-formed: those are for EncodeCharacter.
__attribute__((target("sse4.1"))) inline std::size_t EncodeBlock(const char* in, unsigned starts,
                                                                 char* out, bool bigEndian,
                                                                 std::size_t& units) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const TGatherEight& gather = kGatherTable[starts >> 1 & 0xFFF];
    __m128i wrong = _mm_setzero_si128();
    const __m128i low = DecodeFour(block, gather.shuffle.data(), wrong);
    const __m128i high = DecodeFour(block, gather.shuffle.data() + 16, wrong);
    if (gather.bytes == 0 || _mm_testz_si128(wrong, wrong) == 0) return 0;
    // Lanes beyond the characters hold 0, which makes one unit each: of those written, only
    // the units of the characters are kept.
    const std::size_t lowUnits = PutFourUnits(low, bigEndian, out);
    const std::size_t highUnits = PutFourUnits(high, bigEndian, out + 2 * lowUnits);
    units = lowUnits + highUnits - (8 - std::size_t{gather.characters});
    return gather.bytes;
}

/// Which bytes of the sixteen at `in` are no continuation byte (0x80 to 0xBF, below -64 as
/// signed bytes), and which are beyond ASCII.
__attribute__((target("sse4.1"))) inline void MarkSixteen(const char* in, unsigned& starts,
                                                          unsigned& high) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    starts = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, _mm_set1_epi8(-64)))) &
             0xFFFF;
    high = static_cast<unsigned>(_mm_movemask_epi8(block));
}

/// Sixteen ASCII bytes at `in` as UTF-16 at `out` (32 bytes).
__attribute__((target("sse4.1"))) inline void WidenSixteen(const char* in, bool bigEndian,
                                                           char* out) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = bigEndian ? _mm_unpacklo_epi8(zero, block) : _mm_unpacklo_epi8(block, zero);
    const __m128i high =
        bigEndian ? _mm_unpackhi_epi8(zero, block) : _mm_unpackhi_epi8(block, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
}

/// Utf8ToUtf16 up to eight characters at a time (on a processor without the 512-bit
/// blocks, and for the last bytes of a text). A block takes one byte or more and writes up
/// to 32 bytes, never beyond twice the bytes from its start to the text's end.
__attribute__((target("sse4.1"))) std::size_t Utf8ToUtf16Sse41(std::string_view text,
                                                               bool bigEndian, char* out) {
    char* const start = out;
    const char* const in = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i + 16 <= n) {
        unsigned starts = 0;
        unsigned high = 0;
        MarkSixteen(in + i, starts, high);
        if (high == 0) {
            WidenSixteen(in + i, bigEndian, out);
            i += 16;
            out += 32;
            continue;
        }
        std::size_t units = 0;
        const std::size_t taken = EncodeBlock(in + i, starts, out, bigEndian, units);
        if (taken == 0) {
            EncodeCharacter(text, i, bigEndian, out);
            continue;
        }
        i += taken;
        out += 2 * units;
    }
    while (i < n) EncodeCharacter(text, i, bigEndian, out);
    return static_cast<std::size_t>(out - start);
}

/// Lengths and lead bytes of UTF-8 characters by length (1 to 4; any other length matches
/// no lead): which bits of the lead to test, what they must be, and the least code point
/// of that length (shorter forms are overlong).
constexpr std::array<std::int32_t, 16> kLeadMasks = {0, 0x80, 0xE0, 0xF0, 0xF8};
constexpr std::array<std::int32_t, 16> kLeadBits = {1, 0, 0xC0, 0xE0, 0xF0, 1, 1, 1,
                                                    1, 1, 1,    1,    1,    1, 1, 1};
constexpr std::array<std::int32_t, 16> kLeastOfLength = {0, 0, 0x80, 0x800, 0x10000};

/// The shuffle that swaps the two bytes of every 16-bit lane.
__attribute__((target("avx512f,avx512bw"))) inline __m512i ByteSwap16() {
    return _mm512_set_epi64(0x0E0F0C0D0A0B0809, 0x0607040502030001, 0x0E0F0C0D0A0B0809,
                            0x0607040502030001, 0x0E0F0C0D0A0B0809, 0x0607040502030001,
                            0x0E0F0C0D0A0B0809, 0x0607040502030001);
}

// The 512-bit blocks, with the instructions that gather, compress and permute bytes
// (kHasAvx512 tells whether the processor has them).
#define STRAVO_AVX512 \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

/// Sixteen characters of UTF-8, each in a 32-bit lane as UTF-16 (a surrogate pair's high
/// unit lowest), from the 64 bytes of `data`: `at` and `next` say where each one's lead
/// byte and the next lead stand. Lanes whose bytes are no well-formed character are set in
/// `wrong`, those that hold a pair in `pair`.
STRAVO_AVX512 inline __m512i EncodeSixteen(__m512i data, __m512i at, __m512i next, bool bigEndian,
                                           __mmask16& wrong, __mmask16& pair) {
    const __m512i low6 = _mm512_set1_epi32(0x3F);
    const __m512i length = _mm512_sub_epi32(next, at);
    // Each lane's four bytes from its lead on, the lead lowest (those beyond the 64 wrap
    // around, and fall beyond the character's length).
    const __m512i lanes = _mm512_permutexvar_epi8(
        _mm512_add_epi32(_mm512_mullo_epi32(at, _mm512_set1_epi32(0x01010101)),
                         _mm512_set1_epi32(0x03020100)),
        data);
    const __m512i lead = _mm512_and_si512(lanes, _mm512_set1_epi32(0xFF));
    const __m512i second = _mm512_and_si512(_mm512_srli_epi32(lanes, 8), low6);
    const __m512i third = _mm512_and_si512(_mm512_srli_epi32(lanes, 16), low6);
    const __m512i fourth = _mm512_and_si512(_mm512_srli_epi32(lanes, 24), low6);
    const __mmask16 two = _mm512_cmpeq_epi32_mask(length, _mm512_set1_epi32(2));
    const __mmask16 three = _mm512_cmpeq_epi32_mask(length, _mm512_set1_epi32(3));
    const __mmask16 four = _mm512_cmpeq_epi32_mask(length, _mm512_set1_epi32(4));
    __m512i value = lead;
    value = _mm512_mask_mov_epi32(
        value, two,
        _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(lead, _mm512_set1_epi32(0x1F)), 6),
                        second));
    value = _mm512_mask_mov_epi32(
        value, three,
        _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(lead, _mm512_set1_epi32(0x0F)), 12),
                        _mm512_or_si512(_mm512_slli_epi32(second, 6), third)));
    value = _mm512_mask_mov_epi32(
        value, four,
        _mm512_or_si512(
            _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(lead, _mm512_set1_epi32(0x07)), 18),
                            _mm512_slli_epi32(second, 12)),
            _mm512_or_si512(_mm512_slli_epi32(third, 6), fourth)));
    // A lead that says another length, an overlong form, a surrogate or a code point beyond
    // U+10FFFF is no character.
    wrong = _mm512_cmpgt_epu32_mask(length, _mm512_set1_epi32(4)) |
            _mm512_cmpneq_epi32_mask(
                _mm512_and_si512(
                    lead, _mm512_permutexvar_epi32(length, _mm512_loadu_si512(kLeadMasks.data()))),
                _mm512_permutexvar_epi32(length, _mm512_loadu_si512(kLeadBits.data()))) |
            _mm512_cmplt_epi32_mask(value, _mm512_permutexvar_epi32(
                                               length, _mm512_loadu_si512(kLeastOfLength.data()))) |
            _mm512_cmpeq_epi32_mask(
                _mm512_and_si512(value, _mm512_set1_epi32(static_cast<int>(0xFFFFF800))),
                _mm512_set1_epi32(0xD800)) |
            _mm512_cmpgt_epi32_mask(value, _mm512_set1_epi32(0x10FFFF));
    pair = _mm512_cmpgt_epi32_mask(value, _mm512_set1_epi32(0xFFFF));
    const __m512i above = _mm512_sub_epi32(value, _mm512_set1_epi32(0x10000));
    const __m512i surrogates =
        _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(above, 10),
                                        _mm512_set1_epi32(static_cast<int>(0xDC00D800))),
                        _mm512_slli_epi32(_mm512_and_si512(above, _mm512_set1_epi32(0x3FF)), 16));
    const __m512i units = _mm512_mask_mov_epi32(value, pair, surrogates);
    return bigEndian ? _mm512_shuffle_epi8(units, ByteSwap16()) : units;
}

/// Writes the units of the lanes of `kept` at `out` (64 bytes written); returns how many.
STRAVO_AVX512 inline std::size_t PutUnits(__m512i units, std::uint32_t kept, __mmask16 pair,
                                          char* out) {
    const std::uint32_t keep = _pdep_u32(kept, 0x55555555u) | _pdep_u32(kept & pair, 0xAAAAAAAAu);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi16(keep, units));
    return static_cast<std::size_t>(std::popcount(keep));
}

/// Utf8ToUtf16 32 bytes a block: every character whose lead byte is among them is gathered
/// into a 32-bit lane, its length the distance to the next lead, which also proves its
/// continuation bytes. A block starts 32 bytes after the one before, whatever they held, so
/// that no block waits on another: the continuation bytes it starts with belong to the last
/// character before. A block with a character that is not well-formed goes to
/// EncodeCharacter from its first character on. Writes up to 128 bytes a block, never beyond
/// twice the bytes from its start to the text's end. Returns the bytes encoded, in `taken`
/// the bytes of text.
STRAVO_AVX512 std::size_t Utf8ToUtf16Avx512(std::string_view text, bool bigEndian, char* out,
                                            std::size_t& taken) {
    char* const start = out;
    const char* const in = text.data();
    const std::size_t n = text.size();
    const __m512i iota = _mm512_set_epi64(
        0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928, 0x2726252423222120,
        0x1F1E1D1C1B1A1918, 0x1716151413121110, 0x0F0E0D0C0B0A0908, 0x0706050403020100);
    // Whether the continuation bytes at `i` belong to the character before, which a block
    // has encoded; else `i` is where a character starts.
    bool owned = false;
    std::size_t i = 0;
    while (i + 100 <= n) {
        const __m512i data = _mm512_loadu_si512(in + i);
        const std::uint64_t beyondAscii = _mm512_movepi8_mask(data);
        if (beyondAscii == 0) {
            __m512i low = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(data));
            __m512i high = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(data, 1));
            if (bigEndian) {
                low = _mm512_shuffle_epi8(low, ByteSwap16());
                high = _mm512_shuffle_epi8(high, ByteSwap16());
            }
            _mm512_storeu_si512(out, low);
            _mm512_storeu_si512(out + 64, high);
            i += 64;
            out += 128;
            owned = false;
            continue;
        }
        // Continuation bytes are 0x80 to 0xBF: below -64 as signed bytes.
        const std::uint64_t leads = ~_mm512_cmplt_epi8_mask(data, _mm512_set1_epi8(-64));
        const std::uint64_t firstLeads = leads & 0xFFFFFFFFu;
        const auto count = static_cast<unsigned>(std::popcount(firstLeads));
        // Stray continuation bytes first, or no lead after the last character.
        const bool plain = (owned || (leads & 1) != 0) && leads != firstLeads;
        if (plain) {
            const __m512i at = _mm512_maskz_compress_epi8(firstLeads, iota);
            const __m512i next = _mm512_maskz_compress_epi8(leads & (leads - 1), iota);
            __mmask16 wrongLow = 0;
            __mmask16 pairLow = 0;
            const __m512i low = EncodeSixteen(
                data, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(at)),
                _mm512_cvtepu8_epi32(_mm512_castsi512_si128(next)), bigEndian, wrongLow, pairLow);
            const std::uint32_t keptLow = count >= 16 ? 0xFFFFu : (1u << count) - 1;
            if (count <= 16) {
                if ((wrongLow & keptLow) == 0) {
                    out += 2 * PutUnits(low, keptLow, pairLow, out);
                    i += 32;
                    owned = true;
                    continue;
                }
            } else {
                __mmask16 wrongHigh = 0;
                __mmask16 pairHigh = 0;
                const __m512i high =
                    EncodeSixteen(data, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(at, 1)),
                                  _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(next, 1)),
                                  bigEndian, wrongHigh, pairHigh);
                const std::uint32_t keptHigh = (1u << (count - 16)) - 1;
                if ((wrongLow & keptLow) == 0 && (wrongHigh & keptHigh) == 0) {
                    out += 2 * PutUnits(low, keptLow, pairLow, out);
                    out += 2 * PutUnits(high, keptHigh, pairHigh, out);
                    i += 32;
                    owned = true;
                    continue;
                }
            }
        }
        // One character at a time, from the first of the block to the first beyond it.
        if (owned) i += static_cast<std::size_t>(std::countr_zero(leads));
        for (const std::size_t end = i + 1; i < end;) EncodeCharacter(text, i, bigEndian, out);
        owned = false;
    }
    if (owned) {
        while (i < n && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80) ++i;
    }
    taken = i;
    return static_cast<std::size_t>(out - start);
}
/// 32 units at `in`, in the processor's byte order.
STRAVO_AVX512 inline __m512i LoadUnits512(const char* in, bool bigEndian) {
    const __m512i v = _mm512_loadu_si512(in);
    return bigEndian ? _mm512_shuffle_epi8(v, ByteSwap16()) : v;
}

/// Every 16-bit lane `value`.
STRAVO_AVX512 inline __m512i Set16(int value) {
    return _mm512_set1_epi16(static_cast<short>(value));
}

/// Which units' top six bits are those of `surrogate`.
STRAVO_AVX512 inline __mmask32 Surrogates512(__m512i units, int surrogate) {
    return _mm512_cmpeq_epi16_mask(_mm512_and_si512(units, Set16(0xFC00)), Set16(surrogate));
}

/// The bytes to keep of sixteen 32-bit lanes: every lane's first, its second where it is
/// `wide`, its third where it is `wider` (a bit a lane each).
STRAVO_AVX512 inline std::uint64_t KeptBytes(std::uint32_t wide, std::uint32_t wider) {
    return 0x1111111111111111 | _pdep_u64(wide, 0x2222222222222222) |
           _pdep_u64(wider, 0x4444444444444444);
}

/// Writes the bytes of `lanes` that `keep` has a bit for, in order, at `out` (and nothing
/// beyond them); returns how many.
STRAVO_AVX512 inline unsigned PutKept(__m512i lanes, std::uint64_t keep, char* out) {
    const auto count = static_cast<unsigned>(std::popcount(keep));
    _mm512_mask_storeu_epi8(out, _bzhi_u64(~std::uint64_t{0}, count),
                            _mm512_maskz_compress_epi8(keep, lanes));
    return count;
}

/// Utf16ToUtf8 32 units at a time, as Utf16ToUtf8Avx2 does sixteen: each unit's one to
/// three bytes (a pair's four split two and two) in a 32-bit lane, the lanes packed by
/// keeping the bytes they have. Writes nothing beyond the bytes it keeps. Leaves the last 32
/// units to the caller; returns the units decoded.
STRAVO_AVX512 std::size_t Utf16ToUtf8Avx512(const char* in, std::size_t units, bool bigEndian,
                                            char*& written, std::size_t& replaced) {
    char* out = written;
    // The unit before each (the one before the block for the first), and where the units of
    // a block go in the 32-bit lanes of its two halves: its first two bytes, then the third.
    __m512i indexBefore;
    __m512i indexLow;
    __m512i indexHigh;
    {
        std::array<std::int16_t, 32> before{};
        std::array<std::int16_t, 32> low{};
        std::array<std::int16_t, 32> high{};
        for (int k = 0; k < 32; ++k) {
            before[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(31 + k);
            low[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k / 2 + (k % 2) * 32);
            high[static_cast<std::size_t>(k)] =
                static_cast<std::int16_t>(16 + k / 2 + (k % 2) * 32);
        }
        indexBefore = _mm512_loadu_si512(before.data());
        indexLow = _mm512_loadu_si512(low.data());
        indexHigh = _mm512_loadu_si512(high.data());
    }
    __m512i before = _mm512_setzero_si512();
    std::size_t u = 0;
    while (u + 33 <= units) {
        const __m512i chunk = LoadUnits512(in + 2 * u, bigEndian);
        const __m512i next = LoadUnits512(in + 2 * u + 2, bigEndian);
        const __m512i previous = _mm512_permutex2var_epi16(before, indexBefore, chunk);
        before = chunk;
        const __mmask32 high = Surrogates512(chunk, 0xD800);
        const __mmask32 low = Surrogates512(chunk, 0xDC00);
        const __mmask32 pairedHigh = high & Surrogates512(next, 0xDC00);
        const __mmask32 pairedLow = low & Surrogates512(previous, 0xD800);
        const __mmask32 paired = pairedHigh | pairedLow;
        const __mmask32 lone = (high | low) & ~paired;
        replaced += static_cast<std::size_t>(std::popcount(static_cast<std::uint32_t>(lone)));
        const __m512i value = _mm512_mask_mov_epi16(chunk, lone, Set16(0xFFFD));
        const __m512i low6 = Set16(0x3F);
        const __m512i two =
            _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi16(value, 6),
                                            _mm512_slli_epi16(_mm512_and_si512(value, low6), 8)),
                            Set16(0x80C0));
        const __m512i three = _mm512_or_si512(
            _mm512_or_si512(
                _mm512_srli_epi16(value, 12),
                _mm512_slli_epi16(_mm512_and_si512(_mm512_srli_epi16(value, 6), low6), 8)),
            Set16(0x80E0));
        const __m512i third = _mm512_or_si512(_mm512_and_si512(value, low6), Set16(0x80));
        // A pair's code point above 0xFFFF is 0x10000 + (high - 0xD800) << 10 + (low - 0xDC00).
        const __m512i top = _mm512_add_epi16(_mm512_and_si512(value, Set16(0x3FF)), Set16(0x40));
        const __m512i highPart = _mm512_or_si512(
            _mm512_or_si512(
                _mm512_srli_epi16(top, 8),
                _mm512_slli_epi16(_mm512_and_si512(_mm512_srli_epi16(top, 2), low6), 8)),
            Set16(0x80F0));
        const __m512i lowPart = _mm512_or_si512(
            _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(previous, Set16(3)), 4),
                            _mm512_and_si512(_mm512_srli_epi16(value, 6), Set16(0xF))),
            _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(value, low6), 8), Set16(0x8080)));
        const __mmask32 wide = ~_mm512_cmpeq_epi16_mask(_mm512_and_si512(chunk, Set16(0xFF80)),
                                                        _mm512_setzero_si512());
        const __mmask32 wider =
            ~(paired | _mm512_cmpeq_epi16_mask(_mm512_and_si512(value, Set16(0xF800)),
                                               _mm512_setzero_si512()));
        __m512i first = _mm512_mask_mov_epi16(value, wide, two);
        first = _mm512_mask_mov_epi16(first, wider, three);
        first = _mm512_mask_mov_epi16(first, pairedHigh, highPart);
        first = _mm512_mask_mov_epi16(first, pairedLow, lowPart);
        out += PutKept(_mm512_permutex2var_epi16(first, indexLow, third),
                       KeptBytes(wide & 0xFFFFu, wider & 0xFFFFu), out);
        out += PutKept(_mm512_permutex2var_epi16(first, indexHigh, third),
                       KeptBytes(wide >> 16, wider >> 16), out);
        u += 32;
    }
    // A pair the last block cut: its high surrogate's bytes are out, the low one's follow.
    if (u > 0 && u < units && (UnitAt(in + 2 * u - 2, bigEndian) & 0xFC00) == 0xD800 &&
        (UnitAt(in + 2 * u, bigEndian) & 0xFC00) == 0xDC00) {
        const char16_t high = UnitAt(in + 2 * u - 2, bigEndian);
        const char16_t low = UnitAt(in + 2 * u, bigEndian);
        *out++ = static_cast<char>(0x80 | (high & 3) << 4 | (low >> 6 & 0xF));
        *out++ = static_cast<char>(0x80 | (low & 0x3F));
        ++u;
    }
    written = out;
    return u;
}

#undef STRAVO_AVX512
#endif

}  // namespace

std::size_t Utf16ToUtf8(std::string_view bytes, bool bigEndian, char* out, std::size_t& replaced) {
    const char* in = bytes.data();
    const std::size_t units = bytes.size() / 2;
    char* const start = out;
    std::size_t u = 0;
#ifdef __SSE2__
    if (kHasAvx512) {
        u = Utf16ToUtf8Avx512(in, units, bigEndian, out, replaced);
        u += Utf16ToUtf8Avx2(in + 2 * u, units - u, bigEndian, out, replaced);
    } else if (kHasAvx2) {
        u = Utf16ToUtf8Avx2(in, units, bigEndian, out, replaced);
    } else if (kHasSse41) {
        u = Utf16ToUtf8Sse41(in, units, bigEndian, out, replaced);
    }
#endif
    while (u < units) DecodeUnit(in, units, bigEndian, u, out, replaced);
    if (bytes.size() % 2 != 0) {
        out += PutUtf8(kReplacement, out);
        ++replaced;
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t Utf16ToUtf8Length(std::string_view bytes, bool bigEndian) {
    const char* in = bytes.data();
    const std::size_t units = bytes.size() / 2;
    std::size_t length = 0;
    std::size_t u = 0;
#ifdef __SSE2__
    if (kHasAvx2) length = Utf16ToUtf8LengthAvx2(in, units, bigEndian, u);
#endif
    for (; u < units; ++u) {
        const char16_t unit = UnitAt(in + 2 * u, bigEndian);
        length += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        // A pair's two units make four bytes, not six.
        if ((unit & 0xFC00) == 0xD800 && u + 1 < units &&
            (UnitAt(in + 2 * u + 2, bigEndian) & 0xFC00) == 0xDC00) {
            length -= 2;
        }
    }
    return bytes.size() % 2 != 0 ? length + 3 : length;
}

std::size_t Utf8ToUtf16(std::string_view text, bool bigEndian, char* out) {
#ifdef __SSE2__
    if (kHasAvx512) {
        std::size_t taken = 0;
        const std::size_t written = Utf8ToUtf16Avx512(text, bigEndian, out, taken);
        return written + Utf8ToUtf16Sse41(text.substr(taken), bigEndian, out + written);
    }
    if (kHasSse41) return Utf8ToUtf16Sse41(text, bigEndian, out);
#endif
    char* const start = out;
    for (std::size_t i = 0; i < text.size();) EncodeCharacter(text, i, bigEndian, out);
    return static_cast<std::size_t>(out - start);
}

}  // namespace stravo
