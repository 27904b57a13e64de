/*
 * Pins down the text functions that line operations are built from: cutting, finding, replacing,
 * ASCII case, blankness and reading numbers. Tables of hand-worked cases fix the rules, and random
 * or exhaustive texts then compare the fast forms with slow, literal ones. Cutting, finding and
 * replacing are run in Windows-1252 here, where one byte is one character, so lengths and
 * positions can be read straight off the literals. The random generators have fixed seeds, so a
 * failing round comes back on the next run.
 */
#include "operations/text_primitives.h"
#include "operations/number_field.h"
#include "operations/replacers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/replace_reference.h"

namespace stravo {
namespace {

TEST(SubText, ClipsToTheText) {
    struct Case {
        std::string s;
        std::int64_t from, count;
        std::string expected;
    };
    // Positions count from 1. A start before the text is moved to its first character without
    // shortening the count, so from -5 with count 3 gives "abc", not an empty text. A count
    // running past the end is clipped: from 5 with count 10 gives "ef". A start past the end, or a
    // count of zero or less, gives nothing.
    const std::vector<Case> cases = {
        {"abcdef", 3, 2, "cd"},
        {"abcdef", 0, 3, "abc"},
        {"abcdef", -5, 3, "abc"},
        {"abcdef", 5, 10, "ef"},
        {"abcdef", 7, 1, ""},
        {"abcdef", 2, 0, ""},
        {"abcdef", 2, -1, ""},
        {"", 1, 5, ""},
        {"abcdef", 1, kToEnd, "abcdef"},
        {"abcdef", 2147483648LL, kToEnd, ""},
        {"abcdef", -2147483648LL, 2, "ab"},
        {"abcdef", 6, 1, "f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubText(c.s, c.from, c.count, TTextEncoding::Windows1252), c.expected)
            << c.s << " " << c.from << " " << c.count;
    }
}

TEST(FindTextAt, FindsTheFirstExactOccurrence) {
    constexpr std::size_t kNone = std::string_view::npos;
    struct Case {
        std::string pattern, s;
        std::size_t expected;
    };
    // Unlike SubText's positions, the result is a zero-based offset: "cd" in "abcdcd" is at 2.
    // Case matters here, and an empty pattern is not found anywhere.
    const std::vector<Case> cases = {
        {"cd", "abcdcd", 2},    {"CD", "abcd", kNone}, {"", "abc", kNone}, {"a", "", kNone},
        {"abcd", "abc", kNone}, {"c", "abc", 2},       {"abc", "abc", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindTextAt(c.pattern, c.s, TTextEncoding::Windows1252), c.expected)
            << c.pattern << " in " << c.s;
    }
}

// Shared by the whole-pattern and per-character tests; in the latter `pattern` is a set of
// characters, not a sequence.
struct ReplaceCase {
    std::string s, pattern, replacement, expected;
};

TEST(ReplaceAllNoCase, ReplacesLeftToRightWithoutOverlaps) {
    // Inserted text is not searched again, so "xAx" with "a" to "aa" stops at "xaax". After a
    // match the search goes on behind it: "aaa" with "aa" to "b" leaves one "a" and gives "ba".
    const std::vector<ReplaceCase> cases = {
        {"Apple apple APPLE", "apple", "pear", "pear pear pear"},
        {"aaa", "aa", "b", "ba"},
        {"xAx", "a", "aa", "xaax"},
        {"a.b.c", ".", "", "abc"},
        {"abc", "", "x", "abc"},
        {"ab", "abc", "x", "ab"},
        {"", "a", "x", ""},
        {"One two ONE", "one", "1", "1 two 1"},
        {"banana", "ANA", "_", "b_na"},
        {"caf\xE9 CAF\xC9", "\xE9", "e", "cafe CAFe"},  // é and É are one letter to the code page
        {"\xFF\x9F", "\xFF", "y", "yy"},                // ÿ and Ÿ
        {"\xDF\xDF", "ss", "x", "\xDF\xDF"},            // ß has no one-byte capital
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(ReplaceAllNoCase(c.s, c.pattern, c.replacement, TTextEncoding::Windows1252),
                  c.expected)
            << c.s << " / " << c.pattern;
    }
}

TEST(ReplaceAllNoCase, AgreesWithTheLiteralReplacementOnRandomTexts) {
    // Letters with their capitals (also past ASCII), and texts long enough to be searched
    // sixteen bytes at a time with a last, overlapping block.
    const std::string alphabet = "aAbB \xE9\xC9\xFF\x9F";
    std::mt19937 random(5);
    auto text = [&](std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 4000; ++round) {
        const std::string s = text(random() % 70);
        // The pattern has one to four bytes and is never empty, while the replacement may be,
        // which covers plain deletion. Texts run from 0 to 69 bytes, so some are shorter than
        // their pattern.
        const std::string pattern = text(1 + random() % 4);
        const std::string replacement = text(random() % 3);
        ASSERT_EQ(ReplaceAllNoCase(s, pattern, replacement, TTextEncoding::Windows1252),
                  testing_reference::ReplaceNoCase(s, pattern, replacement))
            << s << " / " << pattern;
    }
}

TEST(ReplaceEachChar, ReplacesEachCharacterOfTheSetInTurn) {
    // Each character of the set makes its own pass over the result of the one before. For "ab"
    // with set "ab" and "bb", the first pass gives "bbb" and the second doubles each b to
    // "bbbbbb". In "a.b" the dot becomes "()", then the later "(" in the set turns that into
    // "())". Case is ignored, so "A" also replaces "a".
    const std::vector<ReplaceCase> cases = {
        {"Xylophone x", "x", "_", "_ylophone _"},
        {"a1b2", "0123456789", "", "ab"},
        {"ab", "ab", "bb", "bbbbbb"},
        {"abc", "", "x", "abc"},
        {"", "abc", "x", ""},
        {"Banana", "a", "o", "Bonono"},
        {"Banana", "A", "o", "Bonono"},
        {"a.b", ".-~:,[]{}-+-@#$%^&*(!`|<>?/ __ ", "()", "a())b"},
        {"it's (a) test!", ")", "", "it's (a test!"},
        {"x-y", "--", "+", "x+y"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(ReplaceEachChar(c.s, c.pattern, c.replacement, TTextEncoding::Windows1252),
                  c.expected)
            << c.s << " / " << c.pattern;
        // Checks the reference itself against the hand-worked results, since the random comparison
        // below relies on it.
        EXPECT_EQ(testing_reference::ReplaceEachCharInTurn(c.s, c.pattern, c.replacement),
                  c.expected);
    }
}

// The one-pass form against the literal one pass per set character, on random texts over a
// small alphabet so that sets, replacements and lines keep meeting each other.
TEST(ReplaceEachChar, OnePassAgreesWithSequentialPasses) {
    std::mt19937 random(7);
    const std::string alphabet = "aAbB.-\xE9\xC9 ";
    auto text = [&](std::size_t most) {
        std::string s(random() % (most + 1), ' ');
        for (char& c : s) c = alphabet[random() % alphabet.size()];
        return s;
    };
    // The short sets and replacements also bound the output: at most five passes, each at most
    // tripling, make 243 bytes from one character, or 2916 from a text of twelve.
    for (int i = 0; i < 3000; ++i) {
        const std::string s = text(12), set = text(5), replacement = text(3);
        ASSERT_EQ(ReplaceEachChar(s, set, replacement, TTextEncoding::Windows1252),
                  testing_reference::ReplaceEachCharInTurn(s, set, replacement))
            << "'" << s << "' '" << set << "' '" << replacement << "'";
    }
}

TEST(ReplaceEachChar, ExplosiveSetsFallBackToTheSequentialForm) {
    // Every pass doubles the b's: 2^40 bytes per byte of the line would be the prepared form.
    std::string set;
    for (int i = 0; i < 40; ++i) set += "b";
    EXPECT_EQ(ReplaceEachChar("a", set, "bb", TTextEncoding::Windows1252), "a");
    // Eight passes double the single x to 2^8 = 256 copies, while y is in no pass and stays.
    EXPECT_EQ(ReplaceEachChar("xy", std::string(8, 'x'), "xx", TTextEncoding::Windows1252),
              std::string(256, 'x') + "y");
}

// Every pass multiplies the text: the result's size is known before anything is built, and a
// result no line may hold fails at once instead of exhausting memory.
TEST(ReplaceEachChar, AResultTooLargeForALineFails) {
    // Each pass multiplies by 210, so the size no longer fits 64 bits after nine of the 260
    // passes. A count that wrapped could look small enough to build.
    EXPECT_THROW(ReplaceEachChar("c", std::string(260, 'c'), std::string(210, 'c'),
                                 TTextEncoding::Windows1252),
                 TTextTooLarge);
    // Here the size, 2^40 + 1 bytes, still fits 64 bits, so it is the limit for a line that must
    // reject it.
    EXPECT_THROW(ReplaceEachChar("ab", std::string(40, 'a'), "aa", TTextEncoding::Windows1252),
                 TTextTooLarge);
    EXPECT_EQ(ReplaceEachChar("b", std::string(40, 'a'), "aa", TTextEncoding::Windows1252),
              "b");  // nothing to multiply
}

TEST(CaseFunctions, ChangeAsciiLettersOnly) {
    EXPECT_EQ(UpperAscii("stra\xDF"
                         "e \xE9"),
              "STRA\xDF"
              "E \xE9");
    EXPECT_EQ(LowerAscii("\xC0"
                         "B c"),
              "\xC0"
              "b c");
    EXPECT_EQ(LowerAscii("Hello \xC0"
                         "B"),
              "hello \xC0"
              "b");
    // The characters {, @ and ` stand directly beside the letter ranges, as [ does in the next
    // check, so a range that is one too wide shows up.
    EXPECT_EQ(UpperAscii("az{@`AZ"), "AZ{@`AZ");
    EXPECT_EQ(LowerAscii("az{@`AZ[\xC9"), "az{@`az[\xC9");
}

// The block-at-a-time conversion against a byte-at-a-time one, for every byte in every
// position of a block and in the tail, and for texts of every short length.
TEST(CaseFunctions, EveryByteInEveryPosition) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (std::size_t length = 0; length < 300; ++length) {
        // The 0 to 8 leading q's shift the bytes against the block edges. From length 256 on,
        // substr returns all 256 bytes, so only the shift still varies.
        const std::string s = std::string(length % 9, 'q') + all.substr(0, length);
        std::string upper = s;
        std::string lower = s;
        for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        EXPECT_EQ(UpperAscii(s), upper) << length;
        EXPECT_EQ(LowerAscii(s), lower) << length;
    }
}

TEST(IsBlankText, BlankMeansOnlyBytesUpTo32) {
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \t \x01\x1F"));
    // As a signed char, \xA0 is negative and would pass a "not above 32" test, so the bytes have
    // to be compared as unsigned.
    EXPECT_FALSE(IsBlankText("\xA0"));
    EXPECT_FALSE(IsBlankText("\x7F"));
    EXPECT_FALSE(IsBlankText("  !"));
}

TEST(ReadNumberField, FollowsTheFieldRules) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> expected;
    };
    // Leading spaces are allowed, but not trailing ones or tabs; a sign comes before the hex
    // prefix, which may be $, x or 0x. Decimal values must fit a signed 32-bit integer. Hex values
    // may fill all 32 bits and are then read as signed, so $FFFFFFFF is -1, while $100000000
    // fails. Leading zeros don't count towards the size.
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"0", 0},
        {"00", 0},
        {"007", 7},
        {" 12", 12},
        {"12 ", std::nullopt},
        {"+5", 5},
        {"-5", -5},
        {"- 5", std::nullopt},
        {"--5", std::nullopt},
        {"$1F", 31},
        {"x1f", 31},
        {"0X1f", 31},
        {"-$1", -1},
        {"$100000000", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", INT32_MIN},
        {"1,000", std::nullopt},
        {"1e3", std::nullopt},
        {"0a", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"\t1", std::nullopt},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$000000001", 1},
        {"99999999999999999999", std::nullopt},
        {"00000000002147483647", 2147483647},
        {"-$80000000", INT32_MIN},
        {"$-1", std::nullopt},
        {"X", std::nullopt},
    };
    for (const Case& c : cases) {
        // Tests whether a value is present, not whether it is nonzero, so the cases expecting 0
        // take this branch too.
        if (c.expected) {
            EXPECT_EQ(ReadNumberField(c.text), *c.expected) << "'" << c.text << "'";
        } else {
            EXPECT_THROW(ReadNumberField(c.text), TConvertError) << "'" << c.text << "'";
        }
    }
}

TEST(ReadNumberField, FailureNamesTheFieldText) {
    try {
        ReadNumberField("12a");
        // Reached only when nothing was thrown; without it, a call that accepted the text would
        // pass the test unnoticed.
        FAIL();
    } catch (const TConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
}

}  // namespace
}  // namespace stravo
