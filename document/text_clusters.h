#pragma once

// What a user sees as one character. In Windows-1252 that is one byte; in UTF-8 it is an
// extended grapheme cluster of Unicode (a letter with its combining marks, an emoji with its
// modifiers and joined emoji, a flag's two regional indicators, a Hangul syllable's jamo),
// and a byte outside every well-formed sequence is a character of its own. Every walk over
// the characters of a text, and every change of their letter case, is here.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_encoding.h"
#include "document/text_sink.h"

namespace stravo {

// ---- Characters of UTF-8 text ----

/// Utf8ClusterEnd for any text, with Unicode's rules.
std::size_t Utf8ClusterEndByRules(std::string_view text, std::size_t at);

/// Where the character that starts at byte `at` (below the size) of UTF-8 `text` ends.
/// Between two code points below U+0300 there is always a break, but for CR LF: their bytes
/// are below 0xCC, so an ASCII byte, or a letter of two bytes below U+0300, that such a byte
/// follows is a character by itself.
inline std::size_t Utf8ClusterEnd(std::string_view text, std::size_t at) {
    const auto b = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const std::size_t n = text.size();
    if (b(at) < 0x80 && b(at) != '\r' && (at + 1 == n || b(at + 1) < 0xCC)) return at + 1;
    if (b(at) >= 0xC2 && b(at) < 0xCC && at + 1 < n && (b(at + 1) & 0xC0) == 0x80 &&
        (at + 2 == n || b(at + 2) < 0xCC)) {
        return at + 2;
    }
    return Utf8ClusterEndByRules(text, at);
}

/// The first `size` bytes at `p`, at most eight, as a little-endian word; the bytes beyond
/// them are 0. Reads no byte beyond them.
inline std::uint64_t Utf8LoadUpTo8(const char* p, std::size_t size) {
    std::uint64_t word = 0;
    if (size >= 8) {
        std::memcpy(&word, p, 8);
    } else if (size >= 4) {
        // Two words of four that overlap, the second moved up to its place.
        std::uint32_t low;
        std::uint32_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + size - 4, 4);
        word = low | std::uint64_t{high} << (8 * (size - 4));
    } else if (size > 0) {
        const auto byte = [p](std::size_t i) {
            return std::uint64_t{static_cast<unsigned char>(p[i])};
        };
        word = byte(0) | byte(size / 2) << (8 * (size / 2)) | byte(size - 1) << (8 * (size - 1));
    }
    return word;
}

/// Utf8SkipClusters for any text and count.
std::size_t Utf8SkipClustersByRules(std::string_view text, std::size_t from, std::uint64_t count);

/// Whether byte `b` starts a character of its own after an ASCII character but CR: below
/// 0xCC (the code points below U+0300, and continuation and stray bytes, which stand alone),
/// or the first byte of a letter of Greek and Cyrillic (U+0380 to U+047F) or of Chinese
/// (U+4000 to U+9FFF), none of which joins the character before it.
inline bool Utf8StartsAlone(unsigned char b) {
    return static_cast<unsigned>(b < 0xCC) | static_cast<unsigned>(b - 0xCEu < 4) |
           static_cast<unsigned>(b - 0xE4u < 6);
}

/// Whether the first `count` bytes (below eight) of the little-endian `word` are that many
/// characters: none is beyond ASCII or a CR (which might join an LF), and the byte after
/// them starts a character of its own.
inline bool Utf8AsciiCharsAhead(std::uint64_t word, std::uint64_t count) {
    const std::uint64_t first = (std::uint64_t{1} << (8 * count)) - 1;
    const std::uint64_t cr = word ^ 0x0D0D0D0D0D0D0D0Dull;
    const std::uint64_t crBytes = (cr - 0x0101010101010101ull) & ~cr & 0x8080808080808080ull;
    const auto after = static_cast<unsigned char>(word >> (8 * count));
    return ((word | crBytes) & first & 0x8080808080808080ull) == 0 && Utf8StartsAlone(after);
}

/// The byte offset `count` characters after byte `from` of UTF-8 `text`, `from` being where
/// a character starts (or the end); the text's size when it has fewer.
inline std::size_t Utf8SkipClusters(std::string_view text, std::size_t from, std::uint64_t count) {
    if (std::endian::native == std::endian::little && count < 8) {
        // A few characters, most often ASCII bytes: one look at the next eight.
        const std::size_t n = text.size();
        if (from + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + from, 8);
            if (Utf8AsciiCharsAhead(word, count)) return from + count;
        } else if (from <= n) {
            // A short row's last bytes, with 0 after them: a text that ends before the
            // characters asked for has fewer.
            const std::size_t taken = std::min<std::size_t>(count, n - from);
            if (Utf8AsciiCharsAhead(Utf8LoadUpTo8(text.data() + from, n - from), taken)) {
                return from + taken;
            }
        }
    }
    return Utf8SkipClustersByRules(text, from, count);
}

/// The number of characters of UTF-8 `text`.
std::size_t Utf8ClusterCount(std::string_view text);

/// The characters of UTF-8 `text`, each as its code points (Utf8CharAt's values, so that a
/// stray byte stands for itself).
std::vector<std::u32string> Utf8Clusters(std::string_view text);

/// A code point of UTF-8 text as Utf8CharAt gives it, and its length in bytes.
struct TCodePoint {
    char32_t value;
    std::size_t length;
};

/// The code point at byte `at` (below the size) of UTF-8 `text`.
inline TCodePoint Utf8CodePointAt(std::string_view text, std::size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) return {b, 1};
    const std::size_t length = Utf8CharLength(text.data() + at, text.size() - at);
    return {Utf8CharAt(text.data() + at, length), length};
}

/// The code points of UTF-8 `text` as Utf8CharAt gives them, one per stray byte too.
std::vector<char32_t> Utf8CodePoints(std::string_view text);

/// IsAsciiUpTo for any text and count.
bool IsAsciiUpToByRules(std::string_view text, std::int64_t chars);

/// True when the first `chars` characters of UTF-8 `text` (all of them, if it has fewer)
/// are single ASCII bytes: up to there, positions count alike in bytes and in characters.
inline bool IsAsciiUpTo(std::string_view text, std::int64_t chars) {
    if (std::endian::native == std::endian::little && chars > 0 && chars < 8 && text.size() >= 8) {
        // One look at the first eight bytes: the first `chars` of them ASCII and none a CR
        // (which might join an LF), and the byte after them below 0xCC, so that it starts a
        // character of its own.
        std::uint64_t word;
        std::memcpy(&word, text.data(), 8);
        const std::uint64_t first = (std::uint64_t{1} << (8 * chars)) - 1;
        const std::uint64_t cr = word ^ 0x0D0D0D0D0D0D0D0Dull;
        const std::uint64_t crBytes = (cr - 0x0101010101010101ull) & ~cr & 0x8080808080808080ull;
        const auto after = static_cast<unsigned char>(word >> (8 * chars));
        if ((word & first & 0x8080808080808080ull) != 0) return false;
        if ((crBytes & first) == 0 && after < 0xCC) return true;
    }
    return IsAsciiUpToByRules(text, chars);
}

// ---- Characters in either encoding ----

/// The number of characters of `text`.
std::size_t CharCount(std::string_view text, TTextEncoding encoding);

/// The byte offset `count` characters after byte `from` (where a character starts), at
/// most the text's size.
inline std::size_t SkipChars(std::string_view text, std::size_t from, std::uint64_t count,
                             TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) return Utf8SkipClusters(text, from, count);
    return from + static_cast<std::size_t>(std::min<std::uint64_t>(count, text.size() - from));
}

/// The bytes of the whole characters at the start of `text` that fit in `most` bytes: all
/// of it when it fits, else those before the first character that does not fit whole.
inline std::size_t WholeCharsWithin(std::string_view text, std::size_t most,
                                    TTextEncoding encoding) {
    if (text.size() <= most) return text.size();
    if (encoding != TTextEncoding::Utf8) return most;
    std::size_t end = 0;
    for (;;) {
        const std::size_t next = Utf8ClusterEnd(text, end);
        if (next > most) return end;
        end = next;
    }
}

/// The byte offsets after the first chars[k] characters of `text` (0 for none or fewer, its
/// size beyond its end), in one walk.
std::array<std::size_t, 4> CharOffsets(std::string_view text,
                                       const std::array<std::int64_t, 4>& chars,
                                       TTextEncoding encoding);

// ---- Letter case ----

/// 'a'..'z' to 'A'..'Z'; every other byte unchanged.
void AppendAsciiUpper(std::string_view s, TTextSink& out);
/// 'A'..'Z' to 'a'..'z'; every other byte unchanged.
void AppendAsciiLower(std::string_view s, TTextSink& out);

/// Unicode's full upper-case mapping of UTF-8 text, as the root locale has it («straße»
/// becomes «STRASSE»); stray bytes stay as they are.
void AppendUtf8Upper(std::string_view s, TTextSink& out);
/// Unicode's full lower-case mapping (a capital sigma at a word's end becomes «ς»).
void AppendUtf8Lower(std::string_view s, TTextSink& out);
/// The first character in Unicode's title case, the rest in lower case.
void AppendUtf8Title(std::string_view s, TTextSink& out);

}  // namespace stravo
