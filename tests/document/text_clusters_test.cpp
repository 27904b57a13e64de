#include "document/text_clusters.h"

#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_encoding.h"
#include "document/text_sink.h"

namespace stravo {
namespace {

/// Where ICU's own character break iterator puts the ends of the characters of well-formed
/// UTF-8 `text`.
std::vector<std::size_t> IcuClusterEnds(std::string_view text) {
    UErrorCode error = U_ZERO_ERROR;
    UText* ut =
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &error);
    UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &error);
    ubrk_setUText(breaks, ut, &error);
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    std::vector<std::size_t> ends;
    ubrk_first(breaks);
    for (std::int32_t at = ubrk_next(breaks); at != UBRK_DONE; at = ubrk_next(breaks)) {
        ends.push_back(static_cast<std::size_t>(at));
    }
    ubrk_close(breaks);
    utext_close(ut);
    return ends;
}

/// The ends of the characters of `text` by Utf8ClusterEnd.
std::vector<std::size_t> ClusterEnds(std::string_view text) {
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size();) ends.push_back(at = Utf8ClusterEnd(text, at));
    return ends;
}

/// The code points of `text` in hexadecimal, for messages.
std::string Hex(std::string_view text) {
    std::string out;
    for (const char32_t c : Utf8CodePoints(text)) {
        char buffer[12];
        std::snprintf(buffer, sizeof buffer, " %X", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

std::string Utf8(char32_t c) {
    std::string s;
    AppendUtf8(c, s);
    return s;
}

// Code points of every kind Unicode's rules tell apart: controls (CR, LF), letters below and
// above U+0300, combining marks (Extend), spacing marks, a zero-width joiner, emoji and skin
// tones (Extended_Pictographic, Extend), regional indicators, Hangul jamo L, V, T and
// syllables LV, LVT, signs that go before (Prepend), a Devanagari virama and consonants, a
// variation selector, a no-break space and a soft hyphen (a control), and code points kept
// free for future emoji, which already count as emoji.
const std::vector<char32_t> kPool = {
    'a',     'E',     ' ',      '1',     '\r',    '\n',    '\t',    0x00E9,  0x00AD,
    0x00A0,  0x02FF,  0x0300,   0x0301,  0x0323,  0x036F,  0x0483,  0x05B0,  0x0600,
    0x0605,  0x06DD,  0x070F,   0x0903,  0x0915,  0x0937,  0x093F,  0x094D,  0x0E33,
    0x1100,  0x1161,  0x11A8,   0x11F9,  0xAC00,  0xAC01,  0xD7A3,  0x200B,  0x200C,
    0x200D,  0x2060,  0x2764,   0xFE0F,  0xFF9E,  0x1F1E6, 0x1F1EB, 0x1F1F7, 0x1F3FB,
    0x1F3FD, 0x1F44D, 0x1F468,  0x1F469, 0x1F467, 0x1F600, 0x1F9D1, 0xE0020, 0xE007F,
    0x110BD, 0x1D165, 0x10FFFD, 0x3042,  0x0308,  0x093C,  0x1F2FF, 0x1FC69,
};

TEST(Utf8Clusters, EndWhereIcusBreakIteratorBreaks) {
    std::mt19937 random(2026);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::size_t n = random() % 12; n > 0; --n) {
            text += Utf8(kPool[random() % kPool.size()]);
        }
        const std::vector<std::size_t> expected = IcuClusterEnds(text);
        ASSERT_EQ(ClusterEnds(text), expected) << "round " << round << ":" << Hex(text);
        EXPECT_EQ(Utf8ClusterCount(text), expected.size());
        EXPECT_EQ(CharCount(text, TTextEncoding::Utf8), expected.size());
        // Skipping k characters from any character's start lands on the k-th end after it.
        const std::size_t first = random() % (expected.size() + 1);
        const std::size_t from = first == 0 ? 0 : expected[first - 1];
        const std::size_t count = random() % 12;
        const std::size_t landing = first + count == 0                 ? 0
                                    : first + count <= expected.size() ? expected[first + count - 1]
                                                                       : text.size();
        EXPECT_EQ(Utf8SkipClusters(text, from, count), landing)
            << "round " << round << " from " << from << " count " << count;
        // A position is ASCII up to there exactly when the characters so far are single bytes.
        bool single = true;
        for (std::size_t k = 0; k < std::min(count, expected.size()); ++k) {
            single = single && expected[k] == k + 1 && static_cast<unsigned char>(text[k]) < 0x80;
        }
        EXPECT_EQ(IsAsciiUpTo(text, static_cast<std::int64_t>(count)), single)
            << "round " << round << " count " << count;
    }
}

// Indic consonants that a virama links into one character, with the marks, joiners and
// vowel signs that may come between and after, in six scripts and beyond them.
TEST(Utf8Clusters, ConjunctsAsIcuJoinsThem) {
    const std::vector<char32_t> pool = {
        0x0915, 0x0937, 0x094D, 0x093F, 0x093C, 0x0901,  0x200D, 0x200C, 0x0995, 0x09B7,
        0x09CD, 0x0A95, 0x0ACD, 0x0B15, 0x0B4D, 0x0C15,  0x0C4D, 0x0D15, 0x0D4D, 0x0D3B,
        0x0B95, 0x0BCD, 0x0E01, 0x0301, 'a',    0x1F44D, 0x0905, 0x0930, 0x0F90, 0x1039,
    };
    std::mt19937 random(1515);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::size_t n = random() % 8; n > 0; --n) text += Utf8(pool[random() % pool.size()]);
        ASSERT_EQ(ClusterEnds(text), IcuClusterEnds(text)) << "round " << round << ":" << Hex(text);
    }
}

// Stretches of ASCII take the quick paths: eight bytes at a time, with the byte after them
// deciding whether the last one is a character by itself.
TEST(Utf8Clusters, AsciiStretchesEndWhereAMarkJoinsTheirLastByte) {
    for (std::size_t length = 0; length < 40; ++length) {
        for (const char* after : {"", "z", "\xCC\x81", "\xE2\x80\x8D", "\xCB\x90", "\r\n"}) {
            const std::string text = std::string(length, 'q') + after;
            const std::vector<std::size_t> expected = IcuClusterEnds(text);
            ASSERT_EQ(ClusterEnds(text), expected) << length << " " << after;
            EXPECT_EQ(Utf8ClusterCount(text), expected.size()) << length << " " << after;
            for (std::size_t k = 0; k <= expected.size() + 1; ++k) {
                const std::size_t landing = k == 0                 ? 0
                                            : k <= expected.size() ? expected[k - 1]
                                                                   : text.size();
                EXPECT_EQ(Utf8SkipClusters(text, 0, k), landing) << length << " " << after << k;
            }
        }
    }
}

// A byte outside every well-formed sequence is a character of its own, whatever stands
// around it: a mark after it does not join it, nor does it join the letter before it.
TEST(Utf8Clusters, AStrayByteStandsAlone) {
    const struct {
        std::string text;
        std::vector<std::string> chars;
    } cases[] = {
        {"a\xFF", {"a", "\xFF"}},
        {"\xFF\xCC\x81", {"\xFF", "\xCC\x81"}},
        {"e\xCC", {"e", "\xCC"}},
        {"e\xCCz", {"e", "\xCC", "z"}},
        {"e\xCC\x81\xCC", {"e\xCC\x81", "\xCC"}},
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F", {"\xF0\x9F\x91\x8D", "\xF0", "\x9F", "\x8F"}},
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xFF\xF0\x9F\x91\xA9",
         {"\xF0\x9F\x91\xA8\xE2\x80\x8D", "\xFF", "\xF0\x9F\x91\xA9"}},
        {"\xF0\x9F\x87\xAB\x80\xF0\x9F\x87\xB7", {"\xF0\x9F\x87\xAB", "\x80", "\xF0\x9F\x87\xB7"}},
        {"\xED\xA0\x80\xCC\x81", {"\xED", "\xA0", "\x80", "\xCC\x81"}},
        {"\xD8\x80\xC0"
         "1",
         {"\xD8\x80", "\xC0", "1"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> chars;
        for (std::size_t at = 0; at < c.text.size();) {
            const std::size_t end = Utf8ClusterEnd(c.text, at);
            chars.emplace_back(c.text.substr(at, end - at));
            at = end;
        }
        EXPECT_EQ(chars, c.chars);
        EXPECT_EQ(Utf8ClusterCount(c.text), c.chars.size());
        EXPECT_EQ(Utf8Clusters(c.text).size(), c.chars.size());
    }
}

/// `s` mapped by ICU in one piece, the way the case functions' pieces must add up to.
std::string IcuMapped(std::string_view s, char mode) {
    UErrorCode error = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open(
        "", mode == 't' ? U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT : 0, &error);
    std::string out(s.size() * 3 + 16, '\0');
    const auto length = static_cast<std::int32_t>(s.size());
    const auto room = static_cast<std::int32_t>(out.size());
    std::int32_t n = 0;
    if (mode == 'u') n = ucasemap_utf8ToUpper(map, out.data(), room, s.data(), length, &error);
    if (mode == 'l') n = ucasemap_utf8ToLower(map, out.data(), room, s.data(), length, &error);
    if (mode == 't') n = ucasemap_utf8ToTitle(map, out.data(), room, s.data(), length, &error);
    ucasemap_close(map);
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The case functions take ASCII stretches the quick way and give ICU the rest piece by piece,
// or the whole text where a capital sigma's form depends on its neighbours: the result must
// be what ICU makes of the whole text at once.
TEST(Utf8Case, AgreesWithIcuOnTheWholeText) {
    const std::vector<std::string> pieces = {"a",
                                             "Z",
                                             " ",
                                             ".",
                                             "'",
                                             "1",
                                             "\u00DF",
                                             "\u00C9",
                                             "\u00E9",
                                             "\u03A3",
                                             "\u03C3",
                                             "\u0391",
                                             "\u0390",
                                             "\u0130",
                                             "\u0131",
                                             "i",
                                             "\u0301",
                                             "\u0345",
                                             "\u01C6",
                                             "\u0149",
                                             "\u65E5",
                                             "\U0001F600",
                                             "\U00010428",
                                             "\xFF",
                                             "\xC3",
                                             "\xE6\x97",
                                             "\xED\xA0\x80",
                                             "\uFB03",
                                             "\u1F80",
                                             "ABCDEFGHIJKLMNOPQ",
                                             "abcdefghijklmnopq"};
    std::mt19937 random(77);
    for (int round = 0; round < 5000; ++round) {
        std::string s;
        for (std::size_t n = random() % 10; n > 0; --n) s += pieces[random() % pieces.size()];
        const auto mapped = [&s](void (*append)(std::string_view, TTextSink&)) {
            TStringSink out;
            append(s, out);
            return std::string(out.Text());
        };
        ASSERT_EQ(mapped(AppendUtf8Upper), IcuMapped(s, 'u')) << Hex(s);
        ASSERT_EQ(mapped(AppendUtf8Lower), IcuMapped(s, 'l')) << Hex(s);
        ASSERT_EQ(mapped(AppendUtf8Title), IcuMapped(s, 't')) << Hex(s);
    }
}

TEST(CharOffsets, FindEveryPositionInOneWalk) {
    // «é» with a combining accent, a thumb with a skin tone, «x», a flag, «y».
    const std::string text =
        "e\xCC\x81"
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
        "x"
        "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
        "y";
    const std::array<std::size_t, 6> ends = {0, 3, 11, 12, 20, 21};
    const std::array<std::int64_t, 4> asked = {4, -1, 2, 9};
    EXPECT_EQ(CharOffsets(text, asked, TTextEncoding::Utf8),
              (std::array<std::size_t, 4>{ends[4], 0, ends[2], text.size()}));
    EXPECT_EQ(CharOffsets(text, asked, TTextEncoding::Windows1252),
              (std::array<std::size_t, 4>{4, 0, 2, 9}));
    EXPECT_EQ(CharCount(text, TTextEncoding::Windows1252), text.size());
    EXPECT_EQ(SkipChars(text, 3, 100, TTextEncoding::Windows1252), text.size());
    EXPECT_EQ(SkipChars(text, 3, 2, TTextEncoding::Utf8), ends[3]);
}

/// The ends of the characters of `text` as ICU breaks each well-formed stretch of it, every
/// stray byte a character by itself.
std::vector<std::size_t> IcuClusterEndsWithStrays(std::string_view text) {
    std::vector<std::size_t> ends;
    std::size_t stretch = 0;  // where the well-formed stretch being gathered starts
    const auto endStretch = [&](std::size_t at) {
        for (const std::size_t end : IcuClusterEnds(text.substr(stretch, at - stretch))) {
            ends.push_back(stretch + end);
        }
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8CharLength(text.data() + at, text.size() - at);
        if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) {
            endStretch(at);
            ends.push_back(at + 1);
            stretch = at + 1;
        }
        at += length;
    }
    endStretch(text.size());
    return ends;
}

// Texts of letters that are characters by themselves (ASCII, Latin, Greek, Cyrillic, Chinese,
// private use) among the code points that the rules join, and stray bytes, with positions
// near and far, in any order.
TEST(CharOffsets, AgreeWithIcuAtRandom) {
    std::vector<std::string> pieces(kPool.size());
    std::transform(kPool.begin(), kPool.end(), pieces.begin(), Utf8);
    for (const char32_t c : {U'x', U'7', U'\u00E9', U'\u03B1', U'\u0430', U'\u65E5', U'\u4E2D',
                             U'\uE000', U'\u00DF'}) {
        for (int copies = 0; copies < 6; ++copies) pieces.push_back(Utf8(c));
    }
    for (const char* stray : {"\x80", "\xC3", "\xE6\x97", "\xFF", "\xED\xA0\x80", "\xE0\x80\x80"}) {
        pieces.emplace_back(stray);
    }
    std::mt19937 random(77);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::size_t n = random() % 30; n > 0; --n) text += pieces[random() % pieces.size()];
        const std::vector<std::size_t> ends = IcuClusterEndsWithStrays(text);
        std::array<std::int64_t, 4> asked{};
        for (std::int64_t& position : asked) {
            position = static_cast<std::int64_t>(random() % (random() % 4 == 0 ? 40 : 12)) - 2;
        }
        std::array<std::size_t, 4> expected{};
        for (std::size_t k = 0; k < 4; ++k) {
            expected[k] = asked[k] <= 0 ? 0
                          : static_cast<std::size_t>(asked[k]) > ends.size()
                              ? text.size()
                              : ends[static_cast<std::size_t>(asked[k]) - 1];
        }
        ASSERT_EQ(CharOffsets(text, asked, TTextEncoding::Utf8), expected)
            << "round " << round << ":" << Hex(text);
        const std::size_t count = random() % 12;
        ASSERT_EQ(Utf8SkipClusters(text, 0, count), count == 0            ? 0
                                                    : count > ends.size() ? text.size()
                                                                          : ends[count - 1])
            << "round " << round << " count " << count << ":" << Hex(text);
    }
}

// The first bytes that the quick look at a row's first bytes takes to start a character of
// their own after an ASCII letter: every code point they start does, as ICU has it.
TEST(Utf8Clusters, TheLeadsThatStandAloneAfterAsciiStartOnlyCharactersOfTheirOwn) {
    for (unsigned b = 0xC2; b < 0xF5; ++b) {
        if (!Utf8StartsAlone(static_cast<unsigned char>(b))) continue;
        const unsigned bits = b < 0xE0 ? 11 : b < 0xF0 ? 16 : 21;
        const unsigned lead = b < 0xE0 ? b & 0x1F : b < 0xF0 ? b & 0x0F : b & 0x07;
        const unsigned continuation = bits - (b < 0xE0 ? 5 : b < 0xF0 ? 4 : 3);
        for (unsigned rest = 0; rest < (1u << continuation); ++rest) {
            const auto c = static_cast<char32_t>(lead << continuation | rest);
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const std::string text = "q" + Utf8(c) + "z";
            ASSERT_EQ(IcuClusterEnds(text).front(), 1u) << Hex(text);
        }
    }
}

// Rows of sixteen bytes or more settle their first few characters from their first sixteen
// bytes, where symbols, kana and emoji of blocks with no joiner stand alone: each such lead
// row meets whatever may join it or stand alone right after it, at any of the first bytes,
// rows shorter and longer than sixteen bytes alike.
TEST(Utf8Clusters, FirstCharactersOfSymbolsKanaAndEmojiAsIcuHasThem) {
    const std::vector<std::string> leads = {
        "\xE2\x9D\xA4",      // a heavy black heart, which a variation selector may follow
        "\xE3\x81\x82",      // hiragana a, which a voiced sound mark may follow
        "\xE3\x82\xAB",      // katakana ka, in the block of the voiced sound marks
        "\xF0\x9F\x98\x80",  // a grinning face
        "\xF0\x9F\x91\x8D",  // a thumb, which a skin tone may follow
        "\xE6\x97\xA5",      // a Chinese letter, free by its first byte
        "\xC3\xA9",          // a Latin letter
        "a",
    };
    const std::vector<std::string> afters = {
        "",
        "x",
        "\xEF\xB8\x8F",                  // variation selector 16
        "\xE2\x80\x8D\xF0\x9F\x98\x80",  // a zero-width joiner, then an emoji
        "\xF0\x9F\x8F\xBD",              // a skin tone
        "\xE3\x82\x99",                  // a combining voiced sound mark
        "\xCC\x81",                      // a combining acute accent
        "\r\n",
        std::string(1, '\0'),
        "\xFF",
        "\xE2\x9D",  // a sequence cut short
        "\xF0\x9F\x98\x80",
    };
    for (const std::string& lead : leads) {
        for (std::size_t copies = 1; copies <= 5; ++copies) {
            for (const std::string& after : afters) {
                for (std::size_t padding = 0; padding <= 20; ++padding) {
                    std::string text;
                    for (std::size_t k = 0; k < copies; ++k) text += lead;
                    text += after;
                    text += std::string(padding, 'b');
                    const std::vector<std::size_t> ends = IcuClusterEndsWithStrays(text);
                    for (std::size_t count = 0; count <= 8; ++count) {
                        const std::size_t expected = count == 0            ? 0
                                                     : count > ends.size() ? text.size()
                                                                           : ends[count - 1];
                        ASSERT_EQ(Utf8SkipClusters(text, 0, count), expected)
                            << "count " << count << ":" << Hex(text);
                    }
                }
            }
        }
    }
}

// Long rows: free characters up to about the 64th byte, then one that joins, stands alone or
// is cut short there, with positions on either side of it.
TEST(CharOffsets, AgreeWithIcuAroundTheSixtyFourthByte) {
    const std::vector<std::string> tails = {"\xCC\x81",
                                            "\r\n",
                                            "\r",
                                            "\xF0\x9F\x98\x80",
                                            "\xE3\x82\xAB",
                                            "\xE2\x80\x8D",
                                            "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                                            "\xC3",
                                            "\xE6\x97",
                                            "\xC3\xA9",
                                            "\xEF\xB8\x8F"};
    for (const std::string lead : {"a", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x9A\x80"}) {
        for (std::size_t free = 10; free < 70; ++free) {
            for (const std::string& tail : tails) {
                for (const std::string_view after : {"", "b", "\xCC\x81"}) {
                    std::string text;
                    while (text.size() < free) text += lead;
                    text += tail;
                    text += after;
                    const std::vector<std::size_t> ends = IcuClusterEndsWithStrays(text);
                    const auto count = static_cast<std::int64_t>(ends.size());
                    for (std::int64_t p = std::max<std::int64_t>(count - 5, 1); p <= count + 1;
                         ++p) {
                        const std::array<std::int64_t, 4> asked = {p, p - 1, 1, p - 2};
                        std::array<std::size_t, 4> expected{};
                        for (std::size_t k = 0; k < 4; ++k) {
                            expected[k] = asked[k] <= 0      ? 0
                                          : asked[k] > count ? text.size()
                                                             : ends[asked[k] - 1];
                        }
                        ASSERT_EQ(CharOffsets(text, asked, TTextEncoding::Utf8), expected)
                            << "position " << p << ":" << Hex(text);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace stravo
