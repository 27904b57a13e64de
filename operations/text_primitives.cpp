#include "operations/text_primitives.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "document/text_encoding.h"
#include "operations/utf8_replacers.h"

namespace stravo {
namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// Preparing the one-pass form of a set replacement is given this much memory; sets whose
// expansions grow beyond it keep to the sequential form.
constexpr std::uint64_t kExpansionBudget = std::uint64_t{4} << 20;
// Sizes are counted up to here and no further, so that their sums never wrap.
constexpr std::uint64_t kSizeCeiling = std::uint64_t{1} << 62;
constexpr std::int32_t kNone = -1;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void TooLarge() {
    throw TTextTooLarge("the result would be larger than " + std::to_string(kMaxTextBytes) +
                        " bytes");
}

[[noreturn]] void NotANumber(std::string_view text) {
    throw TConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

namespace {

/// The byte offset `chars` characters after byte `from` of UTF-8 `s`, at most its size;
/// eight ASCII bytes at a time where it can.
std::size_t Utf8Skip(std::string_view s, std::size_t from, std::uint64_t chars) {
    std::size_t i = from;
    const std::size_t n = s.size();
    if (std::endian::native == std::endian::little && chars < 8 && i + 8 <= n) {
        // A few characters, most often ASCII bytes: one look at the next eight.
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        const std::uint64_t first = (std::uint64_t{1} << (8 * chars)) - 1;
        if ((word & first & 0x8080808080808080ull) == 0) return i + chars;
    }
    while (chars > 0 && i < n) {
        if (chars >= 8 && i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                chars -= 8;
                continue;
            }
        }
        i += Utf8CharLength(s.data() + i, n - i);
        --chars;
    }
    return i;
}

std::string_view SubTextUtf8(std::string_view s, std::int64_t from, std::int64_t count) {
    if (s.empty() || count < 0) return {};
    if (from < 1) from = 1;
    const std::size_t begin = Utf8Skip(s, 0, static_cast<std::uint64_t>(from - 1));
    if (begin >= s.size()) return {};
    // No more characters than bytes are left: a count of them reaches the end unwalked.
    const std::size_t end = static_cast<std::uint64_t>(count) >= s.size() - begin
                                ? s.size()
                                : Utf8Skip(s, begin, static_cast<std::uint64_t>(count));
    return s.substr(begin, end - begin);
}

std::int64_t FindTextUtf8(std::string_view pattern, std::string_view s) {
    // The first byte match that starts and ends at the boundaries of the text's characters;
    // one walk over the characters counts them on the way.
    std::size_t walked = 0;
    std::int64_t chars = 0;
    for (std::size_t at = s.find(pattern); at != std::string_view::npos;
         at = s.find(pattern, at + 1)) {
        while (walked < at) {
            walked = Utf8Skip(s, walked, 1);
            ++chars;
        }
        if (walked != at) continue;
        std::size_t end = at;
        while (end < at + pattern.size()) end = Utf8Skip(s, end, 1);
        if (end == at + pattern.size()) return chars + 1;
    }
    return 0;
}

}  // namespace

std::int64_t TextLength(std::string_view s, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Windows1252) return static_cast<std::int64_t>(s.size());
    std::int64_t chars = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
    }
    chars = static_cast<std::int64_t>(i);
    while (i < s.size()) {
        i += Utf8CharLength(s.data() + i, s.size() - i);
        ++chars;
    }
    return chars;
}

std::array<std::size_t, 4> Utf8Offsets(std::string_view s,
                                       const std::array<std::int64_t, 4>& chars) {
    // Walk to the positions in ascending order, once: a move asks for four of them per row.
    std::array<std::size_t, 4> order = {0, 1, 2, 3};
    for (std::size_t k = 1; k < order.size(); ++k) {
        for (std::size_t j = k; j > 0 && chars[order[j]] < chars[order[j - 1]]; --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    std::array<std::size_t, 4> offsets{};
    std::size_t i = 0;
    std::int64_t walked = 0;
    for (const std::size_t k : order) {
        for (; walked < chars[k] && i < s.size(); ++walked) {
            i += Utf8CharLength(s.data() + i, s.size() - i);
        }
        offsets[k] = i;  // the end of s where it has fewer characters; 0 for none or less
    }
    return offsets;
}

bool IsAsciiUpTo(std::string_view s, std::int64_t chars) {
    const std::size_t n = chars <= 0 ? 0 : std::min(static_cast<std::size_t>(chars), s.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0) return false;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    }
    return true;
}

std::size_t CharOffset(std::string_view s, std::int64_t chars, TTextEncoding encoding) {
    if (chars <= 0) return 0;
    if (encoding == TTextEncoding::Windows1252) {
        return std::min(static_cast<std::size_t>(chars), s.size());
    }
    return Utf8Skip(s, 0, static_cast<std::uint64_t>(chars));
}

std::string_view SubText(std::string_view s, std::int64_t from, std::int64_t count,
                         TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) return SubTextUtf8(s, from, count);
    if (s.empty() || count < 0) return {};
    if (from < 1) from = 1;
    const auto length = static_cast<std::int64_t>(s.size());
    if (from > length) return {};
    const std::int64_t available = length - from + 1;
    return s.substr(static_cast<std::size_t>(from - 1),
                    static_cast<std::size_t>(std::min(count, available)));
}

std::int64_t FindText(std::string_view pattern, std::string_view s, TTextEncoding encoding) {
    if (pattern.empty() || s.empty()) return 0;
    if (encoding == TTextEncoding::Utf8) return FindTextUtf8(pattern, s);
    const std::size_t at = s.find(pattern);
    return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

TNoCaseReplacer::TNoCaseReplacer(std::string_view pattern, std::string_view replacement,
                                 TTextEncoding encoding)
    : upperPattern_(pattern), replacement_(replacement), upper_(&Windows1252UpperTable()) {
    // Where only ASCII characters can match, characters and bytes match alike.
    if (encoding == TTextEncoding::Utf8 && !MatchesAsciiOnly(pattern)) {
        utf8_ = std::make_shared<const TUtf8NoCaseReplacer>(pattern, replacement);
        return;
    }
    for (char& c : upperPattern_) c = static_cast<char>(Windows1252Upper(Byte(c)));
    if (upperPattern_.empty()) return;
    for (int b = 0; b < 256; ++b) {
        if (Windows1252Upper(static_cast<unsigned char>(b)) != Byte(upperPattern_[0])) continue;
        startsMatch_[b] = true;
        if (firstByteCount_ == 0) firstBytes_.fill(static_cast<char>(b));
        if (firstByteCount_ < kMaxFirstBytes) firstBytes_[firstByteCount_] = static_cast<char>(b);
        ++firstByteCount_;
    }
}

bool TNoCaseReplacer::MatchesAt(std::string_view s, std::size_t at) const {
    for (std::size_t k = 1; k < upperPattern_.size(); ++k) {
        if ((*upper_)[Byte(s[at + k])] != Byte(upperPattern_[k])) return false;
    }
    return true;
}

#ifdef __SSE2__
inline std::uint32_t TNoCaseReplacer::StartsAt(std::string_view s, std::size_t base) const {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + base));
    // Always all four: unused places repeat the first byte.
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(firstBytes_[0])),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8(firstBytes_[1]))),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(firstBytes_[2])),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8(firstBytes_[3]))));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
}
#endif

void TNoCaseReplacer::ApplyToBytes(std::string_view s, TextSink& out) const {
    const std::size_t m = upperPattern_.size();
    if (m == 0 || m > s.size()) {
        out.Append(s);
        return;
    }
    const std::size_t start = out.Size();
    const std::size_t lastStart = s.size() - m;
    std::size_t copied = 0;
    std::size_t next = 0;  // the first start not tried yet; never inside a match taken
    auto take = [&](std::size_t at) {
        out.Append(s.substr(copied, at - copied));
        out.Append(replacement_);
        if (out.Size() - start > kMaxTextBytes) TooLarge();
        copied = at + m;
        next = at + m;
    };
#ifdef __SSE2__
    if (firstByteCount_ <= kMaxFirstBytes && s.size() >= 16) {
        // Sixteen starts at a time, then the last sixteen bytes, which may overlap the block
        // before them: starts already tried there are left out.
        auto scan = [&](std::size_t base) __attribute__((always_inline)) {
            for (std::uint32_t starts = StartsAt(s, base); starts != 0; starts &= starts - 1) {
                const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(starts));
                if (at >= next && at <= lastStart && MatchesAt(s, at)) take(at);
            }
        };
        std::size_t base = 0;
        for (; base + 16 <= s.size() && base <= lastStart; base += 16) {
            scan(base);
            next = std::max(next, base + 16);
        }
        if (base <= lastStart) scan(s.size() - 16);
        next = std::max(next, lastStart + 1);
    }
#endif
    while (next <= lastStart) {
        if (startsMatch_[Byte(s[next])] && MatchesAt(s, next)) {
            take(next);
        } else {
            ++next;
        }
    }
    out.Append(s.substr(copied));
}

std::string ReplaceAllNoCase(std::string_view s, std::string_view pattern,
                             std::string_view replacement, TTextEncoding encoding) {
    const TNoCaseReplacer replacer(pattern, replacement, encoding);
    return WriteToString([&](TextSink& out) { replacer.Apply(s, out); });
}

TCharSetReplacer::TCharSetReplacer(std::string_view set, std::string_view replacement,
                                   TTextEncoding encoding)
    : set_(set), replacement_(replacement) {
    // Where only ASCII characters can match, characters and bytes are replaced alike: no
    // character beyond ASCII, of the line or of the replacement, matches the set.
    if (encoding == TTextEncoding::Utf8 && !MatchesAsciiOnly(set)) {
        utf8_ = std::make_shared<const TUtf8CharSetReplacer>(set, replacement);
        return;
    }
    expansionOf_.fill(kNone);
    // A byte of the line is replaced in the first pass whose set byte matches it; what the
    // later passes then do to the replacement text depends only on that pass's position i.
    // expansion[i] is that final text, built from the last pass back to the first.
    const std::size_t m = set_.size();
    std::array<std::int32_t, 256> nextPassOf{};  // per upper-case class: first pass after i
    nextPassOf.fill(kNone);
    std::vector<std::uint64_t>& size = expansionSize_;
    size.resize(m);
    std::uint64_t total = 0;
    for (std::size_t i = m; i-- > 0;) {
        std::uint64_t n = 0;
        for (char r : replacement_) {
            const std::int32_t k = nextPassOf[Windows1252Upper(Byte(r))];
            n += k == kNone ? 1 : size[static_cast<std::size_t>(k)];
            n = std::min(n, kSizeCeiling);
        }
        size[i] = n;
        total = std::min(total + n, kSizeCeiling);
        nextPassOf[Windows1252Upper(Byte(set_[i]))] = static_cast<std::int32_t>(i);
    }
    for (int b = 0; b < 256; ++b) {
        expansionOf_[b] = nextPassOf[Windows1252Upper(static_cast<unsigned char>(b))];
    }
    if (total > kExpansionBudget) {
        sequential_ = true;
        return;
    }
    expansions_.resize(m);
    nextPassOf.fill(kNone);
    for (std::size_t i = m; i-- > 0;) {
        std::string& e = expansions_[i];
        e.reserve(size[i]);
        for (char r : replacement_) {
            const std::int32_t k = nextPassOf[Windows1252Upper(Byte(r))];
            if (k == kNone) {
                e.push_back(r);
            } else {
                e += expansions_[static_cast<std::size_t>(k)];
            }
        }
        nextPassOf[Windows1252Upper(Byte(set_[i]))] = static_cast<std::int32_t>(i);
    }
    byteMap_ = std::all_of(expansions_.begin(), expansions_.end(),
                           [](const std::string& e) { return e.size() <= 1; });
    for (int b = 0; b < 256; ++b) {
        const std::int32_t k = expansionOf_[b];
        if (k == kNone) {
            mapped_[b] = static_cast<std::int16_t>(b);
        } else {
            const std::string& e = expansions_[static_cast<std::size_t>(k)];
            mapped_[b] = e.empty() ? std::int16_t{-1} : static_cast<std::int16_t>(Byte(e[0]));
        }
    }
}

void TCharSetReplacer::ApplyToBytes(std::string_view s, TextSink& out) const {
    if (!byteMap_) {
        std::uint64_t resultSize = 0;
        for (char c : s) {
            const std::int32_t k = expansionOf_[Byte(c)];
            resultSize += k == kNone ? 1 : expansionSize_[static_cast<std::size_t>(k)];
            if (resultSize > kMaxTextBytes) TooLarge();
        }
    }
    if (sequential_) {
        out.Append(ReplaceEachCharSequential(s, set_, replacement_));
        return;
    }
    if (byteMap_) {
        // Every byte becomes at most one byte: map in one sweep, without a branch per byte.
        char* p = out.Extend(s.size());
        char* const start = p;
        for (char c : s) {
            const std::int16_t m = mapped_[Byte(c)];
            *p = static_cast<char>(m);
            p += m >= 0;
        }
        out.Truncate(out.Size() - s.size() + static_cast<std::size_t>(p - start));
        return;
    }
    std::size_t copied = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::int32_t k = expansionOf_[Byte(s[i])];
        if (k == kNone) continue;
        out.Append(s.substr(copied, i - copied));
        out.Append(expansions_[static_cast<std::size_t>(k)]);
        copied = i + 1;
    }
    out.Append(s.substr(copied));
}

std::string ReplaceEachChar(std::string_view s, std::string_view set, std::string_view replacement,
                            TTextEncoding encoding) {
    const TCharSetReplacer replacer(set, replacement, encoding);
    return WriteToString([&](TextSink& out) { replacer.Apply(s, out); });
}

std::string ReplaceEachCharSequential(std::string_view s, std::string_view set,
                                      std::string_view replacement, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) {
        // Each pass over the characters the text had as the call started.
        std::vector<char32_t> text = Utf8Chars(s);
        const std::vector<char32_t> inserted = Utf8Chars(replacement);
        for (const char32_t setChar : Utf8Chars(set)) {
            std::vector<char32_t> next;
            for (const char32_t c : text) {
                if (SimpleUpper(c) == SimpleUpper(setChar)) {
                    next.insert(next.end(), inserted.begin(), inserted.end());
                } else {
                    next.push_back(c);
                }
            }
            text = std::move(next);
        }
        std::string result;
        for (const char32_t c : text) AppendUtf8(c, result);
        return result;
    }
    std::string result(s);
    for (char c : set) result = ReplaceAllNoCase(result, std::string_view(&c, 1), replacement);
    return result;
}

namespace {

/// Flips bit 0x20 of every byte from `first` to `last`, eight bytes at a time: the letters
/// a-z and A-Z differ only in that bit.
void AppendCaseFlipped(std::string_view s, char first, char last, TextSink& out) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t belowFirst = kOnes * static_cast<std::uint64_t>(0x80 - first);
    const std::uint64_t belowAfterLast = kOnes * static_cast<std::uint64_t>(0x80 - last - 1);
    // One word of eight bytes from `from` to `to`: the high bit of each byte marks a byte from
    // `first` to `last` (an ASCII byte), and bit 0x20 of those bytes is flipped.
    auto flipWord = [&](const char* from, char* to) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        const std::uint64_t low7 = word & ~kHigh;
        const std::uint64_t inRange =
            (low7 + belowFirst) & ~(low7 + belowAfterLast) & ~word & kHigh;
        word ^= inRange >> 2;
        std::memcpy(to, &word, 8);
    };
    char* const p = out.Extend(s.size());
    const char* const from = s.data();
    const std::size_t n = s.size();
    // The last, partial block is done as a whole block ending at the text's end: it overlaps
    // the block before it, but reads only the untouched source, so it writes the same bytes.
#ifdef __SSE2__
    if (n >= 16) {
        // Signed comparison leaves the bytes from 128 up out by itself.
        const __m128i afterFirst = _mm_set1_epi8(static_cast<char>(first - 1));
        const __m128i beforeLast = _mm_set1_epi8(static_cast<char>(last + 1));
        const __m128i flip = _mm_set1_epi8(0x20);
        auto flipBlock = [&](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            const __m128i inRange =
                _mm_and_si128(_mm_cmpgt_epi8(bytes, afterFirst), _mm_cmplt_epi8(bytes, beforeLast));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + at),
                             _mm_xor_si128(bytes, _mm_and_si128(inRange, flip)));
        };
        for (std::size_t at = 0; at + 16 <= n; at += 16) flipBlock(at);
        if (n % 16 != 0) flipBlock(n - 16);
        return;
    }
#endif
    if (n >= 8) {
        for (std::size_t at = 0; at + 8 <= n; at += 8) flipWord(from + at, p + at);
        if (n % 8 != 0) flipWord(from + n - 8, p + n - 8);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char c = from[i];
        p[i] = (c >= first && c <= last) ? static_cast<char>(c ^ 0x20) : c;
    }
}

}  // namespace

void AppendUpperAscii(std::string_view s, TextSink& out) { AppendCaseFlipped(s, 'a', 'z', out); }

void AppendLowerAscii(std::string_view s, TextSink& out) { AppendCaseFlipped(s, 'A', 'Z', out); }

std::string UpperAscii(std::string_view s) {
    return WriteToString([&](TextSink& out) { AppendUpperAscii(s, out); });
}

std::string LowerAscii(std::string_view s) {
    return WriteToString([&](TextSink& out) { AppendLowerAscii(s, out); });
}

bool IsBlankText(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return Byte(c) <= 32; });
}

std::int32_t ReadNumberField(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);
    std::size_t digitsAt = 0;
    bool hex = false;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        hex = true;
        digitsAt = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hex = true;
        digitsAt = 2;
    }
    const std::string_view digits = rest.substr(digitsAt);
    if (digits.empty()) NotANumber(text);
    if (hex) {
        std::uint32_t value = 0;
        int significant = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) NotANumber(text);
            if (significant > 0 || d != 0) ++significant;
            if (significant > 8) NotANumber(text);
            value = value << 4 | static_cast<std::uint32_t>(d);
        }
        // The digits are a 32-bit pattern; the sign negates it, wrapping as the pattern does.
        if (negative) value = 0u - value;
        return static_cast<std::int32_t>(value);
    }
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') NotANumber(text);
        value = value * 10 + (c - '0');
        if (value > kLimit) NotANumber(text);
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) NotANumber(text);
    return static_cast<std::int32_t>(value);
}

}  // namespace stravo
