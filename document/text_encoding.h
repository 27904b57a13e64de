#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stravo {

// This unit is the only place that knows how bytes stand for characters, in both encodings
// a document may have.

/// How a document's bytes stand for characters. In Windows-1252 a character is one byte; in
/// UTF-8 it is one well-formed sequence, or one byte that is part of none.
enum class TTextEncoding : std::uint8_t { Windows1252, Utf8 };

/// "UTF-8" or "Western (Windows-1252)".
std::string_view EncodingName(TTextEncoding encoding);

/// Bytes as UTF-16 for showing: in UTF-8 every byte outside a well-formed sequence shows as
/// U+FFFD; in Windows-1252 one unit per byte; a byte 0 shows as U+2400.
std::u16string DecodeText(std::string_view text, TTextEncoding encoding);

/// The UTF-16 units of DecodeText(text, encoding), worked out without making them.
std::size_t DecodedLength(std::string_view text, TTextEncoding encoding);

/// Typed UTF-16 text as bytes. UTF-8 keeps every character (a lone surrogate becomes
/// U+FFFD); Windows-1252 turns a character it lacks into '?'.
std::string EncodeText(std::u16string_view text, TTextEncoding encoding);

// ---- Windows-1252 ----

/// The Unicode character a Windows-1252 byte stands for; the five bytes the code page leaves
/// undefined (81, 8D, 8F, 90, 9D) stand for the control characters of the same number.
char16_t DecodeWindows1252Byte(unsigned char byte);

/// The character that shows a byte 0: the picture of its control character.
inline constexpr char16_t kNullPicture = 0x2400;

/// The character a Windows-1252 byte shows as: DecodeWindows1252Byte, a byte 0 as kNullPicture.
inline char16_t ShownWindows1252Byte(unsigned char byte) {
    return byte == 0 ? kNullPicture : DecodeWindows1252Byte(byte);
}

/// The code page's own upper case, one byte to one byte: a-z, the accented small letters
/// and š œ ž ÿ to their capitals; ß, µ and every other byte unchanged.
const std::array<unsigned char, 256>& Windows1252UpperTable();

inline unsigned char Windows1252Upper(unsigned char byte) { return Windows1252UpperTable()[byte]; }

/// For a capital that Unicode gives a letter of the code page that has none in it (µ, ß, ƒ),
/// that letter, which the code page's upper case leaves as it is; any other `c` unchanged.
char32_t Windows1252LetterOfCapital(char32_t c);

// ---- UTF-8 ----

/// A character of UTF-8 text: a scalar value, or for a byte outside any well-formed sequence
/// kInvalidByteBase plus that byte, so that such a byte equals only itself.
inline constexpr char32_t kInvalidByteBase = 0x110000;

/// The byte length of the character starting at `p` (1 to 4), `n` >= 1 bytes being there: a
/// well-formed sequence as Unicode's table of well-formed byte sequences allows (no overlong
/// form, no surrogate, nothing above U+10FFFF), or 1 for a byte that starts none.
inline std::size_t Utf8CharLength(const char* p, std::size_t n) {
    const auto b = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    const unsigned lead = b(0);
    if (lead < 0xC2) return 1;  // ASCII, a stray continuation byte or an overlong lead
    const auto cont = [&](std::size_t i) { return (b(i) & 0xC0) == 0x80; };
    if (lead < 0xE0) return n >= 2 && cont(1) ? 2 : 1;
    if (lead < 0xF0) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return n >= 3 && b(1) >= low && b(1) <= high && cont(2) ? 3 : 1;
    }
    if (lead < 0xF5) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return n >= 4 && b(1) >= low && b(1) <= high && cont(2) && cont(3) ? 4 : 1;
    }
    return 1;
}

/// The character at `p` of its Utf8CharLength `length`.
inline char32_t Utf8CharAt(const char* p, std::size_t length) {
    const auto b = [p](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(p[i]));
    };
    switch (length) {
        case 2:
            return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3:
            return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        case 4:
            return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
        default:
            return b(0) < 0x80 ? b(0) : kInvalidByteBase + b(0);
    }
}

/// Whether `byte` continues a UTF-8 sequence rather than starting one.
inline bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/// Where the code point after the one that starts at `at` (below the size) starts.
inline std::size_t Utf8NextCodePoint(std::string_view text, std::size_t at) {
    return at + Utf8CharLength(text.data() + at, text.size() - at);
}

/// The byte offset `count` code points on from `at`, a place where one starts; at most the
/// size.
inline std::size_t Utf8SkipCodePoints(std::string_view text, std::size_t at, std::size_t count) {
    for (; count > 0 && at < text.size(); --count) at = Utf8NextCodePoint(text, at);
    return at;
}

/// Where the code point that holds byte `at` starts: the nearest lead byte before it whose
/// sequence reaches it, else `at` itself.
std::size_t Utf8CodePointStart(std::string_view text, std::size_t at);

/// The byte offset `count` code points before `at`, a place where a walk from the start
/// finds one ending; at least 0.
std::size_t Utf8SkipCodePointsBack(std::string_view text, std::size_t at, std::size_t count);

/// The code points of UTF-8 `text`, a stray byte counting as one.
std::uint64_t Utf8CodePointCount(std::string_view text);

/// A place to cut UTF-8 text near `at` (at least 4, below the size) that splits no
/// character: the last one at most three bytes back where no continuation byte stands, or
/// `at` itself when there is none (no sequence is that long).
inline std::size_t Utf8CutBefore(std::string_view text, std::size_t at) {
    const auto continues = [&](std::size_t i) {
        return IsUtf8Continuation(static_cast<unsigned char>(text[i]));
    };
    std::size_t cut = at;
    while (cut > at - 3 && continues(cut)) --cut;
    return continues(cut) ? at : cut;
}

/// Where the last code point of UTF-8 `text` starts when more bytes may follow and complete
/// it: after the last ASCII byte or at the last lead byte among the last four; the size when
/// neither stands there.
std::size_t Utf8OpenTailStart(std::string_view text);

/// Writes the UTF-8 bytes of scalar value `c` at `out`; returns how many (1 to 4).
inline std::size_t PutUtf8(char32_t c, char* out) {
    const auto byte = [](char32_t b) { return static_cast<char>(b); };
    if (c < 0x80) {
        out[0] = byte(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = byte(0xC0 | c >> 6);
        out[1] = byte(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = byte(0xE0 | c >> 12);
        out[1] = byte(0x80 | (c >> 6 & 0x3F));
        out[2] = byte(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | c >> 18);
    out[1] = byte(0x80 | (c >> 12 & 0x3F));
    out[2] = byte(0x80 | (c >> 6 & 0x3F));
    out[3] = byte(0x80 | (c & 0x3F));
    return 4;
}

/// Appends the bytes of a character (a scalar value or an invalid byte's) as UTF-8.
void AppendUtf8(char32_t c, std::string& out);

/// True when every byte of `text` is part of a well-formed UTF-8 sequence. Fast on ASCII.
bool IsWellFormedUtf8(std::string_view text);

/// IsWellFormedUtf8 of `text` up to its first byte 0, in one pass; when true, `end` learns
/// where that byte is (the size, when there is none).
bool IsWellFormedUtf8UpToZero(std::string_view text, std::size_t& end);

/// IsWellFormedUtf8UpToZero as a processor without AVX2 runs it.
bool IsWellFormedUtf8UpToZeroPortably(std::string_view text, std::size_t& end);

char32_t SimpleUpperBeyondAscii(char32_t c);

/// Unicode's simple upper-case mapping of a character; itself when it has none, and an
/// invalid byte's character is itself.
inline char32_t SimpleUpper(char32_t c) {
    if (c < 0x80) return c - 'a' < 26 ? c - 32 : c;
    return SimpleUpperBeyondAscii(c);
}

char32_t SimpleFoldBeyondAscii(char32_t c);

/// Unicode's simple case folding of a character (mostly to its small letter); itself when it
/// has none, and an invalid byte's character is itself.
inline char32_t SimpleFold(char32_t c) {
    if (c < 0x80) return c - 'A' < 26 ? c + 32 : c;
    return SimpleFoldBeyondAscii(c);
}

/// Whether a character is one of Unicode's White_Space characters; an invalid byte's is not.
bool IsWhiteSpaceChar(char32_t c);

/// Every character whose simple upper-case mapping is `upper`.
std::vector<char32_t> CharsWithUpper(char32_t upper);

/// True when every byte of `text` is ASCII and no character outside ASCII has the simple
/// upper case of one of them: matching that ignores case then works on its bytes alone.
bool MatchesAsciiOnly(std::string_view text);

}  // namespace stravo
