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

// The later byte of a match filter is chosen among this many of the pattern's first.
constexpr std::size_t kAnchorChoices = 16;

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

std::string_view SubTextUtf8(std::string_view s, std::int64_t from, std::int64_t count) {
    if (s.empty() || count < 0) return {};
    if (from < 1) from = 1;
    const std::size_t begin = Utf8SkipClusters(s, 0, static_cast<std::uint64_t>(from - 1));
    if (begin >= s.size()) return {};
    // No more characters than bytes are left: a count of them reaches the end unwalked.
    const std::size_t end = static_cast<std::uint64_t>(count) >= s.size() - begin
                                ? s.size()
                                : Utf8SkipClusters(s, begin, static_cast<std::uint64_t>(count));
    return s.substr(begin, end - begin);
}

std::size_t FindTextUtf8(std::string_view pattern, std::string_view s) {
    // The first byte match that starts and ends at code points' boundaries; one walk over
    // the code points finds where they start on the way.
    std::size_t walked = 0;
    const auto boundaryFrom = [&s](std::size_t at) {
        return at + Utf8CharLength(s.data() + at, s.size() - at);
    };
    for (std::size_t at = s.find(pattern); at != std::string_view::npos;
         at = s.find(pattern, at + 1)) {
        while (walked < at) walked = boundaryFrom(walked);
        if (walked != at) continue;
        std::size_t end = at;
        while (end < at + pattern.size()) end = boundaryFrom(end);
        if (end == at + pattern.size()) return at;
    }
    return std::string_view::npos;
}

}  // namespace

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

bool MayJoinCodePoints(std::string_view s) {
    const std::size_t n = s.size();
    std::size_t i = 0;
#ifdef __SSE2__
    // A byte b is 0xCC or more where the unsigned maximum of b and 0xCC is b.
    const __m128i least = _mm_set1_epi8(static_cast<char>(0xCC));
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, least), bytes)) != 0) {
            return true;
        }
    }
#endif
    for (; i < n; ++i) {
        if (Byte(s[i]) >= 0xCC) return true;
    }
    return false;
}

std::size_t FindTextAt(std::string_view pattern, std::string_view s, TTextEncoding encoding) {
    if (pattern.empty() || s.empty()) return std::string_view::npos;
    if (encoding == TTextEncoding::Utf8) return FindTextUtf8(pattern, s);
    return s.find(pattern);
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
    // The later byte that the fewest bytes match lets the fewest places through.
    std::size_t distance = 0;
    std::array<bool, 256> anchor = startsMatch_;
    std::size_t fewest = 256;
    for (std::size_t j = 1; j < std::min(upperPattern_.size(), kAnchorChoices) && fewest > 1; ++j) {
        std::array<bool, 256> bytes{};
        std::size_t count = 0;
        for (int b = 0; b < 256; ++b) {
            if (Windows1252Upper(static_cast<unsigned char>(b)) != Byte(upperPattern_[j])) continue;
            bytes[b] = true;
            ++count;
        }
        if (count >= fewest) continue;
        fewest = count;
        distance = j;
        anchor = bytes;
    }
    filter_ = TMatchFilter(startsMatch_, distance, anchor);
}

void TNoCaseReplacer::ForEachContaining(std::span<const std::string_view> texts,
                                        const std::function<void(std::size_t)>& found) const {
    if (utf8_) {
        utf8_->ForEachContaining(texts, found);
        return;
    }
    if (upperPattern_.empty()) return;
    if (filter_.Usable()) {
        filter_.ForEachText(
            texts, [this](std::string_view s, std::size_t at) { return RestMatchesAt(s, at); },
            found);
        return;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view s = texts[i];
        for (std::size_t at = 0; at < s.size(); ++at) {
            if (startsMatch_[Byte(s[at])] && RestMatchesAt(s, at)) {
                found(i);
                break;
            }
        }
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

void TNoCaseReplacer::ApplyToBytes(std::string_view s, TTextSink& out) const {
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
    return WriteToString([&](TTextSink& out) { replacer.Apply(s, out); });
}

TCharSetReplacer::TCharSetReplacer(std::string_view set, std::string_view replacement,
                                   TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) {
        utf8_ = std::make_shared<const TUtf8CharSetReplacer>(set, replacement);
        // Where only ASCII characters can match, characters and bytes are replaced alike in
        // a line whose code points are characters by themselves: no character beyond ASCII,
        // of the line or of the replacement, matches the set. A CR or LF in the set might
        // be half of a character CR LF.
        utf8Always_ = !MatchesAsciiOnly(set) || set.find_first_of("\r\n") != std::string_view::npos;
        if (utf8Always_) return;
    }
    // A byte matches another when their upper cases are the same byte.
    std::vector<std::uint32_t> setKeys;
    for (char c : set) setKeys.push_back(Windows1252Upper(Byte(c)));
    std::vector<std::uint32_t> replacementKeys;
    std::vector<std::string> replacementBytes;
    for (char c : replacement) {
        replacementKeys.push_back(Windows1252Upper(Byte(c)));
        replacementBytes.emplace_back(1, c);
    }
    expansion_ = std::make_shared<const TSetExpansion>(setKeys, std::move(replacementKeys),
                                                       std::move(replacementBytes), 256);
    for (int b = 0; b < 256; ++b) {
        passOf_[b] = expansion_->FirstPass(Windows1252Upper(static_cast<unsigned char>(b)));
    }
    const std::vector<std::string>& kept = expansion_->Kept();
    byteMap_ =
        kept.size() == set.size() &&
        std::all_of(kept.begin(), kept.end(), [](const std::string& e) { return e.size() <= 1; });
    if (!byteMap_) return;
    for (int b = 0; b < 256; ++b) {
        const std::int32_t k = passOf_[b];
        if (k == TSetExpansion::kNone) {
            mapped_[b] = static_cast<std::int16_t>(b);
        } else {
            const std::string& e = kept[static_cast<std::size_t>(k)];
            mapped_[b] = e.empty() ? std::int16_t{-1} : static_cast<std::int16_t>(Byte(e[0]));
        }
    }
}

void TCharSetReplacer::ApplyToBytes(std::string_view s, TTextSink& out) const {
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
    // Every pass may multiply the text: its size is known before a byte is written.
    std::uint64_t resultSize = 0;
    for (char c : s) {
        const std::int32_t k = passOf_[Byte(c)];
        resultSize += k == TSetExpansion::kNone ? 1 : expansion_->Size(k);
        if (resultSize > kMaxTextBytes) TooLarge();
    }
    std::size_t copied = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::int32_t k = passOf_[Byte(s[i])];
        if (k == TSetExpansion::kNone) continue;
        out.Append(s.substr(copied, i - copied));
        expansion_->Append(k, out);
        copied = i + 1;
    }
    out.Append(s.substr(copied));
}

std::string ReplaceEachChar(std::string_view s, std::string_view set, std::string_view replacement,
                            TTextEncoding encoding) {
    const TCharSetReplacer replacer(set, replacement, encoding);
    return WriteToString([&](TTextSink& out) { replacer.Apply(s, out); });
}

std::string UpperAscii(std::string_view s) {
    return WriteToString([&](TTextSink& out) { AppendUpperAscii(s, out); });
}

std::string LowerAscii(std::string_view s) {
    return WriteToString([&](TTextSink& out) { AppendLowerAscii(s, out); });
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
