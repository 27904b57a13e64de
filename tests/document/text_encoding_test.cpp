/*
 * Checks conversion between bytes and UTF-16 text in two encodings, and the upper-casing that goes
 * with them, against fixed tables and slower reference computations. The Windows-1252 tests pin
 * decoding, encoding and case byte by byte, then tie the code page's case table to Unicode's
 * through SimpleUpper. The UTF-8 tests cover decoding and encoding, then compare the block-wise
 * well-formedness checks with WalkedWellFormed, a plain walk that goes one character at a time.
 * Random texts come from a generator with a fixed seed, so the round number in a failure message
 * is enough to reproduce it.
 */
#include "document/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stravo {
namespace {

TEST(Windows1252, DecodesBytesAsWindows1252) {
    const std::pair<unsigned char, char16_t> cases[] = {
        {0x41, u'A'},   {0x00, 0x0000}, {0x7F, 0x007F}, {0x80, 0x20AC},
        {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xDF, 0x00DF}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& [byte, expected] : cases) {
        // The cast to int makes the message show a hexadecimal number; an unsigned char would be
        // streamed as a raw character.
        EXPECT_EQ(DecodeWindows1252Byte(byte), expected) << std::hex << int(byte);
    }
    EXPECT_EQ(DecodeText("a\x80z", TTextEncoding::Windows1252), u"a\u20ACz");
}

TEST(Windows1252, EveryByteSurvivesDecodingAndEncoding) {
    std::string all;
    // Bytes without a printable character must survive too: 0x81 decodes to U+0081, as the table
    // above expects, and has to encode back to 0x81.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(EncodeText(DecodeText(all, TTextEncoding::Windows1252), TTextEncoding::Windows1252),
              all);
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(EncodeText(u"\u0100x", TTextEncoding::Windows1252), "?x");  // Ā
    EXPECT_EQ(EncodeText(u"a\U0001F600b", TTextEncoding::Windows1252),
              "a?b");  // one character, two units
    EXPECT_EQ(EncodeText(u"\u20AC\u00E9", TTextEncoding::Windows1252), "\x80\xE9");
}

TEST(Windows1252, UpperCaseIsPinnedByteForByte) {
    std::map<int, int> changed;
    // In ASCII a small letter lies 32 above its capital: 'a' is 97 and becomes 65, 'A'.
    for (int b = 'a'; b <= 'z'; ++b) changed[b] = b - 32;
    // Accented small letters and the four letters of 0x80..0x9F and 0xFF.
    const char* pairs =
        "9A8A 9C8C 9E8E E0C0 E1C1 E2C2 E3C3 E4C4 E5C5 E6C6 E7C7 E8C8 E9C9 EACA EBCB ECCC "
        "EDCD EECE EFCF F0D0 F1D1 F2D2 F3D3 F4D4 F5D5 F6D6 F8D8 F9D9 FADA FBDB FCDC FDDD "
        "FEDE FF9F";
    std::istringstream in(pairs);
    // Each group of four hexadecimal digits is a small letter's byte followed by its capital's, so
    // "9A8A" records that 0x9A becomes 0x8A.
    for (std::string pair; in >> pair;) {
        changed[std::stoi(pair.substr(0, 2), nullptr, 16)] =
            std::stoi(pair.substr(2, 2), nullptr, 16);
    }
    // Bytes missing from the map are expected to stay unchanged, so a mapping too many fails here
    // just as a missing one does.
    for (int b = 0; b < 256; ++b) {
        const auto it = changed.find(b);
        const int expected = it == changed.end() ? b : it->second;
        EXPECT_EQ(Windows1252Upper(static_cast<unsigned char>(b)), expected) << std::hex << b;
    }
    // ß, µ, the division sign and the capitals stay as they are.
    for (int b : {0xDF, 0xB5, 0xF7, 0xC9, 0x8A}) {
        EXPECT_EQ(Windows1252Upper(static_cast<unsigned char>(b)), b);
    }
}

TEST(Windows1252, LettersWithoutACapitalInTheCodePageComeBackFromUnicodesCapital) {
    int found = 0;
    for (int b = 0x80; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t c = DecodeWindows1252Byte(byte);
        const char32_t capital = SimpleUpper(c);
        // What remains are letters that the code page leaves alone although Unicode has a capital
        // for them. Byte 0xB5 is one: it decodes to U+00B5, whose simple capital U+039C must lead
        // back to U+00B5. Byte 0xFF is skipped because its capital is in the code page, at 0x9F.
        if (Windows1252Upper(byte) != byte || capital == c) continue;
        EXPECT_EQ(Windows1252LetterOfCapital(capital), c) << std::hex << b;
        ++found;
    }
    EXPECT_GE(found, 2);  // µ and ƒ at least; ß has a capital only in full case mapping
    EXPECT_EQ(Windows1252LetterOfCapital(0x1E9E), U'\u00DF');
    EXPECT_EQ(Windows1252LetterOfCapital(0x03BC), U'\u00B5');  // μ, another case of µ
    EXPECT_EQ(Windows1252LetterOfCapital(U'A'), U'A');
}

TEST(TextEncoding, NamesBothEncodings) {
    EXPECT_EQ(EncodingName(TTextEncoding::Utf8), "UTF-8");
    EXPECT_EQ(EncodingName(TTextEncoding::Windows1252), "Western (Windows-1252)");
}

TEST(Utf8, ShowsCharactersAndEachInvalidByteAsReplacementCharacter) {
    const struct {
        std::string bytes;
        std::u16string shown;
    } cases[] = {
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", u"\u65E5\u672C\u8A9E"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xEF\xBB\xBF"
         "a",
         u"\uFEFFa"},  // a byte order mark is a character
        {"a\xE9"
         "b",
         u"a\uFFFDb"},                                      // a Windows-1252 e acute
        {"\xE6\x97", u"\uFFFD\uFFFD"},                      // a character cut short: two bytes
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeText(c.bytes, TTextEncoding::Utf8), c.shown) << c.bytes;
        // Looking for U+FFFD in the expected text tells whether the bytes were malformed only as
        // long as no case holds a genuine, well-encoded U+FFFD. Keep that so when adding cases.
        EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.shown.find(u'\uFFFD') == std::u16string::npos)
            << c.bytes;
    }
}

TEST(Utf8, TypedTextIsStoredAsUtf8) {
    EXPECT_EQ(EncodeText(u"\u00E9\u2013", TTextEncoding::Utf8), "\xC3\xA9\xE2\x80\x93");
    EXPECT_EQ(EncodeText(u"\u2192\u65E5\u672C", TTextEncoding::Utf8),
              "\xE2\x86\x92\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(EncodeText(u"\U0001F600", TTextEncoding::Utf8), "\xF0\x9F\x98\x80");
    // A surrogate without its partner has no UTF-8 form, so it is stored as the three bytes of
    // U+FFFD.
    EXPECT_EQ(EncodeText(std::u16string(1, u'\xD800') + u"x", TTextEncoding::Utf8),
              "\xEF\xBF\xBDx");
}

/// Whether every byte of `text` is part of a well-formed sequence, one character at a time.
bool WalkedWellFormed(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8CharLength(text.data() + i, text.size() - i);
        // A length of 1 is right for ASCII, but a byte of 0x80 or more is never a whole character,
        // so here it marks a malformed one.
        if (length == 1 && static_cast<unsigned char>(text[i]) >= 0x80) return false;
        i += length;
    }
    return true;
}

TEST(Utf8, WellFormedCheckAgreesWithTheCharacterWalk) {
    // Long texts, so that the 16-, 32- and 128-byte steps meet every kind of character at
    // every place, block ends and stretches of ASCII included, and a 0 byte anywhere.
    const std::string ascii(100, 'a');
    const std::string pieces[] = {"a",
                                  "\xC3\xA9",
                                  "\xE2\x80\x93",
                                  "\xF0\x9F\x98\x80",
                                  "0123456789abcdef",
                                  ascii,
                                  std::string(1, '\0'),
                                  "\xE9",
                                  "\xBF",
                                  "\xE6\x97",
                                  "\xF4\x90\x80\x80"};
    // This is also the index of the 0 byte. Even rounds draw from pieces 0 to 5 and odd ones from
    // 0 to 6, while the malformed ones are 7 to 10, so the order of the array matters.
    constexpr std::size_t kWellFormed = 6;  // the pieces before are well-formed, the 0 too
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 200);
        const bool zeros = round % 2 == 1;
        for (int i = 0; i < count; ++i) {
            // Mostly well-formed pieces, so that many texts are well-formed as a whole.
            const std::size_t piece = random() % 100 < 98
                                          ? random() % (zeros ? kWellFormed + 1 : kWellFormed)
                                          : kWellFormed + 1 + random() % 4;
            text += pieces[piece];
        }
        // The walk decides, not the choice of pieces, because malformed pieces can join into a
        // good character: "\xE6\x97" followed by "\xBF" is well-formed.
        EXPECT_EQ(IsWellFormedUtf8(text), WalkedWellFormed(text)) << round;

        // Without a 0 byte, find returns npos and the minimum turns it into the text's size, the
        // end expected in that case.
        const std::size_t zero = std::min(text.find('\0'), text.size());
        const bool expected = WalkedWellFormed(std::string_view(text).substr(0, zero));
        for (const auto check : {IsWellFormedUtf8UpToZero, IsWellFormedUtf8UpToZeroPortably}) {
            std::size_t end = std::string::npos;
            EXPECT_EQ(check(text, end), expected) << round;
            // The reported end is compared only for well-formed texts; after a failure its value
            // is left open.
            if (expected) {
                EXPECT_EQ(end, zero) << round;
            }
        }
    }
}

TEST(Utf8, CharacterCutShortBeforeAStretchOfAsciiIsFound) {
    // Wherever it falls in a block, a character that the ASCII after it cuts short is wrong.
    const auto between = [](std::size_t at, std::string_view character) {
        std::string text(at, 'a');
        text += character;
        text.append(300, 'b');
        return text;
    };
    // Moving the start one byte at a time puts the character across block boundaries as well: at
    // 31, its first byte ends one 32-byte block and its second begins the next.
    for (std::size_t at = 0; at < 300; ++at) {
        EXPECT_TRUE(IsWellFormedUtf8(between(at, "\xE6\x97\xA5"))) << at;
        EXPECT_FALSE(IsWellFormedUtf8(between(at, "\xE6\x97"))) << at;
        EXPECT_FALSE(IsWellFormedUtf8(between(at, "\xF0\x9F\x98"))) << at;
    }
}

TEST(Utf8, SimpleUpperCaseComesFromTheUnicodeData) {
    // Simple mapping gives one code point for one, so U+00DF stays as it is instead of becoming
    // two letters. Values standing for invalid bytes must also come back unchanged.
    const std::pair<char32_t, char32_t> cases[] = {
        {U'a', U'A'},           {U'\u00E9', U'\u00C9'},
        {U'\u03C3', U'\u03A3'}, {U'\u03C2', U'\u03A3'},
        {U'\u017F', U'S'},      {U'\u0131', U'I'},
        {U'\u00B5', U'\u039C'}, {U'\u03BC', U'\u039C'},
        {U'\u00DF', U'\u00DF'}, {U'\u212A', U'\u212A'},
        {U'1', U'1'},           {kInvalidByteBase + 0xE9, kInvalidByteBase + 0xE9},
    };
    for (const auto& [c, upper] : cases) {
        EXPECT_EQ(SimpleUpper(c), upper) << std::hex << std::uint32_t{c};
    }
}

// The characters that match a given upper case, against a walk over every code point.
TEST(Utf8, CharsWithUpperAreAllThatUpperCaseTo) {
    std::map<char32_t, std::vector<char32_t>> byUpper;
    for (char32_t c = 0; c < 0x110000; ++c) {
        // Jumps over the surrogates, U+D800 to U+DFFF, which are not characters.
        if (c == 0xD800) c = 0xE000;
        byUpper[SimpleUpper(c)].push_back(c);
    }
    for (const char32_t upper :
         {U'A', U'I', U'K', U'S', U'\u03A3', U'\u1E9E', U'1', U'\U00010400'}) {
        ASSERT_TRUE(byUpper.count(upper) != 0) << static_cast<unsigned>(upper);
    }
    std::size_t changed = 0;
    for (const auto& [upper, chars] : byUpper) {
        // Code points such as '1' form a group of one; skipping them keeps the count below to
        // capitals that other characters map to.
        if (chars.size() == 1 && chars[0] == upper) continue;  // upper-cases to itself alone
        ++changed;
        std::vector<char32_t> got = CharsWithUpper(upper);
        // The groups were filled in ascending order, 'S' holding U+0053, U+0073 and U+017F, so
        // sorting makes the comparison independent of the order in which the function returns
        // them.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, chars) << "upper case U+" << std::hex << static_cast<unsigned>(upper);
    }
    // Guards against a loop that passes because it compared next to nothing, as it would if
    // SimpleUpper returned its argument unchanged.
    EXPECT_GT(changed, 1000U);
    EXPECT_EQ(CharsWithUpper(U'1'), std::vector<char32_t>{U'1'});
}

}  // namespace
}  // namespace stravo
