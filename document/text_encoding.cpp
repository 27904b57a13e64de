#include "document/text_encoding.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "document/vector_path.h"

namespace stravo {
namespace {

// 0x80..0x9F; everything else maps to the code point of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 32);
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) table[b] = static_cast<unsigned char>(b - 32);  // 0xF7 is the division sign
    }
    table[0x9A] = 0x8A;  // š Š
    table[0x9C] = 0x8C;  // œ Œ
    table[0x9E] = 0x8E;  // ž Ž
    table[0xFF] = 0x9F;  // ÿ Ÿ
    return table;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();
constexpr char16_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string DecodeWindows1252(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[i] = ShownWindows1252Byte(static_cast<unsigned char>(text[i]));
    }
    return out;
}

std::string EncodeWindows1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i;  // one character outside the code page
            out.push_back('?');
            continue;
        }
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char byte = '?';
        for (std::size_t k = 0; k < kHighControls.size(); ++k) {
            if (kHighControls[k] == c) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        out.push_back(byte);
    }
    return out;
}

std::u16string DecodeUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8CharLength(text.data() + i, text.size() - i);
        const char32_t c = Utf8CharAt(text.data() + i, length);
        i += length;
        if (c >= kInvalidByteBase) {
            out.push_back(kReplacementCharacter);
        } else if (c == 0) {
            out.push_back(kNullPicture);
        } else if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[++i] - 0xDC00), out);
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(kReplacementCharacter, out);  // a lone half of a pair is no character
        } else {
            AppendUtf8(c, out);
        }
    }
    return out;
}

}  // namespace

std::string_view EncodingName(TTextEncoding encoding) {
    return encoding == TTextEncoding::Utf8 ? "UTF-8" : "Western (Windows-1252)";
}

std::u16string DecodeText(std::string_view text, TTextEncoding encoding) {
    return encoding == TTextEncoding::Utf8 ? DecodeUtf8(text) : DecodeWindows1252(text);
}

std::string EncodeText(std::u16string_view text, TTextEncoding encoding) {
    return encoding == TTextEncoding::Utf8 ? EncodeUtf8(text) : EncodeWindows1252(text);
}

char16_t DecodeWindows1252Byte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

const std::array<unsigned char, 256>& Windows1252UpperTable() { return kUpper; }

char32_t Windows1252LetterOfCapital(char32_t c) {
    switch (c) {
        case 0x039C:  // Μ, and μ, which some case tables give µ as its other case
        case 0x03BC:
            return 0x00B5;
        case 0x1E9E:  // ẞ, from ß
            return 0x00DF;
        case 0x0191:  // Ƒ, from ƒ
            return 0x0192;
        default:
            return c;
    }
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c >= kInvalidByteBase) {
        out.push_back(static_cast<char>(c - kInvalidByteBase));
        return;
    }
    std::array<char, 4> bytes{};
    out.append(bytes.data(), PutUtf8(c, bytes.data()));
}

namespace {

bool IsWellFormedUtf8Scalar(std::string_view text) {
    const char* const p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
#ifdef __SSE2__
        if (i + 16 <= n) {
            // Sixteen bytes at a time up to the next non-ASCII byte.
            const auto mask = static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
            if (mask == 0) {
                i += 16;
                continue;
            }
            i += static_cast<std::size_t>(std::countr_zero(mask));
        }
#endif
        if (static_cast<unsigned char>(p[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8CharLength(p + i, n - i);
        if (length == 1) return false;
        i += length;
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The well-formed check 32 bytes at a time (after Keiser and Lemire, "Validating UTF-8 in
// less than one instruction per byte"): three table look-ups by the high and low halves of
// each byte and of the byte before it flag every wrong pair of bytes, and a comparison flags
// the third and fourth bytes a lead byte announces that are missing.
namespace lookup {
constexpr std::uint8_t kTooShort = 1 << 0;  // a lead byte not followed by a continuation
constexpr std::uint8_t kTooLong = 1 << 1;   // a continuation after an ASCII byte
constexpr std::uint8_t kOverlong3 = 1 << 2;
constexpr std::uint8_t kTooLarge = 1 << 3;
constexpr std::uint8_t kSurrogate = 1 << 4;
constexpr std::uint8_t kOverlong2 = 1 << 5;
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;
constexpr std::uint8_t kTwoConts = 1 << 7;  // two continuations: right only as 3rd or 4th byte
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;
}  // namespace lookup

__attribute__((target("avx2"))) inline __m256i Table(const std::array<std::uint8_t, 16>& t) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
    return _mm256_broadcastsi128_si256(half);
}

/// The 32 bytes of `input` each shifted by `n` places, the first ones from `previous`.
template <int n>
__attribute__((target("avx2"))) inline __m256i Before(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

struct TLookupState {
    __m256i error;
    __m256i previous;
    __m256i previousIncomplete;
};

/// Flags in `state.error` what is wrong in the 32 bytes of `input`, given the bytes before.
/// Right for any block; the caller skips stretches of ASCII, which need no look-ups.
__attribute__((target("avx2"), always_inline)) inline void CheckBlock(
    __m256i input, __m256i byte1High, __m256i byte1Low, __m256i byte2High, __m256i incompleteBelow,
    TLookupState& state) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i prev1 = Before<1>(input, state.previous);
    const __m256i high1 = _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble);
    const __m256i low1 = _mm256_and_si256(prev1, nibble);
    const __m256i high2 = _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble);
    const __m256i special = _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(byte1High, high1),
                                                              _mm256_shuffle_epi8(byte1Low, low1)),
                                             _mm256_shuffle_epi8(byte2High, high2));
    const __m256i third = _mm256_subs_epu8(Before<2>(input, state.previous),
                                           _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(Before<3>(input, state.previous),
                                            _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i must23 =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    state.error = _mm256_or_si256(state.error, _mm256_xor_si256(must23, special));
    state.previousIncomplete = _mm256_subs_epu8(input, incompleteBelow);
    state.previous = input;
}

__attribute__((target("avx2"))) bool IsWellFormedUtf8UpToZeroAvx2(std::string_view text,
                                                                  std::size_t& end) {
    using namespace lookup;
    static constexpr std::array<std::uint8_t, 16> kByte1High = {
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTwoConts,
        kTwoConts,
        kTwoConts,
        kTwoConts,
        kTooShort | kOverlong2,
        kTooShort,
        kTooShort | kOverlong3 | kSurrogate,
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
    static constexpr std::array<std::uint8_t, 16> kByte1Low = {
        kCarry | kOverlong3 | kOverlong2 | kOverlong4,
        kCarry | kOverlong2,
        kCarry,
        kCarry,
        kCarry | kTooLarge,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000};
    static constexpr std::array<std::uint8_t, 16> kByte2High = {
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort};
    const __m256i byte1High = Table(kByte1High);
    const __m256i byte1Low = Table(kByte1Low);
    const __m256i byte2High = Table(kByte2High);
    // Saturating subtraction leaves a byte above 0 only where a character begun in the last
    // three places needs more bytes than the block has.
    const __m256i incompleteBelow =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                         static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    TLookupState state{};
    const char* p = text.data();
    std::size_t n = text.size();
    // 128 bytes at a time, named rather than in an array so that they stay in registers. A
    // test per 128 bytes, not per 32, keeps mixed text from mispredicting a branch at every
    // block, and still lets stretches of ASCII skip the look-ups.
    for (; n >= 128; p += 128, n -= 128) {
        const __m256i in0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i in1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i in2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
        const __m256i in3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 96));
        const __m256i lowest =
            _mm256_min_epu8(_mm256_min_epu8(in0, in1), _mm256_min_epu8(in2, in3));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(lowest, _mm256_setzero_si256())) != 0) {
            break;  // a byte 0 ends the text within these 128 bytes
        }
        const __m256i any = _mm256_or_si256(_mm256_or_si256(in0, in1), _mm256_or_si256(in2, in3));
        if (_mm256_movemask_epi8(any) == 0) {
            state.error = _mm256_or_si256(state.error, state.previousIncomplete);
            state.previousIncomplete = _mm256_setzero_si256();
            state.previous = in3;
        } else {
            CheckBlock(in0, byte1High, byte1Low, byte2High, incompleteBelow, state);
            CheckBlock(in1, byte1High, byte1Low, byte2High, incompleteBelow, state);
            CheckBlock(in2, byte1High, byte1Low, byte2High, incompleteBelow, state);
            CheckBlock(in3, byte1High, byte1Low, byte2High, incompleteBelow, state);
        }
        // Stop early, now and then, on a text that is already known to be wrong.
        if ((n & 0xFFF) < 128 && !_mm256_testz_si256(state.error, state.error)) return false;
    }
    // Fewer than 128 bytes are left, or a byte 0 is among the next 128.
    if (const void* zero = std::memchr(p, 0, std::min<std::size_t>(n, 128))) {
        n = static_cast<std::size_t>(static_cast<const char*>(zero) - p);
    }
    const std::size_t size = static_cast<std::size_t>(p - text.data()) + n;
    for (; n >= 32; p += 32, n -= 32) {
        CheckBlock(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), byte1High, byte1Low,
                   byte2High, incompleteBelow, state);
    }
    if (n > 0) {
        // The rest, padded with ASCII bytes.
        alignas(32) char last[32] = {};
        std::memcpy(last, p, n);
        CheckBlock(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)), byte1High, byte1Low,
                   byte2High, incompleteBelow, state);
    }
    const __m256i error = _mm256_or_si256(state.error, state.previousIncomplete);
    if (_mm256_testz_si256(error, error) == 0) return false;
    end = size;
    return true;
}
#endif

using TCheckFunction = bool (*)(std::string_view, std::size_t&);

TCheckFunction BestCheck() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (VectorPathAllowed(TVectorPath::Avx2)) return IsWellFormedUtf8UpToZeroAvx2;
#endif
    return IsWellFormedUtf8UpToZeroPortably;
}

}  // namespace

bool IsWellFormedUtf8UpToZeroPortably(std::string_view text, std::size_t& end) {
    const void* zero = std::memchr(text.data(), 0, text.size());
    const std::size_t size =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())
                        : text.size();
    if (!IsWellFormedUtf8Scalar(text.substr(0, size))) return false;
    end = size;
    return true;
}

bool IsWellFormedUtf8UpToZero(std::string_view text, std::size_t& end) {
    static const TCheckFunction best = BestCheck();
    return best(text, end);
}

bool IsWellFormedUtf8(std::string_view text) {
    // A byte 0 is a character of its own, so the text is well-formed when each stretch
    // between its 0 bytes is.
    for (std::size_t end = 0;; text.remove_prefix(end + 1)) {
        if (!IsWellFormedUtf8UpToZero(text, end)) return false;
        if (end == text.size()) return true;
    }
}

char32_t SimpleUpperBeyondAscii(char32_t c) {
    if (c >= kInvalidByteBase) return c;
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

char32_t SimpleFoldBeyondAscii(char32_t c) {
    if (c >= kInvalidByteBase) return c;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

bool IsWhiteSpaceChar(char32_t c) {
    return c < kInvalidByteBase && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

namespace {

/// Every character that its simple upper case changes, by that upper case: built once, from
/// ICU's set of the characters that upper-casing changes (a simple mapping is never made
/// where the full one leaves the character as it is).
const std::vector<std::pair<char32_t, char32_t>>& LowerByUpper() {
    static const std::vector<std::pair<char32_t, char32_t>> table = [] {
        std::vector<std::pair<char32_t, char32_t>> pairs;
        UErrorCode error = U_ZERO_ERROR;
        USet* changing = uset_openEmpty();
        uset_applyIntPropertyValue(changing, UCHAR_CHANGES_WHEN_UPPERCASED, 1, &error);
        const std::int32_t ranges = U_SUCCESS(error) ? uset_getRangeCount(changing) : 0;
        for (std::int32_t r = 0; r < ranges; ++r) {
            UChar32 first = 0;
            UChar32 last = 0;
            uset_getItem(changing, r, &first, &last, nullptr, 0, &error);
            for (UChar32 c = first; c <= last; ++c) {
                const char32_t upper = SimpleUpper(static_cast<char32_t>(c));
                if (upper != static_cast<char32_t>(c)) {
                    pairs.emplace_back(upper, static_cast<char32_t>(c));
                }
            }
        }
        uset_close(changing);
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }();
    return table;
}

}  // namespace

std::vector<char32_t> CharsWithUpper(char32_t upper) {
    std::vector<char32_t> chars;
    if (SimpleUpper(upper) == upper) chars.push_back(upper);
    const auto& table = LowerByUpper();
    auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, char32_t>(upper, 0));
    for (; it != table.end() && it->first == upper; ++it) chars.push_back(it->second);
    return chars;
}

bool MatchesAsciiOnly(std::string_view text) {
    static const std::array<bool, 128> hasForeignTwin = [] {
        std::array<bool, 128> twins{};
        for (char32_t b = 0; b < 128; ++b) {
            for (const char32_t c : CharsWithUpper(SimpleUpper(b))) {
                twins[b] = twins[b] || c >= 0x80;
            }
        }
        return twins;
    }();
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || hasForeignTwin[b]) return false;
    }
    return true;
}

std::size_t DecodedLength(std::string_view text, TTextEncoding encoding) {
    if (encoding != TTextEncoding::Utf8) return text.size();
    // Two units for a code point beyond U+FFFF, one for any other or a stray byte.
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8CharLength(text.data() + at, text.size() - at);
        units += length == 4 ? 2 : 1;
        at += length;
    }
    return units;
}

std::size_t Utf8CodePointStart(std::string_view text, std::size_t at) {
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const std::size_t start = at - back;
        if (Utf8CharLength(text.data() + start, text.size() - start) > back) return start;
    }
    return at;
}

std::size_t Utf8SkipCodePointsBack(std::string_view text, std::size_t at, std::size_t count) {
    // A lead byte never continues another sequence, so the longest sequence that ends where
    // the walk stands is the one a walk from the start finds there too.
    for (; count > 0 && at > 0; --count) {
        std::size_t length = 1;
        for (std::size_t back = 4; back >= 2; --back) {
            if (back <= at &&
                Utf8CharLength(text.data() + at - back, text.size() - at + back) == back) {
                length = back;
                break;
            }
        }
        at -= length;
    }
    return at;
}

std::uint64_t Utf8CodePointCount(std::string_view text) {
    if (IsWellFormedUtf8(text)) {
        // Every byte but a continuation byte starts a code point.
        std::uint64_t count = 0;
        for (const char byte : text) count += !IsUtf8Continuation(static_cast<unsigned char>(byte));
        return count;
    }
    std::uint64_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) at = Utf8NextCodePoint(text, at);
    return count;
}

std::size_t Utf8OpenTailStart(std::string_view text) {
    const std::size_t end = text.size();
    for (std::size_t k = 1; k <= 4 && k <= end; ++k) {
        const auto b = static_cast<unsigned char>(text[end - k]);
        if (b < 0x80) return end - k + 1;
        if (b >= 0xC0) return end - k;
    }
    return end;
}

}  // namespace stravo
