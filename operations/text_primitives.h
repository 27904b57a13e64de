#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_clusters.h"
#include "document/text_encoding.h"
#include "document/text_sink.h"
#include "operations/match_filter.h"
#include "operations/set_expansion.h"
#include "operations/utf8_replacers.h"

namespace stravo {

/// The failure of a number field whose text is no whole number.
class TConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The failure of a command whose result for one line would be larger than any line may be.
class TTextTooLarge : public std::length_error {
  public:
    using std::length_error::length_error;
};

/// The largest text a replacing command may make of one line; a larger result fails the
/// command instead of exhausting memory.
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30;

/// Passed as a count: up to the end of the text.
inline constexpr std::int64_t kToEnd = 2147483647;

/// The part of `s` that starts at position `from` (counting from 1) and is `count`
/// characters long, clipped to `s`. A `from` below 1 counts as 1 without reducing `count`; a
/// `from` past the end or a negative `count` gives the empty text. Arguments are 64-bit so
/// that callers can form sums and differences of 32-bit field values exactly.
std::string_view SubText(std::string_view s, std::int64_t from, std::int64_t count,
                         TTextEncoding encoding);

/// The byte offset of the first exact occurrence of `pattern` in `s`, byte for byte; npos
/// for none, or for an empty pattern or text. In UTF-8 an occurrence starts and ends where
/// code points do, but it may start or end within a character: a search for «e» finds the
/// e of an «é» written with a combining accent.
std::size_t FindTextAt(std::string_view pattern, std::string_view s, TTextEncoding encoding);

/// Every occurrence of `pattern` in `s`, letter case ignored (by the code page's upper case in
/// Windows-1252, by code points' simple upper case in UTF-8, where an occurrence may be part
/// of a character), replaced by `replacement`: left to right, never overlapping, the inserted
/// text never searched again.
std::string ReplaceAllNoCase(std::string_view s, std::string_view pattern,
                             std::string_view replacement, TTextEncoding encoding);

/// ReplaceAllNoCase for each character of `set` in turn, each pass acting on the result of
/// the one before, inserted texts included. In UTF-8 the characters are whole characters of
/// the text as the call starts and of the replacement: a set «e» leaves the e of an «é»
/// written with a combining accent alone, and a set holding that «é» replaces only it. Two
/// characters match when they have as many code points and each pair has the same simple
/// upper case.
std::string ReplaceEachChar(std::string_view s, std::string_view set, std::string_view replacement,
                            TTextEncoding encoding);

/// 'a'..'z' to 'A'..'Z'; every other byte unchanged.
std::string UpperAscii(std::string_view s);
/// 'A'..'Z' to 'a'..'z'; every other byte unchanged.
std::string LowerAscii(std::string_view s);
inline void AppendUpperAscii(std::string_view s, TTextSink& out) { AppendAsciiUpper(s, out); }
inline void AppendLowerAscii(std::string_view s, TTextSink& out) { AppendAsciiLower(s, out); }

/// True when `s` is empty or holds only bytes 0..32.
bool IsBlankText(std::string_view s);

/// The whole number that a number field's text spells: leading spaces, one optional sign,
/// then decimal digits, or hexadecimal digits after '$', 'x', 'X', "0x" or "0X" (at most 8
/// significant ones, read as a 32-bit two's complement pattern), and nothing after them.
/// Throws TConvertError "'<text>' is not a valid integer value" otherwise.
std::int32_t ReadNumberField(std::string_view text);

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
    /// Where the pattern matches in the 16 bytes at `base` of `s`: bit j for `base + j`.
    /// Only the bytes that may start a match are compared, all 16 at once.
    std::uint32_t StartsAt(std::string_view s, std::size_t base) const;
    bool MatchesAt(std::string_view s, std::size_t at) const;

    std::string upperPattern_;
    std::string replacement_;
    const std::array<unsigned char, 256>* upper_;  // the code page's capitals
    std::array<bool, 256> startsMatch_{};
    // The bytes that may start a match, when they are few enough to compare at once.
    static constexpr std::size_t kMaxFirstBytes = 4;
    std::array<char, kMaxFirstBytes> firstBytes_{};
    std::size_t firstByteCount_ = 0;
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
