#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/text_sink.h"

namespace stravo {

// The case-ignoring replacements for UTF-8 text. Characters are worked out from the text
// as the replacement starts; two characters match when their simple upper-case mappings are
// equal, and a byte outside any well-formed sequence matches only itself.

/// The characters of UTF-8 `text`, as Utf8CharAt gives them.
std::vector<char32_t> Utf8Chars(std::string_view text);

/// ReplaceAllNoCase over characters: left to right, never overlapping, never splitting a
/// character, the inserted text never searched again.
class TUtf8NoCaseReplacer {
  public:
    TUtf8NoCaseReplacer(std::string_view pattern, std::string_view replacement);
    void Apply(std::string_view s, TextSink& out) const;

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
};

/// ReplaceEachChar over characters, in one pass over each line: every character is replaced
/// by what the passes of the set's characters, one after the other, would finally make of it.
/// Throws TTextTooLarge for a result over kMaxTextBytes.
class TUtf8CharSetReplacer {
  public:
    TUtf8CharSetReplacer(std::string_view set, std::string_view replacement);
    void Apply(std::string_view s, TextSink& out) const;

  private:
    /// The first pass whose character matches `c`, or -1.
    std::int32_t PassOf(char32_t c) const;
    void ApplySequentially(std::string_view s, TextSink& out) const;

    std::vector<char32_t> set_;
    std::vector<char32_t> replacement_;
    bool sequential_ = false;
    std::unordered_map<char32_t, std::int32_t> passOfUpper_;
    std::array<std::int32_t, 128> asciiPass_{};
    std::array<bool, 256> leadMayMatch_{};  // for the bytes from 0x80 up
    std::vector<std::string> expansions_;
};

}  // namespace stravo
