/*
 * Converts between Windows-1252 bytes and UTF-16 and supplies the code page's upper-case table.
 * Decoding and encoding share one 32-entry array for 0x80..0x9F, read by index one way and
 * searched by value the other; outside that block a byte and its code point have the same number.
 * The upper-case table is computed at compile time and never changes afterwards.
 */
#include "code_page.h"

namespace stravo {
namespace {

// 0x80..0x9F; everything else maps to the code point of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Starts from the identity, so a byte without a rule below maps to itself. The accented block
// shifts by 32 as ASCII does: 0xE9 (é) becomes 0xC9 (É). 0xF7 must be skipped, or the division
// sign would turn into 0xD7, the multiplication sign.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 32);
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) table[b] = static_cast<unsigned char>(b - 32);  // 0xF7 is the division sign
    }
    table[0x9A] = 0x8A;  // š Š
    table[0x9C] = 0x8C;  // œ Œ
    table[0x9E] = 0x8E;  // ž Ž
    table[0xFF] = 0x9F;  // ÿ Ÿ
    return table;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

}  // namespace

char16_t DecodeCodePageByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

std::u16string DecodeCodePage(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[i] = DecodeCodePageByte(static_cast<unsigned char>(text[i]));
    }
    return out;
}

std::string EncodeCodePage(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Both halves must be present to count as one character. A lone surrogate falls through to
        // the search below, finds no entry and also becomes '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;  // one character outside the code page
            out.push_back('?');
            continue;
        }
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // The index found is the byte's distance from 0x80: U+20AC sits at index 0 and gives 0x80.
        // U+0080 is not in the array, so it stays '?'.
        char byte = '?';
        for (std::size_t k = 0; k < kHighControls.size(); ++k) {
            if (kHighControls[k] == c) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        out.push_back(byte);
    }
    return out;
}

const std::array<unsigned char, 256>& CodePageUpperTable() { return kUpper; }

}  // namespace stravo
