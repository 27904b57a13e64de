// Every command that takes positions or matches text, in UTF-8 mode, against the plain
// reference on random texts of ASCII, 2-, 3- and 4-byte characters, marks and joiners that
// make characters of several code points, and stray bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/line_list.h"
#include "operations/add_page.h"
#include "operations/delete_page.h"
#include "operations/move_copy_page.h"
#include "operations/replace_page.h"
#include "tests/support/utf8_reference.h"

namespace stravo {
namespace {

namespace ref = utf8_reference;

// Letters whose upper cases meet (s ſ S, i ı I, µ μ Μ, σ ς Σ), ones that meet no other
// (ß, the Kelvin sign), wider characters and stray bytes, some of which join into
// characters when they stand side by side, and code points that join the ones before or
// after them into one character: a combining acute, a zero-width joiner, a skin tone, a
// regional indicator, Hangul jamo, a Devanagari virama and vowel sign, an Arabic sign that
// goes before a number.
const std::vector<std::string> kPieces = {
    // First the ones patterns are mostly made of, so that they often match.
    "s", "\xC5\xBF", "i", "\xC4\xB1", "\xC3\xA9", "\xC3\x89", "\xCF\x83", "\xCF\x82", "\xC2\xB5",
    "\xA9", "\xC3", "\xE6\x97", "a", "e\xCC\x81", "\xCC\x81",
    // Then the rest.
    "b", "S", "I", "k", "K", " ", "-", "1", "\xCE\xBC", "\xCE\xA3", "\xC3\x9F", "\xE2\x84\xAA",
    "\xE6\x97\xA5", "\xE2\x80\x93", "\xF0\x9F\x98\x80", "\xE9", "\xF0\x9F", "\xC0", "\xFF",
    "\xED\xA0\x80", "\xE2\x80\x8D", "\xF0\x9F\x91\x8D", "\xF0\x9F\x8F\xBD", "\xF0\x9F\x87\xAB",
    "\xF0\x9F\x87\xB7", "\xE1\x84\x80", "\xE1\x85\xA1", "\xE1\x86\xA8", "\xE0\xA4\x95",
    "\xE0\xA5\x8D", "\xE0\xA4\xBF", "\xD8\x80", "\xE2\x9D\xA4", "\xEF\xB8\x8F"};
constexpr std::size_t kPatternPieces = 15;

class Utf8CommandsTest : public ::testing::Test {
  protected:
    std::string Text(std::size_t most, std::size_t pieces = kPieces.size()) {
        std::string text;
        for (std::size_t n = random_() % (most + 1); n > 0; --n) {
            text += kPieces[random_() % pieces];
        }
        return text;
    }
    std::int64_t Number(int low, int high) {
        return low + static_cast<std::int64_t>(random_() % static_cast<unsigned>(high - low + 1));
    }
    /// Random rows in UTF-8 mode.
    void NewRows() {
        list_ = std::make_unique<TLineList>();
        list_->SetEncoding(TTextEncoding::Utf8);
        for (int i = 0; i < 12; ++i) {
            const std::string line = Text(10);
            list_->AppendLine(line, line);
        }
    }
    /// Runs `command` on the rows as loaded and compares every row with `expected`.
    void Compare(const char* name, const std::function<void(TLineList&)>& command,
                 const std::function<std::string(const std::string&, std::uint32_t)>& expected) {
        TLineList& list = *list_;
        list.Reset();
        command(list);
        for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
            const std::string old(list.OldLineAt(i));
            EXPECT_EQ(list.NewLineAt(i), expected(old, i))
                << name << " on row " << i << ": «" << old << "»";
        }
    }

    std::mt19937 random_{20261214};
    std::unique_ptr<TLineList> list_;
};

TEST_F(Utf8CommandsTest, PositionsCountCharactersAndSearchesCodePoints) {
    using ref::Clusters;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        NewRows();
        const std::int64_t n = Number(-2, 8);
        const std::int64_t m = Number(-2, 8);
        const std::string ns = std::to_string(n);
        const std::string ms = std::to_string(m);
        const std::string pattern = Text(3, round % 2 == 0 ? kPatternPieces : kPieces.size());
        const std::string replacement = Text(3);
        const ref::Chars p = ref::Decode(pattern);
        const ref::Chars r = ref::Decode(replacement);
        const auto clusters = [](const std::string& s) { return ref::Split(s); };

        Compare(
            "RemoveFirst", [&](TLineList& l) { RemoveFirst(l, ns); },
            [&](const std::string& s, std::uint32_t) {
                const Clusters c = clusters(s);
                return ref::Concat(ref::Sub(c, n + 1, ref::Length(c)));
            });
        Compare(
            "RemoveLast", [&](TLineList& l) { RemoveLast(l, ns); },
            [&](const std::string& s, std::uint32_t) {
                const Clusters c = clusters(s);
                return ref::Concat(ref::Sub(c, 1, ref::Length(c) - n));
            });
        Compare(
            "RemoveRange", [&](TLineList& l) { RemoveRange(l, ns, ms); },
            [&](const std::string& s, std::uint32_t) {
                const Clusters c = clusters(s);
                return ref::Concat(
                    ref::Join(ref::Sub(c, 1, n - 1), ref::Sub(c, m + 1, ref::Length(c))));
            });
        Compare(
            "RemoveChars", [&](TLineList& l) { RemoveChars(l, pattern); },
            [&](const std::string& s, std::uint32_t) {
                return ref::Encode(ref::ReplaceNoCase(ref::Decode(s), p, {}));
            });
        Compare(
            "RemoveFromMarker", [&](TLineList& l) { RemoveFromMarker(l, pattern); },
            [&](const std::string& s, std::uint32_t) {
                const std::size_t at = ref::FindAt(pattern, s);
                return at == std::string::npos ? s : s.substr(0, at);
            });
        Compare(
            "RemoveToMarker", [&](TLineList& l) { RemoveToMarker(l, pattern); },
            [&](const std::string& s, std::uint32_t) {
                const std::size_t at = ref::FindAt(pattern, s);
                return at == std::string::npos ? s : s.substr(at + pattern.size());
            });
        Compare(
            "ReplaceText", [&](TLineList& l) { ReplaceText(l, pattern, replacement); },
            [&](const std::string& s, std::uint32_t) {
                return ref::Encode(ref::ReplaceNoCase(ref::Decode(s), p, r));
            });
        Compare(
            "ReplaceCharSet", [&](TLineList& l) { ReplaceCharSet(l, pattern, replacement); },
            [&](const std::string& s, std::uint32_t) {
                return ref::Concat(
                    ref::ReplaceEachChar(clusters(s), clusters(pattern), clusters(replacement)));
            });
        Compare(
            "AddCharacters",
            [&](TLineList& l) { AddCharacters(l, replacement, PlaceMode::AtPosition, ns); },
            [&](const std::string& s, std::uint32_t) {
                return ref::Concat(ref::InsertAt(clusters(s), Clusters{replacement}, n));
            });
        Compare(
            "AddSerialNumber",
            [&](TLineList& l) { AddSerialNumber(l, "7", pattern, PlaceMode::AtPosition, ns); },
            [&](const std::string& s, std::uint32_t index) {
                const Clusters number{FormatSerialNumber(7 + index, clusters(pattern).size())};
                return ref::Concat(ref::InsertAt(clusters(s), number, n));
            });
        const std::int64_t at = Number(-1, 9);
        const std::string ats = std::to_string(at);
        Compare(
            "CopyText", [&](TLineList& l) { CopyText(l, ns, ms, PlaceMode::AtPosition, ats); },
            [&](const std::string& s, std::uint32_t) {
                const Clusters c = clusters(s);
                return ref::Concat(ref::InsertAt(c, ref::Sub(c, n, m - n + 1), at));
            });
        Compare(
            "MoveText", [&](TLineList& l) { MoveText(l, ns, ms, PlaceMode::AtPosition, ats); },
            [&](const std::string& s, std::uint32_t) {
                return ref::Concat(ref::Move(clusters(s), n, m, at));
            });
    }
}

// Lines given as their characters, each of several code points where Unicode joins them:
// every command that counts positions takes each as one.
struct TCharsCase {
    const char* name;
    std::vector<std::string> chars;
};

const std::vector<TCharsCase> kCharsCases = {
    {"combining marks", {"\u0301", "e\u0301", "a", "o\u0308\u0323", "x"}},
    {"an emoji and a skin tone", {"\U0001F44D\U0001F3FD", "b", "\U0001F44D", "c"}},
    {"emoji joined by zero-width joiners",
     {"\u200D", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "!", "\u2764\uFE0F"}},
    {"flags of two regional indicators",
     {"\U0001F1EB\U0001F1F7", "\U0001F1E9\U0001F1EA", "\U0001F1EB"}},
    {"Hangul jamo", {"\u1100\u1161\u11A8", "\u1100\u1161", "\uAC00\u11A8", "k"}},
    {"Devanagari", {"\u093F", "\u0915\u094D\u0937\u093F", "\u0915\u093F", "a"}},
    {"a sign before a number",
     {"\u0600"
      "1",
      "2", " "}},
    {"stray bytes", {"\xFF", "\u0301", "e", "\xCC", "\xE6", "\x97", "z"}},
};

std::string Joined(const std::vector<std::string>& chars) {
    std::string s;
    for (const std::string& c : chars) s += c;
    return s;
}

TEST(Utf8Commands, PositionsCountWholeCharacters) {
    using Chars = std::vector<std::string>;
    for (const TCharsCase& c : kCharsCases) {
        SCOPED_TRACE(c.name);
        const std::string line = Joined(c.chars);
        const auto length = static_cast<std::int64_t>(c.chars.size());
        const auto run = [&line](const std::function<void(TLineList&)>& command) {
            TLineList list;
            list.SetEncoding(TTextEncoding::Utf8);
            list.AppendLine(line, line);
            command(list);
            return std::string(list.NewLineAt(0));
        };
        for (std::int64_t n = 0; n <= length + 1; ++n) {
            SCOPED_TRACE(n);
            const std::string ns = std::to_string(n);
            EXPECT_EQ(run([&](TLineList& l) { RemoveFirst(l, ns); }),
                      Joined(ref::Sub(c.chars, n + 1, length)));
            EXPECT_EQ(run([&](TLineList& l) { RemoveLast(l, ns); }),
                      Joined(ref::Sub(c.chars, 1, length - n)));
            EXPECT_EQ(
                run([&](TLineList& l) { RemoveRange(l, ns, std::to_string(n + 1)); }),
                Joined(ref::Join(ref::Sub(c.chars, 1, n - 1), ref::Sub(c.chars, n + 2, length))));
            EXPECT_EQ(run([&](TLineList& l) { AddCharacters(l, "|", PlaceMode::AtPosition, ns); }),
                      Joined(ref::InsertAt(c.chars, Chars{"|"}, n)));
            EXPECT_EQ(run([&](TLineList& l) {
                          CopyText(l, ns, std::to_string(n + 1), PlaceMode::Suffix, "");
                      }),
                      Joined(ref::InsertAt(c.chars, ref::Sub(c.chars, n, 2), length)));
            EXPECT_EQ(run([&](TLineList& l) { MoveText(l, "2", "3", PlaceMode::AtPosition, ns); }),
                      Joined(ref::Move(c.chars, 2, 3, n)));
        }
        // The mask's length in characters is the number of digits.
        EXPECT_EQ(run([&](TLineList& l) { AddSerialNumber(l, "7", line, PlaceMode::Prefix, ""); }),
                  std::string(c.chars.size() - 1, '0') + "7" + line);
    }
}

// A set's characters are whole characters too: a letter with a combining accent matches only
// itself, and the letter alone leaves it alone.
TEST(Utf8Commands, SetsMatchWholeCharacters) {
    const struct {
        const char* line;
        const char* set;
        const char* expected;  // every match replaced by '_'
    } cases[] = {
        {"e\u0301 \u00E9 e E", "e", "e\u0301 \u00E9 _ _"},
        {"e\u0301 \u00E9 e E\u0301", "e\u0301", "_ \u00E9 e _"},
        {"\U0001F44D\U0001F3FD \U0001F44D", "\U0001F44D", "\U0001F44D\U0001F3FD _"},
        {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7",
         "_\U0001F1E9\U0001F1EA"},
        {"1\u0301 1 \u0600"
         "1",
         "1",
         "1\u0301 _ \u0600"
         "1"},
        {"\u0915\u094D\u0937\u093F \u0915", "\u0915", "\u0915\u094D\u0937\u093F _"},
        {"a\xFF\u0301b", "\xFF", "a_\u0301b"},
    };
    for (const auto& c : cases) {
        TLineList list;
        list.SetEncoding(TTextEncoding::Utf8);
        list.AppendLine(c.line, c.line);
        ReplaceCharSet(list, c.set, "_");
        EXPECT_EQ(list.NewLineAt(0), c.expected) << c.line << " / " << c.set;
    }
    // The digits and symbols of the Delete page are characters of their own too.
    TLineList list;
    list.SetEncoding(TTextEncoding::Utf8);
    list.AppendLine("a1\u20DD 2 (\u0301) x", "a1\u20DD 2 (\u0301) x");
    RemoveAllNumbers(list);
    EXPECT_EQ(list.NewLineAt(0), "a1\u20DD  (\u0301) x");
    RemoveAllSymbols(list);
    EXPECT_EQ(list.NewLineAt(0), "a1\u20DD(\u0301x");
}

// The cases the rules name, one by one.
TEST(Utf8Commands, LetterCaseIsTheSimpleUpperCase) {
    const struct {
        const char* line;
        const char* pattern;
        const char* expected;  // every match replaced by '_'
    } cases[] = {
        {"caf\xC3\xA9 CAF\xC3\x89", "\xC3\xA9", "caf_ CAF_"},
        {"\xCF\x83\xCF\x82\xCE\xA3", "\xCF\x83", "___"},
        {"s S \xC5\xBF", "\xC5\xBF", "_ _ _"},
        {"i I \xC4\xB1", "i", "_ _ _"},
        {"\xC2\xB5\xCE\xBC", "\xCE\xBC", "__"},
        {"\xC3\x9F ss SS", "\xC3\x9F", "_ ss SS"},
        {"k K \xE2\x84\xAA", "\xE2\x84\xAA", "k K _"},
        {"\xC3\xA9\xE9\xA9", "\xA9", "\xC3\xA9\xE9_"},  // a stray byte matches only itself
    };
    for (const auto& c : cases) {
        TLineList list;
        list.SetEncoding(TTextEncoding::Utf8);
        list.AppendLine(c.line, c.line);
        ReplaceText(list, c.pattern, "_");
        EXPECT_EQ(list.NewLineAt(0), c.expected) << c.line << " / " << c.pattern;
    }
}

TEST(Utf8Commands, NoCommandSplitsACharacter) {
    TLineList list;
    list.SetEncoding(TTextEncoding::Utf8);
    list.AppendLine(
        "\xC3\x89"
        "cole",
        "\xC3\x89"
        "cole");
    RemoveFirst(list, "1");
    EXPECT_EQ(list.NewLineAt(0), "cole");
    list.Reset();
    CopyText(list, "1", "3", PlaceMode::Suffix, "");
    EXPECT_EQ(list.NewLineAt(0),
              "\xC3\x89"
              "cole"
              "\xC3\x89"
              "co");
    list.Reset();
    // An exact search never matches half a character.
    RemoveFromMarker(list, "\x89");
    EXPECT_FALSE(list.IsChangedAt(0));
}

}  // namespace
}  // namespace stravo
