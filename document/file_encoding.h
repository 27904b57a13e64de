#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/line_end.h"
#include "document/text_encoding.h"

namespace stravo {

// How a text file's bytes stand for the rows: the forms a file is read in and written back
// in, how a file's first bytes tell its form, and conversion between the rows' two encodings.

/// The form of a file's text. Rows of a UTF-16 file or one with a byte order mark are held as
/// UTF-8; the form only says how a save writes them.
enum class TFileEncoding : std::uint8_t { Windows1252, Utf8, Utf8Bom, Utf16Le, Utf16Be };

/// How a document's rows are written to a file: the text's form and the line end.
struct TTextFormat {
    TFileEncoding encoding = TFileEncoding::Windows1252;
    TLineEnd lineEnd = TLineEnd::CrLf;
    /// The file the line end was taken from had more than one kind.
    bool mixedLineEnds = false;
    bool operator==(const TTextFormat&) const = default;
};

/// The encoding the rows of a file of this form are held in.
constexpr TTextEncoding RowEncoding(TFileEncoding form) {
    return form == TFileEncoding::Windows1252 ? TTextEncoding::Windows1252 : TTextEncoding::Utf8;
}

/// The plain form of rows in `encoding`: no byte order mark, 8-bit.
constexpr TFileEncoding PlainFileEncoding(TTextEncoding encoding) {
    return encoding == TTextEncoding::Utf8 ? TFileEncoding::Utf8 : TFileEncoding::Windows1252;
}

/// "Western (Windows-1252)", "UTF-8", "UTF-8 with BOM", "UTF-16 LE" or "UTF-16 BE".
std::string_view FileEncodingName(TFileEncoding form);

/// The byte order mark a save writes first: none, or that of UTF-8 or UTF-16.
std::string_view ByteOrderMark(TFileEncoding form);

/// How much of a file's start SniffFile looks at.
inline constexpr std::size_t kSniffBytes = 8192;

/// What the first bytes of a file tell.
struct TFileSniff {
    /// Utf8Bom, Utf16Le or Utf16Be when the start says so; else Utf8, meaning "8-bit text,
    /// UTF-8 or Windows-1252 as its bytes decide".
    TFileEncoding form = TFileEncoding::Utf8;
    /// The bytes of a byte order mark at the start, which belong to no row.
    std::size_t markBytes = 0;
    /// A byte 0 in the start of 8-bit text: the file looks like a binary file.
    bool looksBinary = false;
};

/// Reads the start of a file (its first kSniffBytes, or all of a shorter file): a UTF-8 or
/// UTF-16 byte order mark, or UTF-16 without one when it has four units or more, most of its
/// odd (or even) bytes are 0 and under a quarter of the others, and no line ends in 8-bit
/// form.
TFileSniff SniffFile(std::string_view head);

/// Stray bytes and well-formed multi-byte characters of text taken as UTF-8.
struct TUtf8Census {
    std::size_t strayBytes = 0;
    std::size_t multiByteChars = 0;
};
TUtf8Census CountUtf8(std::string_view text);

/// True when `text` has no byte beyond ASCII: it reads the same in either encoding.
bool IsAscii(std::string_view text);

/// Whether 8-bit text with this census is UTF-8: when every byte is well-formed, or when its
/// multi-byte characters are at least ten times as many as its stray bytes.
constexpr bool ReadsAsUtf8(const TUtf8Census& census) {
    return census.strayBytes == 0 || census.multiByteChars / 10 >= census.strayBytes;
}

// ---- Conversions. Each writes into `out`, which must have room for the largest result
// given; each returns the bytes written. ----

/// UTF-16 bytes to UTF-8: at most 3 bytes out per 2 in (plus 3 for an odd last byte). A
/// surrogate without its pair, or an odd last byte, becomes U+FFFD and counts in `replaced`.
/// Nothing is written beyond the bytes returned, so that two threads may decode two parts of
/// a text side by side (cut anywhere but inside a pair of surrogates).
std::size_t Utf16ToUtf8(std::string_view bytes, bool bigEndian, char* out, std::size_t& replaced);

/// The bytes Utf16ToUtf8 gives for `bytes`, counted without writing them.
std::size_t Utf16ToUtf8Length(std::string_view bytes, bool bigEndian);

/// UTF-8 text to UTF-16 bytes: at most 2 bytes out per byte in. A stray byte becomes U+FFFD.
std::size_t Utf8ToUtf16(std::string_view text, bool bigEndian, char* out);

/// Windows-1252 text to UTF-8: at most 3 bytes out per byte in (and writes 1 byte beyond).
std::size_t Windows1252ToUtf8(std::string_view text, char* out);

/// True when every character of UTF-8 `text` is one of Windows-1252 (no stray byte).
bool FitsWindows1252(std::string_view text);

/// True when Windows-1252 has every character of typed UTF-16 `text`.
bool FitsWindows1252(std::u16string_view text);

/// UTF-8 text that FitsWindows1252 to Windows-1252: at most one byte out per byte in.
std::size_t Utf8ToWindows1252(std::string_view text, char* out);

/// The room converting `size` bytes from one row encoding to the other needs.
constexpr std::size_t MaxConvertedSize(std::size_t size, TTextEncoding to) {
    return to == TTextEncoding::Utf8 ? 3 * size + 1 : size;
}

/// Converts `text` from the other row encoding to `to` (which it must fit); returns the bytes
/// written to `out`, which has room for MaxConvertedSize.
std::size_t ConvertText(std::string_view text, TTextEncoding to, char* out);

}  // namespace stravo
