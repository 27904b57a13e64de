#include "operations/replacers.h"

#include <algorithm>
#include <bit>
#include <string>

#include "document/text_clusters.h"
#include "document/text_encoding.h"

namespace stravo {
namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// The later byte (or character) of a match filter is chosen among this many of the pattern's
// first.
constexpr std::size_t kAnchorChoices = 16;

[[noreturn]] void TooLarge() {
    throw TTextTooLarge("the result would be larger than " + std::to_string(kMaxTextBytes) +
                        " bytes");
}

constexpr std::int32_t kNone = -1;

unsigned char FirstByte(char32_t c) {
    std::string bytes;
    AppendUtf8(c, bytes);
    return static_cast<unsigned char>(bytes[0]);
}

std::size_t ByteLength(char32_t c) {
    std::string bytes;
    AppendUtf8(c, bytes);
    return bytes.size();
}

/// The characters that match `upper`, a pattern's character in its simple upper case.
std::vector<char32_t> CaseForms(char32_t upper) {
    if (upper >= kInvalidByteBase) return {upper};  // a stray byte matches only itself
    return CharsWithUpper(upper);
}

/// A filter of the places where `upperPattern` may match: its first character's first
/// bytes, and those of the later character whose forms start with the fewest bytes, of
/// those at a fixed distance (every character before it has all its forms of one length).
TMatchFilter MakeFilter(const std::vector<char32_t>& upperPattern,
                        const std::array<bool, 256>& startsMatch) {
    std::size_t distance = 0;
    std::array<bool, 256> anchor = startsMatch;
    std::size_t fewest = 256;
    std::size_t offset = 0;  // of character j from the start of a match
    for (std::size_t j = 0; j < std::min(upperPattern.size(), kAnchorChoices) && fewest > 1; ++j) {
        const std::vector<char32_t> forms = CaseForms(upperPattern[j]);
        if (forms.empty()) break;
        if (j > 0) {
            std::array<bool, 256> bytes{};
            std::size_t count = 0;
            for (const char32_t c : forms) {
                const unsigned char b = FirstByte(c);
                if (!bytes[b]) ++count;
                bytes[b] = true;
            }
            if (count < fewest) {
                fewest = count;
                distance = offset;
                anchor = bytes;
            }
        }
        const std::size_t length = ByteLength(forms[0]);
        if (!std::all_of(forms.begin(), forms.end(),
                         [length](char32_t c) { return ByteLength(c) == length; })) {
            break;
        }
        offset += length;
    }
    return {startsMatch, distance, anchor};
}

}  // namespace

// ---- TNoCaseReplacer ----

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
        firstBytes_.Add(static_cast<unsigned char>(b));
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
    if (firstBytes_.Few() && s.size() >= 16) {
        // A copy that no write to `out` may touch, so that its bytes stay in registers.
        const TFirstBytes firstBytes = firstBytes_;
        // Sixteen starts at a time, then the last sixteen bytes, which may overlap the block
        // before them: starts already tried there are left out.
        auto scan = [&](std::size_t base) __attribute__((always_inline)) {
            for (std::uint32_t starts = firstBytes.StartsAt(s.data() + base); starts != 0;
                 starts &= starts - 1) {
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

// ---- TCharSetReplacer ----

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

// ---- TUtf8NoCaseReplacer ----

TUtf8NoCaseReplacer::TUtf8NoCaseReplacer(std::string_view pattern, std::string_view replacement)
    : replacement_(replacement) {
    for (const char32_t c : Utf8CodePoints(pattern)) upperPattern_.push_back(SimpleUpper(c));
    if (upperPattern_.empty()) return;
    const char32_t first = upperPattern_[0];
    if (first >= kInvalidByteBase) {
        everyCharacter_ = true;
        return;
    }
    for (const char32_t c : CharsWithUpper(first)) {
        const unsigned char b = FirstByte(c);
        if (startsMatch_[b]) continue;
        startsMatch_[b] = true;
        firstBytes_.Add(static_cast<unsigned char>(b));
    }
    filter_ = MakeFilter(upperPattern_, startsMatch_);
}

void TUtf8NoCaseReplacer::ForEachContaining(std::span<const std::string_view> texts,
                                            const std::function<void(std::size_t)>& found) const {
    if (upperPattern_.empty()) return;
    const auto matchesAt = [this](std::string_view s, std::size_t at) {
        return MatchAt(s, at) != 0;
    };
    if (filter_.Usable()) {
        filter_.ForEachText(texts, matchesAt, found);
        return;
    }
    // A pattern that starts with a stray byte is tried at every character, as Apply does.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view s = texts[i];
        for (std::size_t at = 0; at < s.size();
             at = everyCharacter_ ? Utf8NextCodePoint(s, at) : at + 1) {
            if ((everyCharacter_ || startsMatch_[static_cast<unsigned char>(s[at])]) &&
                matchesAt(s, at)) {
                found(i);
                break;
            }
        }
    }
}

std::size_t TUtf8NoCaseReplacer::MatchAt(std::string_view s, std::size_t at) const {
    std::size_t q = at;
    for (const char32_t want : upperPattern_) {
        if (q >= s.size()) return 0;
        const TCodePoint c = Utf8CodePointAt(s, q);
        if (SimpleUpper(c.value) != want) return 0;
        q += c.length;
    }
    return q - at;
}

void TUtf8NoCaseReplacer::Apply(std::string_view s, TTextSink& out) const {
    if (upperPattern_.empty() || s.empty()) {
        out.Append(s);
        return;
    }
    const std::size_t start = out.Size();
    std::size_t copied = 0;
    std::size_t next = 0;  // the first byte not yet passed; never inside a match taken
    auto take = [&](std::size_t at, std::size_t length) {
        out.Append(s.substr(copied, at - copied));
        out.Append(replacement_);
        if (out.Size() - start > kMaxTextBytes) TooLarge();
        copied = at + length;
        next = at + length;
    };
    const std::size_t n = s.size();
    if (everyCharacter_) {
        while (next < n) {
            if (const std::size_t length = MatchAt(s, next)) {
                take(next, length);
            } else {
                next = Utf8NextCodePoint(s, next);
            }
        }
        out.Append(s.substr(copied));
        return;
    }
#ifdef __SSE2__
    if (firstBytes_.Few() && n >= 16) {
        const TFirstBytes firstBytes = firstBytes_;
        auto scan = [&](std::size_t base) __attribute__((always_inline)) {
            for (std::uint32_t starts = firstBytes.StartsAt(s.data() + base); starts != 0;
                 starts &= starts - 1) {
                const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(starts));
                if (at < next) continue;
                if (const std::size_t length = MatchAt(s, at)) take(at, length);
            }
        };
        std::size_t base = 0;
        for (; base + 16 <= n; base += 16) {
            scan(base);
            next = std::max(next, base + 16);
        }
        if (base < n) scan(n - 16);  // starts already tried there are left out
        out.Append(s.substr(copied));
        return;
    }
#endif
    for (; next < n; ++next) {
        if (!startsMatch_[static_cast<unsigned char>(s[next])]) continue;
        if (const std::size_t length = MatchAt(s, next)) {
            take(next, length);
            --next;  // the loop steps on
        }
    }
    out.Append(s.substr(copied));
}

// ---- TUtf8CharSetReplacer ----

std::vector<TUtf8CharSetReplacer::TChar> TUtf8CharSetReplacer::Chars(std::string_view text) {
    std::vector<TChar> chars;
    for (std::u32string& c : Utf8Clusters(text)) {
        TChar& added = chars.emplace_back();
        for (const char32_t code : c) AppendUtf8(code, added.bytes);
        for (char32_t& code : c) code = SimpleUpper(code);
        added.key = std::move(c);
    }
    return chars;
}

TUtf8CharSetReplacer::TUtf8CharSetReplacer(std::string_view set, std::string_view replacement) {
    // Keys of the characters, numbered as they first come.
    std::unordered_map<TKey, std::uint32_t> keyIds;
    const auto idOf = [&keyIds](const TKey& key) {
        return keyIds.emplace(key, static_cast<std::uint32_t>(keyIds.size())).first->second;
    };
    std::vector<TChar> setChars = Chars(set);
    std::vector<std::uint32_t> setKeys;
    setKeys.reserve(setChars.size());
    for (const TChar& c : setChars) setKeys.push_back(idOf(c.key));
    std::vector<std::uint32_t> replacementKeys;
    std::vector<std::string> replacementBytes;
    for (TChar& c : Chars(replacement)) {
        replacementKeys.push_back(idOf(c.key));
        replacementBytes.push_back(std::move(c.bytes));
    }
    expansion_ = TSetExpansion(setKeys, std::move(replacementKeys), std::move(replacementBytes),
                               static_cast<std::uint32_t>(keyIds.size()));
    for (const TChar& c : setChars) {
        passOfKey_.emplace(c.key, expansion_->FirstPass(keyIds.at(c.key)));
    }
    for (char32_t b = 0; b < 128; ++b) {
        const auto it = passOfKey_.find(TKey(1, SimpleUpper(b)));
        asciiPass_[b] = it == passOfKey_.end() ? kNone : it->second;
    }
    for (const auto& [key, pass] : passOfKey_) {
        // A longer character, or one beyond ASCII, may match where its first code point does.
        for (const char32_t c : CharsWithUpper(key[0])) {
            if (c >= 0x80 || key.size() > 1) leadMayMatch_[FirstByte(c)] = true;
        }
    }
}

std::int32_t TUtf8CharSetReplacer::PassOf(std::string_view c) const {
    TKey key;
    for (std::size_t i = 0; i < c.size();) {
        const TCodePoint code = Utf8CodePointAt(c, i);
        key.push_back(SimpleUpper(code.value));
        i += code.length;
    }
    const auto it = passOfKey_.find(key);
    return it == passOfKey_.end() ? kNone : it->second;
}

void TUtf8CharSetReplacer::Apply(std::string_view s, TTextSink& out) const {
    const std::size_t start = out.Size();
    std::size_t copied = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t end = Utf8ClusterEnd(s, i);
        std::int32_t k = kNone;
        if (end == i + 1 && b < 0x80) {
            k = asciiPass_[b];
        } else if (leadMayMatch_[b]) {
            k = PassOf(s.substr(i, end - i));
        }
        if (k != kNone) {
            // Every pass may multiply the text: too large a result fails before it is written.
            if (out.Size() - start + (i - copied) + expansion_->Size(k) > kMaxTextBytes) {
                TooLarge();
            }
            out.Append(s.substr(copied, i - copied));
            expansion_->Append(k, out);
            copied = end;
        }
        i = end;
    }
    out.Append(s.substr(copied));
}

}  // namespace stravo
