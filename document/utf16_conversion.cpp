// UTF-16 files to and from the rows' UTF-8, a block of characters at a time where the
// processor allows: a file of millions of lines is converted on every load and save.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "document/file_encoding.h"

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
const bool kHasSse41 = [] {
    __builtin_cpu_init();  // this runs before main
    return __builtin_cpu_supports("sse4.1");
}();
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}();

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

/// How to gather up to eight whole characters of 1 to 3 bytes from the first twelve bytes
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
            if (last - first >= 3) break;  // four bytes or more: left to the caller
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

/// Four gathered characters as their code points, with all 1s in a lane whose bytes are no
/// well-formed character. With the last byte lowest, every length decodes alike: the last
/// byte's low seven bits (a continuation byte's seventh is 0), the middle one's six (a
/// two-byte lead's sixth is 0) and the third's four.
__attribute__((target("sse4.1"))) inline __m128i DecodeFour(__m128i block,
                                                            const std::uint8_t* shuffle,
                                                            __m128i& wrong) {
    const __m128i lanes =
        _mm_shuffle_epi8(block, _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle)));
    const __m128i last = _mm_and_si128(lanes, _mm_set1_epi32(0x7F));
    const __m128i middle = _mm_srli_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0x3F00)), 2);
    const __m128i third = _mm_srli_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0x0F0000)), 4);
    const __m128i value = _mm_or_si128(_mm_or_si128(last, middle), third);
    // Only the lead can be wrong (the gathering put every continuation byte after one): it
    // must say the length it has, and the character must be no overlong form or surrogate.
    const __m128i zero = _mm_setzero_si128();
    const __m128i hasSecond = _mm_xor_si128(
        _mm_cmpeq_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0xFF00)), zero), _mm_set1_epi32(-1));
    const __m128i hasThird = _mm_xor_si128(
        _mm_cmpeq_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0xFF0000)), zero), _mm_set1_epi32(-1));
    const __m128i leadMask =
        _mm_blendv_epi8(_mm_blendv_epi8(_mm_set1_epi32(0x80), _mm_set1_epi32(0xE000), hasSecond),
                        _mm_set1_epi32(0xF00000), hasThird);
    const __m128i leadBits =
        _mm_blendv_epi8(_mm_blendv_epi8(zero, _mm_set1_epi32(0xC000), hasSecond),
                        _mm_set1_epi32(0xE00000), hasThird);
    const __m128i least = _mm_blendv_epi8(_mm_blendv_epi8(zero, _mm_set1_epi32(0x80), hasSecond),
                                          _mm_set1_epi32(0x800), hasThird);
    const __m128i surrogate =
        _mm_cmpeq_epi32(_mm_and_si128(value, _mm_set1_epi32(0xF800)), _mm_set1_epi32(0xD800));
    wrong = _mm_or_si128(
        wrong, _mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(lanes, leadMask), leadBits),
                                          _mm_set1_epi32(-1)),
                            _mm_or_si128(_mm_cmpgt_epi32(least, value), surrogate)));
    return value;
}

/// Encodes the whole characters among the first twelve bytes at `in` as UTF-16 (up to
/// eight; sixteen bytes are read), writing eight units (16 bytes) at `out`; returns the
/// bytes taken, and in `units` the units kept. Takes nothing when the first character has
/// four bytes or any is not well-formed: those are for EncodeCharacter.
__attribute__((target("sse4.1"))) inline std::size_t EncodeBlock(const char* in, char* out,
                                                                 bool bigEndian,
                                                                 std::size_t& units) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // Continuation bytes are 0x80 to 0xBF: below -64 as signed bytes.
    const auto starts =
        static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmplt_epi8(block, _mm_set1_epi8(-64))));
    const TGatherEight& gather = kGatherTable[starts >> 1 & 0xFFF];
    __m128i wrong = _mm_setzero_si128();
    __m128i packed = _mm_packus_epi32(DecodeFour(block, gather.shuffle.data(), wrong),
                                      DecodeFour(block, gather.shuffle.data() + 16, wrong));
    if (_mm_testz_si128(wrong, wrong) == 0) return 0;
    if (bigEndian) {
        packed = _mm_shuffle_epi8(
            packed, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
    units = gather.characters;
    return gather.bytes;
}

/// Utf8ToUtf16 up to eight characters at a time. A block takes ten bytes or more (with room
/// for 20 bytes out) and writes 16.
__attribute__((target("sse4.1"))) std::size_t Utf8ToUtf16Sse41(std::string_view text,
                                                               bool bigEndian, char* out) {
    char* const start = out;
    std::size_t i = 0;
    while (i + 16 <= text.size()) {
        // Most text is mostly ASCII: sixteen such bytes only widen, at a third of the cost.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        if (_mm_movemask_epi8(block) == 0) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i low =
                bigEndian ? _mm_unpacklo_epi8(zero, block) : _mm_unpacklo_epi8(block, zero);
            const __m128i high =
                bigEndian ? _mm_unpackhi_epi8(zero, block) : _mm_unpackhi_epi8(block, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
            i += 16;
            out += 32;
            continue;
        }
        std::size_t units = 0;
        const std::size_t taken = EncodeBlock(text.data() + i, out, bigEndian, units);
        if (taken == 0) {
            EncodeCharacter(text, i, bigEndian, out);
            continue;
        }
        i += taken;
        out += 2 * units;
    }
    while (i < text.size()) EncodeCharacter(text, i, bigEndian, out);
    return static_cast<std::size_t>(out - start);
}
#endif

}  // namespace

std::size_t Utf16ToUtf8(std::string_view bytes, bool bigEndian, char* out, std::size_t& replaced) {
    const char* in = bytes.data();
    const std::size_t units = bytes.size() / 2;
    char* const start = out;
    std::size_t u = 0;
#ifdef __SSE2__
    if (kHasAvx2) {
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
    if (kHasSse41) return Utf8ToUtf16Sse41(text, bigEndian, out);
#endif
    char* const start = out;
    for (std::size_t i = 0; i < text.size();) EncodeCharacter(text, i, bigEndian, out);
    return static_cast<std::size_t>(out - start);
}

}  // namespace stravo
