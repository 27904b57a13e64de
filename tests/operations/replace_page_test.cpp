/*
 * Tests the two replacements on a list's new lines: one swaps a whole text, the other swaps the
 * characters of a set one after another. Most cases go through a shared runner that fills a
 * one-row list, applies one replacement and compares old line, new line and redraw count. The
 * remaining tests cover the default sets, rows edited beforehand and an empty list.
 */
#include "operations/replace_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::FillSame;
using testing_rows::RedrawCounter;
using testing_rows::Rows;
using testing_rows::Snapshot;

enum class Kind { Text, CharSet };

struct ReplaceCase {
    Kind kind;
    std::string match;  // the match text or the set
    std::string replacement;
    std::string before;
    std::string after;
};

// The fill makes old and new line the same, so the snapshot shows that only the new one was
// rewritten. One redraw is expected even where nothing matches.
void RunCases(const std::vector<ReplaceCase>& cases) {
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE((c.kind == Kind::Text ? "text \"" : "set \"") + c.match + "\" -> \"" +
                     c.replacement + "\" on \"" + c.before + "\"");
        TLineList list;
        FillSame(list, {c.before});
        // Made after the fill, so the fill's own redraws are not counted.
        const RedrawCounter redraws(list);
        if (c.kind == Kind::Text) {
            ReplaceText(list, c.match, c.replacement);
        } else {
            ReplaceCharSet(list, c.match, c.replacement);
        }
        EXPECT_EQ(Snapshot(list), (Rows{{c.before, c.after}}));
        EXPECT_EQ(redraws.Count(), 1);
    }
}

// The search goes on behind the inserted text: ANA takes the first ana of banana and leaves na,
// giving b_na, and ab put in as abab is not matched again. An empty match text changes nothing.
TEST(ReplacePage, ReplaceTextIgnoresCaseAndNeverRescans) {
    RunCases({
        {Kind::Text, "one", "1", "One two ONE", "1 two 1"},
        {Kind::Text, "ANA", "_", "banana", "b_na"},
        {Kind::Text, "a", "aa", "xAx", "xaax"},
        {Kind::Text, "-", "", "a-b", "ab"},
        {Kind::Text, "ab", "abab", "abAB", "abababab"},
        {Kind::Text, "", "x", "abc", "abc"},
        {Kind::Text, "abcd", "x", "abc", "abc"},
        {Kind::Text, "a", "x", "", ""},
        {Kind::Text, "\xE9", "e", "\xE9t\xC9", "ete"},
        {Kind::Text, "\xC9t\xC9", "ete", "\xE9t\xE9", "ete"},
    });
}

// Characters of the set are applied in turn, each to the result so far. With set ab and
// replacement bb, the row ab becomes bbb after a, then six b after b. With () as the replacement,
// a.b becomes a()b, and the later ( in the set turns that into a())b.
TEST(ReplacePage, CharSetWorkedExamples) {
    RunCases({
        {Kind::CharSet, std::string(DefaultSet1), "", "it's (a) test!", "its (a test"},
        {Kind::CharSet, std::string(DefaultSet2), std::string(DefaultSet2Replacement),
         "2021-05_10 page 7.5", "2021-05-10-page-7-5"},
        {Kind::CharSet, std::string(DefaultSet2), std::string(DefaultSet2Replacement),
         "file name (copy) [2].txt", "file-name--copy)--2--txt"},
        {Kind::CharSet, "a", "o", "Banana", "Bonono"},
        {Kind::CharSet, "A", "o", "Banana", "Bonono"},
        {Kind::CharSet, std::string(DefaultSet2), "()", "a.b", "a())b"},
        {Kind::CharSet, "ab", "bb", "ab", "bbbbbb"},
    });
}

// A character repeated in the set finds nothing left the second time, so aa acts like a here.
TEST(ReplacePage, CharSetEdgeCases) {
    RunCases({
        {Kind::CharSet, "", "x", "abc", "abc"},
        {Kind::CharSet, "a", "x", "", ""},
        {Kind::CharSet, "aa", "o", "Banana", "Bonono"},
        {Kind::CharSet, "\xE9", "e", "\xE9t\xC9", "ete"},
        {Kind::CharSet, ")", "", "(a)", "(a"},
        {Kind::CharSet, std::string(DefaultSet1), "", "()", "("},
        {Kind::CharSet, std::string(DefaultSet2), "", "()", ")"},
    });
}

// Compares order and repeats as well, because the order of a set can change its result.
TEST(ReplacePage, DefaultSetsHoldTheirBytesInOrder) {
    const std::vector<unsigned char> set1 = {0x29, 0x2E, 0x2B, 0x27, 0x21, 0x22, 0x2F, 0x2F, 0x2F};
    const std::vector<unsigned char> set2 = {0x2E, 0x2D, 0x7E, 0x3A, 0x2C, 0x5B, 0x5D, 0x7B,
                                             0x7D, 0x2D, 0x2B, 0x2D, 0x40, 0x23, 0x24, 0x25,
                                             0x5E, 0x26, 0x2A, 0x28, 0x21, 0x60, 0x7C, 0x3C,
                                             0x3E, 0x3F, 0x2F, 0x20, 0x5F, 0x5F, 0x20};
    EXPECT_EQ(DefaultSet1, std::string(set1.begin(), set1.end()));
    EXPECT_EQ(DefaultSet2, std::string(set2.begin(), set2.end()));
    EXPECT_EQ(DefaultSet2Replacement, "-");
}

TEST(ReplacePage, NoMatchKeepsEditedRowsAsTheyAre) {
    TLineList list;
    // Row 0 is already edited: replacements that find nothing must neither reset xyz to the old
    // line nor clear its changed state.
    testing_rows::Fill(list, {{"abc", "xyz"}, {"def", "def"}});
    ReplaceText(list, "", "q");
    ReplaceCharSet(list, "", "q");
    ReplaceText(list, "nothing", "q");
    EXPECT_EQ(Snapshot(list), (Rows{{"abc", "xyz"}, {"def", "def"}}));
    EXPECT_TRUE(list.IsChangedAt(0));
    EXPECT_FALSE(list.IsChangedAt(1));
}

// A.B.C becomes A-B-C, and removing b- without regard to case leaves A-C. Starting from the old
// line a.b would give a-b instead.
TEST(ReplacePage, EveryRowIsRewrittenFromItsCurrentNewLine) {
    TLineList list;
    testing_rows::Fill(list, {{"a.b", "A.B.C"}, {"", ""}, {"x", "x"}});
    ReplaceCharSet(list, DefaultSet2, DefaultSet2Replacement);
    ReplaceText(list, "b-", "");
    EXPECT_EQ(Snapshot(list), (Rows{{"a.b", "A-C"}, {"", ""}, {"x", "x"}}));
}

TEST(ReplacePage, NoRowsChangesNothing) {
    TLineList list;
    const RedrawCounter redraws(list);
    ReplaceText(list, "a", "b");
    ReplaceCharSet(list, "a", "b");
    EXPECT_EQ(list.LineCount(), 0u);
    // One redraw for each of the two calls, even with no rows.
    EXPECT_EQ(redraws.Count(), 2);
}

}  // namespace
}  // namespace stravo
