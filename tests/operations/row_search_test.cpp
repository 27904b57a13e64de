/*
 * Builds lists of old/new line pairs, constructs a TRowMatches from a list, a column and a
 * pattern, and checks which rows it reports. The yardstick is ReplaceAllNoCase: a row has to match
 * exactly when a case-ignoring replacement would change its text, so search and replace can't
 * drift apart. One group of tests varies texts, encodings and list layouts to exercise the search
 * itself. The other builds small lists through MatchesAt and steps through the finished result
 * with FirstFrom, After, Before and Ordinal.
 */
#include "operations/row_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "operations/text_primitives.h"

namespace stravo {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;  // (OldLine, NewLine)
using RowNumbers = std::vector<std::uint32_t>;

constexpr auto kUtf8 = TTextEncoding::Utf8;
constexpr auto k1252 = TTextEncoding::Windows1252;
constexpr auto kNew = TSearchColumn::NewLine;
constexpr auto kOld = TSearchColumn::OldLine;

void Fill(TLineList& list, TTextEncoding encoding, const Rows& rows) {
    list.SetEncoding(encoding);
    for (const auto& [oldText, newText] : rows) list.AppendLine(oldText, newText);
}

// Asks about each row separately instead of stepping with After, so the result is ascending and
// doesn't depend on the stepping methods or on Count.
RowNumbers Matching(const TRowMatches& matches) {
    RowNumbers rows;
    for (std::uint32_t row = 0; row < matches.RowCount(); ++row) {
        if (matches.Matches(row)) rows.push_back(row);
    }
    return rows;
}

/// Replace's verdict on one text: the pattern replaced by something longer changes it.
bool ReplaceChanges(std::string_view text, const std::string& pattern, TTextEncoding encoding) {
    // The extra "#" makes every replacement one byte longer, so even a text that already equals
    // the pattern changes: "ab" becomes "ab#". Replacing the pattern by itself would leave that
    // row looking unmatched. An empty pattern replaces nothing, so the verdict is false.
    return ReplaceAllNoCase(text, pattern, pattern + "#", encoding) != text;
}

TEST(RowMatches, FindsTheRowsThatReplaceWouldChange) {
    struct Case {
        const char* name;
        TTextEncoding encoding;
        TSearchColumn column;
        std::string pattern;
        Rows rows;
        RowNumbers expected;
    };
    // Expected row numbers are zero-based and ascending. Letters match through simple one-to-one
    // capitals: long s meets "s", but sharp s never meets "SS". UTF-8 matching goes by code point,
    // so "e" is found in e plus a combining accent but not in the single code point é. In the last
    // case 13 dashes put "tail" at bytes 13 to 16, across the first sixteen-byte edge, while 14
    // dashes and "tai" is a near miss of the same length.
    const std::vector<Case> cases = {
        {"letter case ignored", kUtf8, kNew, "ab", {{"", "xAB"}, {"", "a b"}, {"", "aB"}}, {0, 2}},
        {"empty pattern", kUtf8, kNew, "", {{"a", "a"}, {"", ""}}, {}},
        {"no match", k1252, kNew, "zz", {{"z", "z"}, {"z z", "z z"}}, {}},
        {"only the last row",
         k1252,
         kNew,
         "needle",
         {{"x", "x"}, {"y", "y"}, {"a needle", "a needle"}},
         {2}},
        {"the edited text by default", k1252, kNew, "old", {{"old", "new"}, {"new", "old"}}, {1}},
        {"the loaded text when asked", k1252, kOld, "old", {{"old", "new"}, {"new", "old"}}, {0}},
        {"1252: the code page's capitals",
         k1252,
         kNew,
         "\xE9t\xFF",
         {{"", "\xC9T\x9F"}, {"", "\xE9t\xFF"}, {"", "et\xFF"}},
         {0, 1}},
        {"1252: UTF-8 bytes are other characters",
         k1252,
         kNew,
         "\xC3\xA9",
         {{"", "\xC3\x89"}, {"", "\xC3\xA9"}},
         {1}},
        {"utf-8: accented capitals",
         kUtf8,
         kNew,
         "\xC3\xA9t\xC3\xA9",
         {{"", "\xC3\x89T\xC3\x89"}, {"", "ete"}},
         {0}},
        {"utf-8: a code point inside a character",
         kUtf8,
         kNew,
         "e",
         {{"", "e\xCC\x81"}, {"", "\xC3\xA9"}},
         {0}},
        {"utf-8: long s has S's capital", kUtf8, kNew, "s", {{"", "\xC5\xBF"}, {"", "x"}}, {0}},
        {"utf-8: sigma's forms",
         kUtf8,
         kNew,
         "\xCF\x83",
         {{"", "\xCE\xA3"}, {"", "\xCF\x82"}},
         {0, 1}},
        {"utf-8: no full case mapping", kUtf8, kNew, "SS", {{"", "stra\xC3\x9F"}, {"", "ss"}}, {1}},
        {"utf-8: a stray byte only itself",
         kUtf8,
         kNew,
         "\xE9",
         {{"", "\xE9"}, {"", "\xC3\xA9"}},
         {0}},
        {"past sixteen bytes, at the end",
         kUtf8,
         kNew,
         "Tail",
         {{"", std::string(40, '-') + "tail"},
          {"", std::string(13, '-') + "tail"},
          {"", std::string(14, '-') + "tai"}},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLineList list;
        Fill(list, c.encoding, c.rows);
        const TRowMatches matches(list, c.column, c.pattern);
        EXPECT_EQ(Matching(matches), c.expected);
        EXPECT_EQ(matches.Count(), c.expected.size());
        for (std::uint32_t row = 0; row < list.LineCount(); ++row) {
            const std::string_view text =
                c.column == kOld ? list.OldLineAt(row) : list.NewLineAt(row);
            // Ties the hand-written expectation to what Replace really does, so a wrong table
            // entry fails here even if the search agrees with it.
            EXPECT_EQ(matches.Matches(row), ReplaceChanges(text, c.pattern, c.encoding))
                << "row " << row;
        }
    }
}

// Each length and place of the pattern, so that every way through the sixteen-byte scan and
// the tail after it is taken, in both encodings, where the pattern starts with a letter of
// two cases and where it starts with a character beyond ASCII.
TEST(RowMatches, AgreesWithReplaceAtEveryPlaceOfEveryLength) {
    for (const auto& [encoding, pattern] : std::vector<std::pair<TTextEncoding, std::string>>{
             {k1252, "aB"}, {k1252, "\xE9x"}, {kUtf8, "sX"}, {kUtf8, "\xC3\xA9x"}}) {
        TLineList list;
        list.SetEncoding(encoding);
        for (std::size_t length = 0; length < 40; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string text(length, 'x');
                // Near the end fewer bytes are overwritten than the pattern has, so the text grows
                // and the resize below cuts it back. With length 3, place 2 and "aB", "xxx"
                // becomes "xxaB" and then "xxa": a pattern broken off at the end, which must not
                // match. At place `length` the whole pattern is cut away again.
                text.replace(at, std::min(pattern.size(), length - at), pattern);
                text.resize(length);
                list.AppendLine(text, text);
            }
        }
        const TRowMatches matches(list, kNew, pattern);
        std::uint32_t count = 0;
        for (std::uint32_t row = 0; row < list.LineCount(); ++row) {
            const bool changes = ReplaceChanges(list.NewLineAt(row), pattern, encoding);
            EXPECT_EQ(matches.Matches(row), changes) << pattern << " in " << list.NewLineAt(row);
            count += changes ? 1 : 0;
        }
        EXPECT_EQ(matches.Count(), count);
        // Without this, a search and a replacement that both found nothing would agree on every
        // row and pass.
        EXPECT_GT(count, 0u);
    }
}

// Rows are searched many at a time where their texts stand one after another: the texts
// of a run, the breaks between runs (a row edited, a removed row's gap, a full run) and a
// text ending in a stray byte just before one starting with a continuation byte.
TEST(RowMatches, RowsSearchedTogetherMatchAsEachAlone) {
    // The pattern ends in a lone lead byte. An even row "ax\xC3" matches by itself, but if the
    // following \xA9 of an odd row were read together with it, the two bytes would form é and the
    // match would be lost.
    const std::string pattern = "x\xC3";
    TLineList list;
    list.SetEncoding(kUtf8);
    for (std::uint32_t row = 0; row < 10000; ++row) {
        // Hit rows differ only in their new line, so the two columns give different answers for
        // the odd ones among them, such as 4095. The hit text is also longer than the text it
        // stands for.
        const bool hit = row == 4095 || row == 4096 || row == 8191 || row % 997 == 0;
        const std::string text = row % 2 == 0 ? "ax\xC3"
                                              : "\xA9"
                                                "b";
        list.AppendLine(text, hit ? "-X\xC3-" : text);
        // Adds 200 long rows, one after each fiftieth row, that exist only to be removed below.
        // Their old line of 1000 bytes identifies them, since no other row comes near that length.
        if (row % 50 == 0) list.AppendLine(std::string(1000, 'x'), "gone");
    }
    list.RemoveLinesIf([&list](std::uint32_t row) { return list.OldLineAt(row).size() == 1000; });
    ASSERT_EQ(list.LineCount(), 10000u);
    for (const TSearchColumn column : {kNew, kOld}) {
        const TRowMatches matches(list, column, pattern);
        std::uint32_t count = 0;
        for (std::uint32_t row = 0; row < list.LineCount(); ++row) {
            const std::string_view text =
                column == kOld ? list.OldLineAt(row) : list.NewLineAt(row);
            const bool changes = ReplaceChanges(text, pattern, kUtf8);
            ASSERT_EQ(matches.Matches(row), changes) << "row " << row;
            count += changes ? 1 : 0;
        }
        EXPECT_EQ(matches.Count(), count);
    }
}

// A long list is searched in two halves at once: matches on either side of the split, at
// its ends and in the last row are all found, and counted once.
TEST(RowMatches, LongListsMatchAsShortOnes) {
    constexpr std::uint32_t kRows = 200000;
    // The middle of 200000 rows is 100000, which is no multiple of 64. The multiples on either
    // side are 99968 and 100032, so the list holds the rows just before and at each of these, as
    // well as the two rows that meet at the middle.
    const RowNumbers matching = {0, 99967, 99968, 99999, 100000, 100031, 100032, kRows - 1};
    TLineList list;
    // `next` points at the next expected row and moves on only when that row is reached, so
    // `matching` has to be ascending.
    for (std::uint32_t row = 0, next = 0; row < kRows; ++row) {
        const bool hit = next < matching.size() && matching[next] == row;
        next += hit ? 1 : 0;
        list.AppendLine(hit ? "a Hit" : "a miss", hit ? "a Hit" : "a miss");
    }
    const TRowMatches matches(list, kNew, "hit");
    EXPECT_EQ(Matching(matches), matching);
    EXPECT_EQ(matches.Count(), matching.size());
}

/// `rows` rows, those in `matching` holding "hit".
TRowMatches MatchesAt(std::uint32_t rows, const RowNumbers& matching) {
    // The list ends with this function, so the returned matches must answer from their own data.
    // Row numbers in `matching` have to be below `rows`, because the rows are appended first and
    // edited afterwards.
    TLineList list;
    for (std::uint32_t row = 0; row < rows; ++row) list.AppendLine("", "");
    for (const std::uint32_t row : matching) list.SetNewLineAt(row, "hit");
    return TRowMatches(list, kNew, "HIT");
}

TEST(RowMatches, StepsFromAnyRowWrappingAround) {
    const TRowMatches matches = MatchesAt(10, {1, 4, 9});
    struct Case {
        std::uint32_t row;
        std::uint32_t firstFrom, after, before;
    };
    // FirstFrom may return the row it is given, while After and Before never do unless it is the
    // sole match. From row 9, FirstFrom gives 9, After wraps to 1 and Before gives 4. Row 10
    // equals the row count and is still a valid start: FirstFrom and After wrap to 1, Before gives
    // 9.
    const std::vector<Case> cases = {
        {0, 1, 1, 9}, {1, 1, 4, 9}, {2, 4, 4, 1},  {4, 4, 9, 1},
        {5, 9, 9, 4}, {9, 9, 1, 4}, {10, 1, 1, 9},  // past the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(matches.FirstFrom(c.row), c.firstFrom);
        EXPECT_EQ(matches.After(c.row), c.after);
        EXPECT_EQ(matches.Before(c.row), c.before);
    }
    EXPECT_EQ(matches.Ordinal(1), 1u);
    EXPECT_EQ(matches.Ordinal(4), 2u);
    EXPECT_EQ(matches.Ordinal(9), 3u);
}

TEST(RowMatches, OneMatchIsItsOwnNextAndPrevious) {
    const TRowMatches matches = MatchesAt(5, {3});
    EXPECT_EQ(matches.After(3), 3u);
    EXPECT_EQ(matches.Before(3), 3u);
    EXPECT_EQ(matches.Ordinal(3), 1u);
}

TEST(RowMatches, NoneToStepToWithoutMatchesOrRows) {
    // Covers rows without a match, a list without rows, and a default-built object; row 0 doesn't
    // exist in the last two, yet asking from it must give no row.
    for (const TRowMatches& matches : {MatchesAt(5, {}), MatchesAt(0, {}), TRowMatches()}) {
        EXPECT_EQ(matches.Count(), 0u);
        EXPECT_EQ(matches.FirstFrom(0), std::nullopt);
        EXPECT_EQ(matches.After(0), std::nullopt);
        EXPECT_EQ(matches.Before(0), std::nullopt);
    }
}

TEST(RowMatches, WalksEveryMatchBothWaysAcrossWordEdges) {
    const RowNumbers matching = {0, 62, 63, 64, 127, 128, 191, 299};
    const TRowMatches matches = MatchesAt(300, matching);
    EXPECT_EQ(matches.Count(), matching.size());
    // Starting at the last match makes the first After wrap to row 0, and eight steps end at 299
    // again, which is where the backward walk needs to begin.
    std::uint32_t row = matching.back();
    for (std::size_t i = 0; i < matching.size(); ++i) {
        row = *matches.After(row);
        EXPECT_EQ(row, matching[i]);
        EXPECT_EQ(matches.Ordinal(row), i + 1);
    }
    // `i` is tested before it is decremented, so the unsigned index runs from 7 to 0 without
    // wrapping. The last round starts at row 0 and expects Before to wrap to 299.
    for (std::size_t i = matching.size(); i-- > 0;) {
        row = *matches.Before(row);
        EXPECT_EQ(row, matching[i == 0 ? matching.size() - 1 : i - 1]);
    }
}

}  // namespace
}  // namespace stravo
