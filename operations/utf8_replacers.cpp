/*
 * Replaces text in UTF-8 lines with letter case ignored, comparing code points by their simple
 * upper case. The constructors do the costly work once: one folds the search pattern and notes the
 * bytes a match can start with, the other works out what every character of a set finally turns
 * into. The const Apply methods then walk a line, copy the untouched stretches in one piece and
 * put in the replacement between them. A set whose final texts would take too much memory is
 * instead worked through pass by pass for each line.
 */
#include "operations/utf8_replacers.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "document/text_encoding.h"
#include "operations/text_primitives.h"

namespace stravo {
namespace {

// Means that no pass applies; real passes are positions in the set and so start at 0.
constexpr std::int32_t kNone = -1;
// As for the byte form: the one-pass form of a set replacement gets this much memory.
constexpr std::uint64_t kExpansionBudget = std::uint64_t{4} << 20;
// Sizes stop growing here, so that adding two of them gives at most 2^63 and cannot wrap around in
// 64 bits.
constexpr std::uint64_t kSizeCeiling = std::uint64_t{1} << 62;

// Apply calls this after appending, so the sink may already hold part of the result when the
// exception leaves.
[[noreturn]] void TooLarge() {
    throw TTextTooLarge("the result would be larger than " + std::to_string(kMaxTextBytes) +
                        " bytes");
}

// The number of bytes the character takes in the text: U+00E9 gives 2, U+20AC gives 3. Values from
// kInvalidByteBase on stand for a single stray byte.
std::size_t ByteLength(char32_t c) {
    if (c < 0x80 || c >= kInvalidByteBase) return 1;
    return c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Encodes the character and keeps the first byte: U+00E9 is C3 A9 and gives C3.
unsigned char FirstByte(char32_t c) {
    std::string bytes;
    AppendUtf8(c, bytes);
    return static_cast<unsigned char>(bytes[0]);
}

/// The character at `at` and its length.
struct TChar {
    // From kInvalidByteBase on, a byte that belongs to no well-formed sequence.
    char32_t value;
    std::size_t length;
};

// `at` must lie inside `s` and at the start of a character. ASCII is answered without calling the
// decoder.
inline TChar CharAt(std::string_view s, std::size_t at) {
    const auto b = static_cast<unsigned char>(s[at]);
    if (b < 0x80) return {b, 1};
    const std::size_t length = Utf8CharLength(s.data() + at, s.size() - at);
    return {Utf8CharAt(s.data() + at, length), length};
}

}  // namespace

std::vector<char32_t> Utf8Chars(std::string_view text) {
    std::vector<char32_t> chars;
    // No character is shorter than one byte, so the byte count is enough room for all of them.
    chars.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const TChar c = CharAt(text, i);
        chars.push_back(c.value);
        i += c.length;
    }
    return chars;
}

// ---- TUtf8NoCaseReplacer ----

TUtf8NoCaseReplacer::TUtf8NoCaseReplacer(std::string_view pattern, std::string_view replacement)
    : replacement_(replacement) {
    for (const char32_t c : Utf8Chars(pattern)) upperPattern_.push_back(SimpleUpper(c));
    // An empty pattern sets up no start bytes; Apply tests for it and copies the text unchanged.
    if (upperPattern_.empty()) return;
    const char32_t first = upperPattern_[0];
    // A stray byte can have the same value as a continuation byte inside a good character, so a
    // search by byte value could hit the middle of one.
    if (first >= kInvalidByteBase) {
        everyCharacter_ = true;
        return;
    }
    // One letter can give several start bytes: for "s" they are those of "s", "S" and U+017F,
    // whose upper case is also "S" and whose first byte is C5.
    for (const char32_t c : CharsWithUpper(first)) {
        const unsigned char b = FirstByte(c);
        if (startsMatch_[b]) continue;
        startsMatch_[b] = true;
        // Fills the unused places with a real start byte, so that the four comparisons in Apply
        // look for nothing else.
        if (firstByteCount_ == 0) firstBytes_.fill(static_cast<char>(b));
        if (firstByteCount_ < kMaxFirstBytes) firstBytes_[firstByteCount_] = static_cast<char>(b);
        // Counts on past kMaxFirstBytes; Apply sees from the higher count that firstBytes_ is
        // incomplete and leaves the vector search out.
        ++firstByteCount_;
    }
}

// The length can differ from the pattern's own: "s" matches the two bytes of U+017F. `at` must be
// the start of a character.
std::size_t TUtf8NoCaseReplacer::MatchAt(std::string_view s, std::size_t at) const {
    std::size_t q = at;
    for (const char32_t want : upperPattern_) {
        if (q >= s.size()) return 0;
        const TChar c = CharAt(s, q);
        if (SimpleUpper(c.value) != want) return 0;
        q += c.length;
    }
    return q - at;
}

void TUtf8NoCaseReplacer::Apply(std::string_view s, TextSink& out) const {
    if (upperPattern_.empty() || s.empty()) {
        out.Append(s);
        return;
    }
    // The sink may hold earlier text, so the limit is measured from here.
    const std::size_t start = out.Size();
    std::size_t copied = 0;
    std::size_t next = 0;  // the first byte not yet passed; never inside a match taken
    // Writes the unchanged text since the last match and then the replacement, and moves both
    // marks behind the match. Matches must be taken from left to right.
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
                next += Utf8CharLength(s.data() + next, n - next);
            }
        }
        out.Append(s.substr(copied));
        return;
    }
#ifdef __SSE2__
    // The load reads 16 bytes at once, so a shorter text goes to the plain loop below.
    if (firstByteCount_ <= kMaxFirstBytes && n >= 16) {
        const __m128i b0 = _mm_set1_epi8(firstBytes_[0]);
        const __m128i b1 = _mm_set1_epi8(firstBytes_[1]);
        const __m128i b2 = _mm_set1_epi8(firstBytes_[2]);
        const __m128i b3 = _mm_set1_epi8(firstBytes_[3]);
        auto scan = [&](std::size_t base) __attribute__((always_inline)) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + base));
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, b0), _mm_cmpeq_epi8(bytes, b1)),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, b2), _mm_cmpeq_epi8(bytes, b3)));
            // One bit per byte that can start a match, taken from the lowest up; the step clears
            // the bit just handled.
            for (auto starts = static_cast<std::uint32_t>(_mm_movemask_epi8(hits)); starts != 0;
                 starts &= starts - 1) {
                const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(starts));
                // Lies inside a match already taken, or was tried in an earlier block.
                if (at < next) continue;
                if (const std::size_t length = MatchAt(s, at)) take(at, length);
            }
        };
        std::size_t base = 0;
        for (; base + 16 <= n; base += 16) {
            scan(base);
            next = std::max(next, base + 16);
        }
        // The last block overlaps the one before. With 20 bytes it covers 4 to 19, and `next` is
        // at least 16, so 4 to 15 are skipped.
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

TUtf8CharSetReplacer::TUtf8CharSetReplacer(std::string_view set, std::string_view replacement)
    : set_(Utf8Chars(set)), replacement_(Utf8Chars(replacement)) {
    // A character of the line is replaced in the first pass whose set character matches it;
    // what the later passes then do to the replacement depends only on that pass's position
    // i. expansion[i] is that final text, built from the last pass back to the first.
    const std::size_t m = set_.size();
    // While position i is worked on, this holds only the passes after i. Going backwards, a
    // repeated character overwrites its entry, so the nearest later pass wins.
    std::unordered_map<char32_t, std::int32_t> nextPassOf;
    const auto passAfter = [&nextPassOf](char32_t c) {
        const auto it = nextPassOf.find(SimpleUpper(c));
        return it == nextPassOf.end() ? kNone : it->second;
    };
    // Sizes are added up before any text is built, because the texts can double with every pass.
    // With a set of n times "a" and the replacement "aa" they come to 2, 4, 8 and so on: 21
    // characters still fit the budget, 22 do not.
    std::vector<std::uint64_t> size(m);
    std::uint64_t total = 0;
    for (std::size_t i = m; i-- > 0;) {
        std::uint64_t n = 0;
        for (const char32_t r : replacement_) {
            const std::int32_t k = passAfter(r);
            n += k == kNone ? ByteLength(r) : size[static_cast<std::size_t>(k)];
            n = std::min(n, kSizeCeiling);
        }
        size[i] = n;
        total = std::min(total + n, kSizeCeiling);
        nextPassOf[SimpleUpper(set_[i])] = static_cast<std::int32_t>(i);
    }
    // Now complete, it gives the first pass for each upper case. PassOf reads it, so it must be
    // set before the table below is filled.
    passOfUpper_ = nextPassOf;
    for (char32_t b = 0; b < 128; ++b) asciiPass_[b] = PassOf(b);
    for (const auto& [upper, pass] : passOfUpper_) {
        for (const char32_t c : CharsWithUpper(upper)) {
            // Only a quick filter: many characters share a first byte, and PassOf decides. An
            // ASCII set character can need an entry too, as "s" does for U+017F.
            if (c >= 0x80) leadMayMatch_[FirstByte(c)] = true;
        }
    }
    if (total > kExpansionBudget) {
        sequential_ = true;
        return;
    }
    expansions_.resize(m);
    // The second round needs the same rule again: only later passes may be found.
    nextPassOf.clear();
    for (std::size_t i = m; i-- > 0;) {
        std::string& e = expansions_[i];
        e.reserve(size[i]);
        for (const char32_t r : replacement_) {
            const std::int32_t k = passAfter(r);
            if (k == kNone) {
                AppendUtf8(r, e);
            } else {
                // Already final, since k is greater than i. With the set "ab" and the replacement
                // "xb", pass 1 gives "xb", and pass 0 gives "x" followed by that, "xxb".
                e += expansions_[static_cast<std::size_t>(k)];
            }
        }
        nextPassOf[SimpleUpper(set_[i])] = static_cast<std::int32_t>(i);
    }
}

std::int32_t TUtf8CharSetReplacer::PassOf(char32_t c) const {
    const auto it = passOfUpper_.find(SimpleUpper(c));
    return it == passOfUpper_.end() ? kNone : it->second;
}

void TUtf8CharSetReplacer::Apply(std::string_view s, TextSink& out) const {
    if (sequential_) {
        ApplySequentially(s, out);
        return;
    }
    const std::size_t start = out.Size();
    std::size_t copied = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::int32_t k = kNone;
        std::size_t length = 1;
        if (b < 0x80) {
            k = asciiPass_[b];
        } else {
            length = Utf8CharLength(s.data() + i, s.size() - i);
            if (leadMayMatch_[b]) k = PassOf(Utf8CharAt(s.data() + i, length));
        }
        if (k != kNone) {
            out.Append(s.substr(copied, i - copied));
            out.Append(expansions_[static_cast<std::size_t>(k)]);
            if (out.Size() - start > kMaxTextBytes) TooLarge();
            copied = i + length;
        }
        i += length;
    }
    out.Append(s.substr(copied));
}

// Decodes the line once and builds a new list of characters for each pass, so later passes also
// see what earlier ones inserted. The sink is written only at the end; an exception leaves it as
// it was.
void TUtf8CharSetReplacer::ApplySequentially(std::string_view s, TextSink& out) const {
    std::vector<char32_t> text = Utf8Chars(s);
    for (const char32_t setChar : set_) {
        const char32_t upper = SimpleUpper(setChar);
        std::vector<char32_t> next;
        std::uint64_t bytes = 0;
        for (const char32_t c : text) {
            if (SimpleUpper(c) == upper) {
                next.insert(next.end(), replacement_.begin(), replacement_.end());
                for (const char32_t r : replacement_) bytes += ByteLength(r);
            } else {
                next.push_back(c);
                bytes += ByteLength(c);
            }
            // Tested after each character, so a pass that grows too large stops at most one
            // replacement beyond the limit.
            if (bytes > kMaxTextBytes) TooLarge();
        }
        text = std::move(next);
    }
    std::string result;
    for (const char32_t c : text) AppendUtf8(c, result);
    out.Append(result);
}

}  // namespace stravo
