#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/text_sink.h"
#include "operations/match_filter.h"
#include "operations/set_expansion.h"

namespace stravo {

// The case-ignoring replacements for UTF-8 text, worked out from the text as the replacement
// starts. Two code points match when their simple upper-case mappings are equal, and a byte
// outside any well-formed sequence matches only itself.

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
    static constexpr std::size_t kMaxFirstBytes = 4;
    std::array<char, kMaxFirstBytes> firstBytes_{};
    std::size_t firstByteCount_ = 0;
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

}  // namespace stravo
