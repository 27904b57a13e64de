#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "document/text_encoding.h"
#include "document/text_sink.h"
#include "operations/match_filter.h"
#include "operations/set_expansion.h"

namespace stravo {

// The replacements that ignore letter case, of a text and of a set of characters, prepared
// once for many lines: over bytes by the code page's upper case, over UTF-8 by code points'
// simple upper case.

/// The failure of a command whose result for one line would be larger than any line may be.
class TTextTooLarge : public std::length_error {
  public:
    using std::length_error::length_error;
};

/// The largest text a replacing command may make of one line; a larger result fails the
/// command instead of exhausting memory.
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30;

/// The bytes that may start a match, when there are few enough to look for all at once.
class TFirstBytes {
  public:
    static constexpr std::size_t kMost = 4;
    /// Adds a byte that may start a match (once each).
    void Add(unsigned char byte) {
        if (count_ == 0) bytes_.fill(static_cast<char>(byte));
        if (count_ < kMost) bytes_[count_] = static_cast<char>(byte);
        ++count_;
    }
    /// Whether they are few enough for StartsAt.
    bool Few() const { return count_ <= kMost; }
#ifdef __SSE2__
    /// Where one of them stands in the 16 bytes at `p`: bit j for `p + j`.
    std::uint32_t StartsAt(const char* p) const {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Always all four: unused places repeat the first byte.
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(bytes_[0])),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(bytes_[1]))),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(bytes_[2])),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(bytes_[3]))));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
    }
#endif

  private:
    std::array<char, kMost> bytes_{};
    std::size_t count_ = 0;
};

// ---- UTF-8: worked out from the text as the replacement starts. Two code points match when
// their simple upper-case mappings are equal, and a byte outside any well-formed sequence
// matches only itself.

/// ReplaceAllNoCase over code points: left to right, never overlapping, never splitting a
/// code point, the inserted text never searched again. A text is searched for by its code
/// points, so it may match part of a character.
class TUtf8NoCaseReplacer {
  public:
    TUtf8NoCaseReplacer(std::string_view pattern, std::string_view replacement);
    void Apply(std::string_view s, TTextSink& out) const;
    /// TNoCaseReplacer::ForEachContaining.
    void ForEachContaining(std::span<const std::string_view> texts,
                           const std::function<void(std::size_t)>& found) const;

  private:
    /// The bytes of `s` the pattern matches from the character at `at`; 0 for no match.
    std::size_t MatchAt(std::string_view s, std::size_t at) const;

    std::vector<char32_t> upperPattern_;
    std::string replacement_;
    // A pattern that starts with a well-formed character is tried only where a byte that
    // starts one of the characters matching it stands; such a byte always starts a
    // character. One that starts with a stray byte is tried at every character.
    bool everyCharacter_ = false;
    std::array<bool, 256> startsMatch_{};
    TFirstBytes firstBytes_;
    TMatchFilter filter_;
};

/// ReplaceEachChar over whole characters (grapheme clusters), in one pass over each line:
/// every character is replaced by what the passes of the set's characters, one after the
/// other, would finally make of it. Two characters match when they have as many code points
/// and each pair matches. Throws TTextTooLarge for a result over kMaxTextBytes.
class TUtf8CharSetReplacer {
  public:
    TUtf8CharSetReplacer(std::string_view set, std::string_view replacement);
    void Apply(std::string_view s, TTextSink& out) const;

  private:
    /// A character's code points, each in its simple upper case: equal for matching ones.
    using TKey = std::u32string;
    struct TChar {
        TKey key;
        std::string bytes;
    };
    static std::vector<TChar> Chars(std::string_view text);
    /// The first pass whose character matches the character `c` of the line, or -1.
    std::int32_t PassOf(std::string_view c) const;

    std::optional<TSetExpansion> expansion_;
    std::unordered_map<TKey, std::int32_t> passOfKey_;
    std::array<std::int32_t, 128> asciiPass_{};  // for a character that is one ASCII byte
    std::array<bool, 256> leadMayMatch_{};       // by the first byte of a longer one
};

// ---- Either encoding ----

/// ReplaceAllNoCase prepared once for many lines. Throws TTextTooLarge for a result over
/// kMaxTextBytes.
class TNoCaseReplacer {
  public:
    TNoCaseReplacer(std::string_view pattern, std::string_view replacement, TTextEncoding encoding);
    void Apply(std::string_view s, TTextSink& out) const {
        if (utf8_) {
            utf8_->Apply(s, out);
            return;
        }
        ApplyToBytes(s, out);
    }
    /// For each of `texts` in which Apply would replace anything (the pattern occurs in it,
    /// letter case ignored; an empty pattern occurs nowhere), `found(i)` hears its index i, in
    /// order. The texts stand in this order in one buffer, each from the end of the one before
    /// on, and many short ones are searched at the speed of one long one.
    void ForEachContaining(std::span<const std::string_view> texts,
                           const std::function<void(std::size_t)>& found) const;

  private:
    void ApplyToBytes(std::string_view s, TTextSink& out) const;
    /// Whether the whole pattern matches at `at`, its first byte already known to.
    bool RestMatchesAt(std::string_view s, std::size_t at) const {
        return s.size() - at >= upperPattern_.size() && MatchesAt(s, at);
    }
    bool MatchesAt(std::string_view s, std::size_t at) const;

    std::string upperPattern_;
    std::string replacement_;
    const std::array<unsigned char, 256>* upper_;  // the code page's capitals
    std::array<bool, 256> startsMatch_{};
    TFirstBytes firstBytes_;
    TMatchFilter filter_;
    // UTF-8 text whose pattern may match characters beyond ASCII; otherwise the bytes do.
    std::shared_ptr<const TUtf8NoCaseReplacer> utf8_;
};

/// True when UTF-8 `s` holds a byte from 0xCC up: without one, every code point of it is
/// below U+0300 or a stray byte, and each is a character by itself (CR LF aside).
bool MayJoinCodePoints(std::string_view s);

/// ReplaceEachChar prepared once for many lines, done in one pass over each line: every byte
/// is replaced by what the sequential passes would finally make of it. Since every pass may
/// multiply the text, the result's size is worked out first: over kMaxTextBytes throws
/// TTextTooLarge.
class TCharSetReplacer {
  public:
    TCharSetReplacer(std::string_view set, std::string_view replacement, TTextEncoding encoding);
    void Apply(std::string_view s, TTextSink& out) const {
        if (utf8_ && (utf8Always_ || MayJoinCodePoints(s))) {
            utf8_->Apply(s, out);
            return;
        }
        ApplyToBytes(s, out);
    }

  private:
    void ApplyToBytes(std::string_view s, TTextSink& out) const;
    // The characters of UTF-8 text. Where the set matches only ASCII characters, the bytes
    // of a line in which every code point is a character by itself are replaced alike.
    std::shared_ptr<const TUtf8CharSetReplacer> utf8_;
    bool utf8Always_ = false;
    std::shared_ptr<const TSetExpansion> expansion_;
    std::array<std::int32_t, 256> passOf_{};  // per byte: the pass that replaces it, or none
    // Where every final text is at most one byte: per byte, the byte it becomes or -1 to drop it.
    bool byteMap_ = false;
    std::array<std::int16_t, 256> mapped_{};
};

}  // namespace stravo
