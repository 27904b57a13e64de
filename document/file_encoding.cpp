#include "document/file_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace stravo {
namespace {

/// The Windows-1252 byte of a character of 0x80 and up, or -1 when the code page lacks it.
int Windows1252ByteOf(char32_t c) {
    if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        if (DecodeWindows1252Byte(static_cast<unsigned char>(byte)) == c) return byte;
    }
    return -1;
}

/// The length of the run of ASCII bytes at the start of `text`, 16 bytes at a time (the
/// bytes after the last whole block of 16 are not looked at).
std::size_t AsciiRun16(std::string_view text) {
    std::size_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const int high = _mm_movemask_epi8(chunk);
        if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
    }
#endif
    return i;
}

}  // namespace

std::string_view FileEncodingName(TFileEncoding form) {
    switch (form) {
        case TFileEncoding::Utf8:
            return "UTF-8";
        case TFileEncoding::Utf8Bom:
            return "UTF-8 with BOM";
        case TFileEncoding::Utf16Le:
            return "UTF-16 LE";
        case TFileEncoding::Utf16Be:
            return "UTF-16 BE";
        case TFileEncoding::Windows1252:
            break;
    }
    return "Western (Windows-1252)";
}

std::string_view ByteOrderMark(TFileEncoding form) {
    switch (form) {
        case TFileEncoding::Utf8Bom:
            return "\xEF\xBB\xBF";
        case TFileEncoding::Utf16Le:
            return "\xFF\xFE";
        case TFileEncoding::Utf16Be:
            return "\xFE\xFF";
        default:
            return {};
    }
}

TFileSniff SniffFile(std::string_view head) {
    head = head.substr(0, kSniffBytes);
    TFileSniff sniff;
    if (head.starts_with("\xEF\xBB\xBF")) return {TFileEncoding::Utf8Bom, 3, false};
    if (head.starts_with("\xFF\xFE")) return {TFileEncoding::Utf16Le, 2, false};
    if (head.starts_with("\xFE\xFF")) return {TFileEncoding::Utf16Be, 2, false};
    // Without a mark, UTF-16 shows as a 0 in most of the bytes on one side of its units (the
    // high bytes of Latin text), and a line end is always a whole unit.
    const std::size_t units = head.size() / 2;
    std::size_t zeroEven = 0;
    std::size_t zeroOdd = 0;
    bool eightBitBreakLe = false;  // CR or LF as a low byte whose high byte is not 0
    bool eightBitBreakBe = false;
    for (std::size_t u = 0; u < units; ++u) {
        const char even = head[2 * u];
        const char odd = head[2 * u + 1];
        zeroEven += even == '\0' ? 1 : 0;
        zeroOdd += odd == '\0' ? 1 : 0;
        eightBitBreakLe |= (even == '\n' || even == '\r') && odd != '\0';
        eightBitBreakBe |= (odd == '\n' || odd == '\r') && even != '\0';
    }
    // A few bytes tell nothing clearly.
    constexpr std::size_t kFewestUnits = 4;
    if (units >= kFewestUnits && zeroOdd * 2 > units && zeroEven * 4 < units && !eightBitBreakLe) {
        return {TFileEncoding::Utf16Le, 0, false};
    }
    if (units >= kFewestUnits && zeroEven * 2 > units && zeroOdd * 4 < units && !eightBitBreakBe) {
        return {TFileEncoding::Utf16Be, 0, false};
    }
    sniff.looksBinary = head.find('\0') != std::string_view::npos;
    return sniff;
}

bool IsAscii(std::string_view text) {
    const std::size_t run = AsciiRun16(text);
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(run), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TUtf8Census CountUtf8(std::string_view text) {
    TUtf8Census census;
    for (std::size_t i = 0; i < text.size();) {
        i += AsciiRun16(text.substr(i));
        if (i >= text.size()) break;
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8CharLength(text.data() + i, text.size() - i);
        if (length == 1) {
            ++census.strayBytes;
        } else {
            ++census.multiByteChars;
        }
        i += length;
    }
    return census;
}

std::size_t Windows1252ToUtf8(std::string_view text, char* out) {
    // Each byte's UTF-8 form, worked out once from the code page: four bytes to copy, and
    // how many of them count.
    struct TForm {
        std::array<char, 4> bytes;
        std::size_t length;
    };
    static const std::array<TForm, 256> forms = [] {
        std::array<TForm, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b) {
            table[b].length = PutUtf8(DecodeWindows1252Byte(static_cast<unsigned char>(b)),
                                      table[b].bytes.data());
        }
        return table;
    }();
    char* const start = out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t ascii = AsciiRun16(text.substr(i));
        std::memcpy(out, text.data() + i, ascii);
        out += ascii;
        i += ascii;
        for (const std::size_t stop = std::min(text.size(), i + 16); i < stop; ++i) {
            const TForm& form = forms[static_cast<unsigned char>(text[i])];
            std::memcpy(out, form.bytes.data(), 4);  // room for the most: 3 per byte, and 1 more
            out += form.length;
        }
    }
    return static_cast<std::size_t>(out - start);
}

bool FitsWindows1252(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        i += AsciiRun16(text.substr(i));
        if (i >= text.size()) break;
        const std::size_t length = Utf8CharLength(text.data() + i, text.size() - i);
        const char32_t c = Utf8CharAt(text.data() + i, length);
        if (c >= 0x80 && (c >= kInvalidByteBase || Windows1252ByteOf(c) < 0)) return false;
        i += length;
    }
    return true;
}

bool FitsWindows1252(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c >= 0x80 && ((c >= 0xD800 && c <= 0xDFFF) || Windows1252ByteOf(c) < 0)) return false;
    }
    return true;
}

std::size_t Utf8ToWindows1252(std::string_view text, char* out) {
    char* const start = out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t ascii = AsciiRun16(text.substr(i));
        std::memcpy(out, text.data() + i, ascii);
        out += ascii;
        i += ascii;
        if (i >= text.size()) break;
        const std::size_t length = Utf8CharLength(text.data() + i, text.size() - i);
        const char32_t c = Utf8CharAt(text.data() + i, length);
        const int byte = c < 0x80 ? static_cast<int>(c) : Windows1252ByteOf(c);
        *out++ = static_cast<char>(byte < 0 ? '?' : byte);
        i += length;
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t ConvertText(std::string_view text, TTextEncoding to, char* out) {
    return to == TTextEncoding::Utf8 ? Windows1252ToUtf8(text, out) : Utf8ToWindows1252(text, out);
}

}  // namespace stravo
