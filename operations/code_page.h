#pragma once

#include <array>
#include <string>
#include <string_view>

namespace stravo {

// Texts are bytes in Windows-1252. This unit is the only place that knows the code page.

/// The Unicode character a Windows-1252 byte stands for; the five bytes the code page leaves
/// undefined (81, 8D, 8F, 90, 9D) stand for the control characters of the same number.
char16_t DecodeCodePageByte(unsigned char byte);

/// A byte text as UTF-16, one unit per byte.
std::u16string DecodeCodePage(std::string_view text);

/// UTF-16 text as bytes; a character the code page cannot hold becomes '?' (a surrogate
/// pair, one character, becomes one '?').
std::string EncodeCodePage(std::u16string_view text);

/// The code page's own upper case, one byte to one byte: a-z, the accented small letters
/// and š œ ž ÿ to their capitals; ß, µ and every other byte unchanged.
const std::array<unsigned char, 256>& CodePageUpperTable();

inline unsigned char CodePageUpper(unsigned char byte) { return CodePageUpperTable()[byte]; }

}  // namespace stravo
