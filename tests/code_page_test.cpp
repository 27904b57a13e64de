/*
 * Pins the conversion between Windows-1252 bytes and UTF-16, and the upper case table for single
 * bytes. Decoding and encoding are checked on chosen values and as a round trip, and upper case on
 * all 256 bytes.
 */
#include "code_page.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace stravo {
namespace {

TEST(CodePage, DecodesBytesAsWindows1252) {
    // Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D unassigned; they decode to the control
    // character of the same number, so no byte is lost.
    const std::pair<unsigned char, char16_t> cases[] = {
        {0x41, u'A'},   {0x00, 0x0000}, {0x7F, 0x007F}, {0x80, 0x20AC},
        {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xDF, 0x00DF}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& [byte, expected] : cases) {
        EXPECT_EQ(DecodeCodePageByte(byte), expected) << std::hex << int(byte);
    }
    EXPECT_EQ(DecodeCodePage("a\x80z"), u"a\u20ACz");
}

TEST(CodePage, EveryByteSurvivesDecodingAndEncoding) {
    std::string all;
    // Covers 1 to 255 in one string; the zero byte is only checked in the decoding test.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(EncodeCodePage(DecodeCodePage(all)), all);
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(EncodeCodePage(u"\u0100x"), "?x");        // Ā
    EXPECT_EQ(EncodeCodePage(u"a\U0001F600b"), "a?b");  // one character, two units
    EXPECT_EQ(EncodeCodePage(u"\u20AC\u00E9"), "\x80\xE9");
}

TEST(CodePage, UpperCaseIsPinnedByteForByte) {
    // Holds only the bytes that change, each with its upper case.
    std::map<int, int> changed;
    for (int b = 'a'; b <= 'z'; ++b) changed[b] = b - 32;
    // Accented small letters and the four letters of 0x80..0x9F and 0xFF.
    const char* pairs =
        "9A8A 9C8C 9E8E E0C0 E1C1 E2C2 E3C3 E4C4 E5C5 E6C6 E7C7 E8C8 E9C9 EACA EBCB ECCC "
        "EDCD EECE EFCF F0D0 F1D1 F2D2 F3D3 F4D4 F5D5 F6D6 F8D8 F9D9 FADA FBDB FCDC FDDD "
        "FEDE FF9F";
    std::istringstream in(pairs);
    for (std::string pair; in >> pair;) {
        // Each group is two hex bytes, small letter then capital: "9A8A" maps 0x9A to 0x8A.
        changed[std::stoi(pair.substr(0, 2), nullptr, 16)] =
            std::stoi(pair.substr(2, 2), nullptr, 16);
    }
    for (int b = 0; b < 256; ++b) {
        const auto it = changed.find(b);
        // A byte without an entry must map to itself, so an unwanted change fails as surely as a
        // missing one.
        const int expected = it == changed.end() ? b : it->second;
        EXPECT_EQ(CodePageUpper(static_cast<unsigned char>(b)), expected) << std::hex << b;
    }
    // ß, µ, the division sign and the capitals stay as they are.
    for (int b : {0xDF, 0xB5, 0xF7, 0xC9, 0x8A})
        EXPECT_EQ(CodePageUpper(static_cast<unsigned char>(b)), b);
}

}  // namespace
}  // namespace stravo
