/*
 * Checks how a file's bytes are recognised and converted: sniffing the form from the head,
 * weighing stray bytes against characters, and converting between UTF-8, UTF-16 and Windows-1252.
 * Small tables pin exact results, while the UTF-16 converters also run over random texts and are
 * compared with slower references, either ICU or the plain one-character-at-a-time coders defined
 * here. The random texts come from generators with fixed seeds, so a failing round number leads
 * back to the same text on the next run. The converters write into room the caller provides and
 * return the size they used, so each test allocates for the worst case first and then cuts the
 * buffer to that size.
 */
#include "document/file_encoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <random>
#include <string>
#include <vector>

namespace stravo {
namespace {

// Writes the low byte of each unit first, whatever the byte order of the machine: u"h" (0068)
// becomes 68 00. Surrogates pass through unchecked, which lets the tests build malformed input.
std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::string Utf16Be(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

TEST(SniffFile, TellsTheFormFromTheFirstBytes) {
    // Heads that hold a byte 0 are built with an explicit length, because a string made from the
    // bare literal would end at the first 0. The length has to be kept in step when such a text is
    // edited: "name,value\r\nbeta\0,2\r\n" is 12 + 5 + 4 = 21 bytes.
    const struct {
        const char* name;
        std::string head;
        TFileEncoding form;
        std::size_t markBytes;
        bool looksBinary;
    } cases[] = {
        {"empty", "", TFileEncoding::Utf8, 0, false},
        {"ASCII", "plain text\r\n", TFileEncoding::Utf8, 0, false},
        {"UTF-8 mark", "\xEF\xBB\xBFtext", TFileEncoding::Utf8Bom, 3, false},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", TFileEncoding::Utf8Bom, 3, false},
        {"UTF-16 LE mark", std::string("\xFF\xFEh\0", 4), TFileEncoding::Utf16Le, 2, false},
        {"UTF-16 BE mark", std::string("\xFE\xFF\0h", 4), TFileEncoding::Utf16Be, 2, false},
        {"UTF-16 LE without a mark", Utf16Le(u"line one\r\nline two\r\n"), TFileEncoding::Utf16Le,
         0, false},
        {"UTF-16 BE without a mark", Utf16Be(u"line one\nline two\n"), TFileEncoding::Utf16Be, 0,
         false},
        {"too short to tell", std::string("a\0b\0", 4), TFileEncoding::Utf8, 0, true},
        {"a byte 0 in 8-bit text", std::string("name,value\r\nbeta\0,2\r\n", 21),
         TFileEncoding::Utf8, 0, true},
        {"nothing but 0 bytes", std::string(64, '\0'), TFileEncoding::Utf8, 0, true},
        // Every other byte 0, but a line ends in 8-bit form: not UTF-16.
        {"8-bit line ends between 0 bytes", std::string("a\0b\0c\0\n\0d\0\ne", 12),
         TFileEncoding::Utf8, 0, true},
    };
    for (const auto& c : cases) {
        const TFileSniff sniff = SniffFile(c.head);
        EXPECT_EQ(sniff.form, c.form) << c.name;
        EXPECT_EQ(sniff.markBytes, c.markBytes) << c.name;
        EXPECT_EQ(sniff.looksBinary, c.looksBinary) << c.name;
    }
}

TEST(SniffFile, LooksOnlyAtTheFirstBytes) {
    // The byte 0 stands at index kSniffBytes, the first place beyond the part that is examined. A
    // sniff that read one byte more would call this text binary.
    std::string text(kSniffBytes, 'a');
    text += '\0';
    EXPECT_FALSE(SniffFile(text).looksBinary);
}

TEST(Utf8Census, CountsStrayBytesAndCharacters) {
    const TUtf8Census census = CountUtf8("caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 \xFF\xE6\x97");
    EXPECT_EQ(census.multiByteChars, 3u);
    EXPECT_EQ(census.strayBytes, 3u);  // FF, and a cut character's two bytes
    // The second count has to reach ten times the first: 10 against 1 passes, 9 against 1 fails,
    // and 19 against 2 fails, so the limit grows with the first count. Two zeros, as plain ASCII
    // gives, pass as well.
    EXPECT_TRUE(ReadsAsUtf8({0, 0}));
    EXPECT_TRUE(ReadsAsUtf8({1, 10}));
    EXPECT_FALSE(ReadsAsUtf8({1, 9}));
    EXPECT_FALSE(ReadsAsUtf8({2, 19}));
}

/// ICU's own conversion, as the reference.
std::string IcuConvert(const char* to, const char* from, std::string_view bytes) {
    // ICU calls do nothing when the status they are handed already holds a failure, so it must
    // start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // The 16 spare bytes keep the buffer from being empty when the input is; ICU takes a capacity
    // of 0 as a request for the size alone.
    std::string out(bytes.size() * 4 + 16, '\0');
    const int32_t size = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()),
                                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

TEST(Utf16Conversion, AgreesWithIcuOnRandomText) {
    // Runs of one kind of character, so that blocks of ASCII, of two-byte, of three-byte and
    // of mixed characters all come up, each at every boundary of its kind.
    const std::vector<std::vector<char32_t>> kinds = {
        {U'a', U'Z', U' ', U'\t', U'\0', U'\r', U'\n', 0x7F},
        {0x80, 0xE9, 0x3B1, 0x7FF},
        {0x800, 0x65E5, 0xD7FF, 0xE000, 0xFEFF, 0xFFFD, 0xFFFF},
        {0x10000, 0x1F600, 0x10FFFF},
    };
    std::mt19937 random(5);
    for (int round = 0; round < 1000; ++round) {
        std::u32string text;
        // The length is tested only between runs, so a text can pass it by up to 19 characters. A
        // length of 0 occurs too and sends an empty text through both directions.
        const std::size_t length = random() % 90;
        while (text.size() < length) {
            const auto& kind = kinds[random() % kinds.size()];
            for (std::size_t run = 1 + random() % 20; run > 0; --run) {
                text.push_back(kind[random() % kind.size()]);
            }
        }
        std::string utf8;
        for (const char32_t c : text) AppendUtf8(c, utf8);
        for (const bool bigEndian : {false, true}) {
            // With the byte order in the name, ICU writes no byte order mark of its own. Plain
            // "UTF-16" would put one in front, and the results would differ.
            const char* name = bigEndian ? "UTF-16BE" : "UTF-16LE";
            // Two bytes of room for each UTF-8 byte is the worst case, met by ASCII, where one
            // byte becomes one unit. Longer characters need less: three bytes become one unit, and
            // four become two.
            std::string units(utf8.size() * 2, '\0');
            units.resize(Utf8ToUtf16(utf8, bigEndian, units.data()));
            // ASSERT ends the test at the first round that differs, so one fault does not print a
            // thousand long texts.
            ASSERT_EQ(units, IcuConvert(name, "UTF-8", utf8)) << round;
            // Exactly the room promised, so that a write beyond it is caught under ASan.
            std::vector<char> back(units.size() / 2 * 3 + 3);
            std::size_t replaced = 0;
            back.resize(Utf16ToUtf8(units, bigEndian, back.data(), replaced));
            ASSERT_EQ(std::string(back.begin(), back.end()), utf8) << round;
            // None of the kinds holds a surrogate; U+D7FF and U+E000 are the neighbours on either
            // side of that range. A replacement here would mean that the range is tested with a
            // wrong bound.
            EXPECT_EQ(replaced, 0u);
        }
    }
}

TEST(Utf16Conversion, ReplacesWhatIsNoCharacter) {
    const struct {
        const char* name;
        std::u16string units;
        bool oddByte;
        std::string utf8;
        std::size_t replaced;
    } cases[] = {
        {"a pair", u"a\U0001F600b", false,
         "a\xF0\x9F\x98\x80"
         "b",
         0},
        {"a high surrogate alone", std::u16string{u'a', 0xD83D, u'b'}, false,
         "a\xEF\xBF\xBD"
         "b",
         1},
        {"a low surrogate alone", std::u16string{0xDE00, u'b'}, false,
         "\xEF\xBF\xBD"
         "b",
         1},
        {"a high surrogate last", std::u16string{u'a', 0xD83D}, false, "a\xEF\xBF\xBD", 1},
        {"two high surrogates", std::u16string{0xD83D, 0xD83D, 0xDE00}, false,
         "\xEF\xBF\xBD\xF0\x9F\x98\x80", 1},
        {"an odd last byte", u"ab", true, "ab\xEF\xBF\xBD", 1},
    };
    for (const auto& c : cases) {
        for (const bool bigEndian : {false, true}) {
            std::string bytes = bigEndian ? Utf16Be(c.units) : Utf16Le(c.units);
            // The extra byte follows the last whole unit, so it is half a unit in either byte
            // order and must give one U+FFFD.
            if (c.oddByte) bytes += 'x';
            // Three bytes for each whole unit, and three more for the U+FFFD of an odd last byte.
            // A pair needs four bytes for two units, which is within the six allowed. For "ab" and
            // an odd byte, 5 / 2 * 3 + 3 = 9 bytes of room hold a result of 5.
            std::string out(bytes.size() / 2 * 3 + 3, '\0');
            std::size_t replaced = 0;
            out.resize(Utf16ToUtf8(bytes, bigEndian, out.data(), replaced));
            EXPECT_EQ(out, c.utf8) << c.name;
            EXPECT_EQ(replaced, c.replaced) << c.name;
        }
    }
}

/// UTF-16 units to UTF-8 the plain way: each surrogate without its pair becomes U+FFFD.
std::string DecodeUtf16Plainly(std::u16string_view units, std::size_t& replaced) {
    std::string utf8;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // The index is checked before the next unit is read, so a high surrogate at the end
            // counts as alone. When the next unit is no low surrogate it is not consumed, and the
            // loop judges it afresh: D83D D83D DE00 gives one U+FFFD and then a whole pair.
            if (c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i steps
                // over the low half, which would otherwise be counted as a lone surrogate in the
                // next turn.
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            } else {
                c = 0xFFFD;
                ++replaced;
            }
        }
        AppendUtf8(c, utf8);
    }
    return utf8;
}

TEST(Utf16Conversion, ReplacesLoneSurrogatesAnywhereLikeAPlainDecoder) {
    // Half of the pool is surrogates, two high and two low, so pairs, lone halves and halves in
    // the wrong order all come up often within 59 units.
    const std::u16string pool = {u'a', u'\n', 0xE9, 0x65E5, 0xD83D, 0xDE00, 0xDBFF, 0xDC00};
    std::mt19937 random(11);
    for (int round = 0; round < 1000; ++round) {
        std::u16string units;
        for (std::size_t i = random() % 60; i > 0; --i) {
            units.push_back(pool[random() % pool.size()]);
        }
        std::size_t expectedReplaced = 0;
        const std::string expected = DecodeUtf16Plainly(units, expectedReplaced);
        for (const bool bigEndian : {false, true}) {
            const std::string bytes = bigEndian ? Utf16Be(units) : Utf16Le(units);
            std::vector<char> out(bytes.size() / 2 * 3 + 3);
            std::size_t replaced = 0;
            out.resize(Utf16ToUtf8(bytes, bigEndian, out.data(), replaced));
            ASSERT_EQ(std::string(out.begin(), out.end()), expected) << round;
            EXPECT_EQ(replaced, expectedReplaced) << round;
        }
    }
}

// Long texts of runs, so that every kind of unit falls at every place of a 16-unit block,
// pairs across two blocks and at the end of the fast loop included.
TEST(Utf16Conversion, DecodesAndCountsLongTextsLikeAPlainDecoder) {
    const std::vector<std::u16string> kinds = {
        {u'a', u'\n', u'z'},
        {0xE9, 0x3B1, 0x7FF},
        {0x800, 0x65E5, 0xFFFD, 0xFFFF},
        {0xD83D, 0xDE00, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF},  // mostly pairs
        {0xD800, 0xDC00, 0xDBFF, 0xDFFF, u'a'},            // pairs and lone halves
    };
    std::mt19937 random(13);
    for (int round = 0; round < 3000; ++round) {
        std::u16string units;
        const std::size_t length = random() % 400;
        while (units.size() < length) {
            const std::u16string& kind = kinds[random() % kinds.size()];
            for (std::size_t run = 1 + random() % 40; run > 0; --run) {
                units.push_back(kind[random() % kind.size()]);
            }
        }
        std::size_t expectedReplaced = 0;
        std::string expected = DecodeUtf16Plainly(units, expectedReplaced);
        // Every fifth round ends in half a unit. That byte is replaced on its own even after a
        // lone high surrogate: the two give two U+FFFD, six bytes, and never one.
        const bool oddByte = round % 5 == 0;
        if (oddByte) {
            expected += "\xEF\xBF\xBD";
            ++expectedReplaced;
        }
        for (const bool bigEndian : {false, true}) {
            std::string bytes = bigEndian ? Utf16Be(units) : Utf16Le(units);
            if (oddByte) bytes += 'x';
            // The length is checked against the same reference as the conversion, so the two
            // functions cannot come to disagree unnoticed about what a malformed unit costs.
            EXPECT_EQ(Utf16ToUtf8Length(bytes, bigEndian), expected.size()) << round;
            // Room for the largest result, filled with a mark that must stay beyond it.
            std::string out(bytes.size() / 2 * 3 + 3, '#');
            std::size_t replaced = 0;
            const std::size_t size = Utf16ToUtf8(bytes, bigEndian, out.data(), replaced);
            ASSERT_EQ(out.substr(0, size), expected) << round;
            // Catches a write past the returned size but still inside the buffer, which ASan would
            // not report. It works because no kind contains '#'.
            EXPECT_EQ(out.find_first_not_of('#', size), std::string::npos) << round;
            EXPECT_EQ(replaced, expectedReplaced) << round;
        }
    }
}

TEST(Utf16Conversion, CountsTheBytesOfWhatIsNoCharacter) {
    // Each unpaired surrogate counts three bytes, as U+FFFD does. The low one before its high one
    // thus gives 3 + 3 = 6, and two high ones before a low one give 3 + 4 = 7.
    const struct {
        const char* name;
        std::u16string units;
        std::size_t length;
    } cases[] = {
        {"nothing", u"", 0},
        {"one of each length", u"a\u00E9\u65E5\U0001F600", 1 + 2 + 3 + 4},
        {"a high surrogate last", std::u16string{u'a', 0xD83D}, 4},
        {"a low surrogate first", std::u16string{0xDE00, u'a'}, 4},
        {"a low surrogate before its high one", std::u16string{0xDE00, 0xD83D}, 6},
        {"two high surrogates and a low one", std::u16string{0xD83D, 0xD83D, 0xDE00}, 7},
    };
    for (const auto& c : cases) {
        for (const bool bigEndian : {false, true}) {
            const std::string bytes = bigEndian ? Utf16Be(c.units) : Utf16Le(c.units);
            EXPECT_EQ(Utf16ToUtf8Length(bytes, bigEndian), c.length) << c.name;
            EXPECT_EQ(Utf16ToUtf8Length(bytes + 'x', bigEndian), c.length + 3) << c.name;
        }
    }
}

/// UTF-8 to UTF-16 (little-endian) the plain way: a character at a time, each stray byte
/// as U+FFFD.
std::string EncodeUtf16Plainly(std::string_view text) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8CharLength(text.data() + i, text.size() - i);
        char32_t c = Utf8CharAt(text.data() + i, length);
        i += length;
        // Values from kInvalidByteBase up stand for stray bytes. They are turned into U+FFFD
        // before the test for 0x10000, or they would be split into surrogates like a real
        // character.
        if (c >= kInvalidByteBase) c = 0xFFFD;
        if (c >= 0x10000) {
            // For U+1F600 the rest is 0xF600: its upper bits, 0x3D, give D83D, and its low ten
            // bits, 0x200, give DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return Utf16Le(units);
}

TEST(Utf16Conversion, EncodesStrayBytesAnywhereLikeAPlainEncoder) {
    // Pieces of well-formed and of broken UTF-8: lone continuation bytes, cut and overlong
    // forms, surrogates, leads beyond U+10FFFF.
    const std::vector<std::string> pieces = {"a",
                                             "Z",
                                             "\n",
                                             std::string(1, '\0'),
                                             "\xC3\xA9",
                                             "\xE6\x97\xA5",
                                             "\xF0\x9F\x98\x80",
                                             "\x80",
                                             "\xBF",
                                             "\xC3",
                                             "\xE6\x97",
                                             "\xF0\x9F\x98",
                                             "\xC0\x80",
                                             "\xC1\xBF",
                                             "\xE0\x80\x80",
                                             "\xED\xA0\x80",
                                             "\xF4\x90\x80\x80",
                                             "\xF5\x80",
                                             "\xFF"};
    std::mt19937 random(17);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (std::size_t i = random() % 40; i > 0; --i) text += pieces[random() % pieces.size()];
        // The expected result comes from the joined text and not piece by piece, because
        // neighbours can combine: "\xC3" followed by "\x80" is a well-formed character.
        const std::string expected = EncodeUtf16Plainly(text);
        std::vector<char> out(2 * text.size());
        out.resize(Utf8ToUtf16(text, false, out.data()));
        ASSERT_EQ(std::string(out.begin(), out.end()), expected) << round;
    }
}

/// `units` (UTF-16 little-endian bytes) with the bytes of each unit swapped.
std::string SwapUnitBytes(std::string units) {
    // Comparing i + 1 with the size, instead of i with the size less one, keeps an empty string
    // from wrapping the unsigned value round.
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) std::swap(units[i], units[i + 1]);
    return units;
}

// Long texts, so that the blocks of 64 bytes and of 16 see every kind of character at every
// offset: runs of ASCII longer than a block, four-byte characters across block ends, stray
// bytes among well-formed ones, and the short tail the blocks leave.
TEST(Utf16Conversion, EncodesLongTextsLikeAPlainEncoder) {
    // The first four kinds include the limits of their lengths, such as U+0080 and U+07FF, U+0800
    // and U+FFFF, U+10000 and U+10FFFF. The last kind holds the malformed forms; the loop below
    // picks it by its index, 4, so it must stay last.
    const std::vector<std::vector<std::string>> kinds = {
        {"a", "Z", " ", "\n", std::string(1, '\0'), "\x7F"},
        {"\xC3\xA9", "\xCE\xB1", "\xDF\xBF", "\xC2\x80"},
        {"\xE6\x97\xA5", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF"},
        {"\xF0\x9F\x98\x80", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"},
        {"\x80", "\xC3", "\xE6\x97", "\xF0\x9F\x98", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80",
         "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF"},
    };
    std::mt19937 random(19);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t length = random() % 700;
        while (text.size() < length) {
            // Strays are rarer than characters, as in a real file.
            const std::size_t kind = random() % 9 == 0 ? 4 : random() % 4;
            // Only ASCII gets runs of up to 90, enough to fill a whole block of 64 bytes wherever
            // the run starts.
            const std::size_t run = kind == 0 ? 1 + random() % 90 : 1 + random() % 20;
            for (std::size_t i = 0; i < run; ++i) {
                text += kinds[kind][random() % kinds[kind].size()];
            }
        }
        const std::string expected = EncodeUtf16Plainly(text);
        for (const bool bigEndian : {false, true}) {
            // Exactly the room promised, so that a write beyond it is caught under ASan.
            std::vector<char> out(2 * text.size());
            out.resize(Utf8ToUtf16(text, bigEndian, out.data()));
            ASSERT_EQ(std::string(out.begin(), out.end()),
                      bigEndian ? SwapUnitBytes(expected) : expected)
                << round;
        }
    }
}

TEST(Windows1252Conversion, EveryByteGoesToUtf8AndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string utf8(MaxConvertedSize(all.size(), TTextEncoding::Utf8), '\0');
    utf8.resize(ConvertText(all, TTextEncoding::Utf8, utf8.data()));
    EXPECT_TRUE(IsWellFormedUtf8(utf8));
    // The bytes 00 to 7F take one byte each in UTF-8, so the result for byte 80 starts at offset
    // 0x80.
    EXPECT_EQ(utf8.substr(0x80, 3), "\xE2\x82\xAC");  // the euro sign
    EXPECT_TRUE(FitsWindows1252(utf8));
    // Each character takes at least one byte in UTF-8 and exactly one in Windows-1252, so the size
    // of the UTF-8 text is room enough.
    std::string back(utf8.size(), '\0');
    back.resize(ConvertText(utf8, TTextEncoding::Windows1252, back.data()));
    // Windows-1252 assigns nothing to 81, 8D, 8F, 90 and 9D. They too must become characters of
    // their own, since a shared replacement could not be turned back into the right byte.
    EXPECT_EQ(back, all);
}

TEST(Windows1252Conversion, TellsWhatDoesNotFit) {
    EXPECT_TRUE(FitsWindows1252("caf\xC3\xA9 \xE2\x82\xAC \xC5\x93"));  // é € œ
    EXPECT_FALSE(FitsWindows1252("\xE6\x97\xA5"));                      // 日
    // FF would be a letter if read as Windows-1252, but the argument is UTF-8, where that letter
    // is C3 BF; a stray byte there is no character and cannot fit.
    EXPECT_FALSE(FitsWindows1252("ok\xFF"));                            // a stray byte
    EXPECT_TRUE(FitsWindows1252(std::u16string_view(u"caf\u00E9 \u20AC")));
    EXPECT_FALSE(FitsWindows1252(std::u16string_view(u"\u65E5")));
    // This character is two units in UTF-16, so the check also meets a surrogate pair.
    EXPECT_FALSE(FitsWindows1252(std::u16string_view(u"\U0001F600")));
}

// Nothing here loops over TFileEncoding, so a new form needs its own line.
TEST(FileEncodingName, NamesEveryForm) {
    EXPECT_EQ(FileEncodingName(TFileEncoding::Utf8), "UTF-8");
    EXPECT_EQ(FileEncodingName(TFileEncoding::Utf8Bom), "UTF-8 with BOM");
    EXPECT_EQ(FileEncodingName(TFileEncoding::Utf16Le), "UTF-16 LE");
    EXPECT_EQ(FileEncodingName(TFileEncoding::Utf16Be), "UTF-16 BE");
    EXPECT_EQ(FileEncodingName(TFileEncoding::Windows1252), "Western (Windows-1252)");
}

}  // namespace
}  // namespace stravo
