/*
 * Checks operations that rewrite or drop rows by their new line: trimming, removing duplicates and
 * counting them. The list tests fill a TLineList, run one operation and compare the new lines
 * left. Where the undo count is checked, it is read after filling, because the operation must add
 * exactly one step however many rows it touches. TrimmedText is also tested alone, since what
 * counts as blank depends on the encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/line_list.h"
#include "operations/new_line_duplicates.h"
#include "operations/trim_lines.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::Fill;
using testing_rows::FillSame;
using testing_rows::NewLines;
using Lines = std::vector<std::string>;

TEST(Trim, TakesBlanksOffTheEndsAsked) {
    struct Case {
        TTextEncoding encoding;
        std::string text;
        TTrimEnds ends;
        std::string trimmed;
    };
    const TTextEncoding utf8 = TTextEncoding::Utf8;
    const TTextEncoding cp1252 = TTextEncoding::Windows1252;
    const std::string nbsp = "\xC2\xA0";
    const std::string emSpace = "\xE2\x80\x83";
    const std::string ideographic = "\xE3\x80\x80";
    // No-break space, em space, «x», ideographic space, VT and FF.
    std::string manySpaces = nbsp;
    manySpaces += emSpace;
    manySpaces += "x";
    manySpaces += ideographic;
    manySpaces += "\v\f";
    // UTF-8 text loses every White_Space character and has to be cut by code point: à is C3 A0,
    // and taking off its last byte as a no-break space would leave a lone C3. In Windows-1252 only
    // space, tab and A0 go, so byte 85 stays there although NEL, C2 85 in UTF-8, is trimmed.
    for (const Case& c : {
             Case{utf8, "  padded  ", TTrimEnds::Both, "padded"},
             Case{utf8, "  padded  ", TTrimEnds::Leading, "padded  "},
             Case{utf8, "  padded  ", TTrimEnds::Trailing, "  padded"},
             Case{utf8, " \t a b \t ", TTrimEnds::Both, "a b"},
             Case{utf8, "   ", TTrimEnds::Both, ""}, Case{utf8, "", TTrimEnds::Both, ""},
             Case{utf8, manySpaces, TTrimEnds::Both, "x"},
             Case{utf8, "\xC2\x85x\xE2\x80\xA8", TTrimEnds::Both, "x"},  // NEL, LINE SEPARATOR
             // Not White_Space: ZERO WIDTH SPACE, a stray byte, a character ending in A0.
             Case{utf8, "\xE2\x80\x8Bx\xE2\x80\x8B", TTrimEnds::Both, "\xE2\x80\x8Bx\xE2\x80\x8B"},
             Case{utf8, "x\xA0", TTrimEnds::Both, "x\xA0"},
             Case{utf8, "x\xC3\xA0", TTrimEnds::Both, "x\xC3\xA0"},
             Case{utf8, "x\xF0\x9F\x98\x80 ", TTrimEnds::Both, "x\xF0\x9F\x98\x80"},
             Case{cp1252, "\xA0 x\t\xA0", TTrimEnds::Both, "x"},
             Case{cp1252, "\x85x\v", TTrimEnds::Both, "\x85x\v"},  // only space, tab, 160
         }) {
        EXPECT_EQ(TrimmedText(c.text, c.ends, c.encoding), c.trimmed) << c.text;
    }
}

TEST(Trim, RewritesNewLinesAsOneStep) {
    TLineList list;
    Fill(list, {{"a", " a "}, {" b", " b"}});
    const std::size_t steps = list.UndoCount();
    TrimLines(list, TTrimEnds::Both);
    EXPECT_EQ(NewLines(list), (Lines{"a", "b"}));
    // Row 0 was loaded as "a" and edited to " a ", so trimming brings it back to its loaded text
    // and it no longer counts as changed.
    EXPECT_FALSE(list.IsChangedAt(0));
    EXPECT_EQ(list.UndoCount(), steps + 1);
}

struct TDuplicatesCase {
    TDuplicatesKept kept;
    bool ignoreCase;
    bool ignoreBlanks;
    Lines left;
};

TEST(RemoveDuplicates, EveryChoiceByNewLine) {
    // Old lines differ from the new ones: only the new ones count.
    const Lines news = {"a", "A", " a", "b", "b", "a", "c", "\xC3\x89", "\xC3\xA9 "};
    // First and Last keep one row of each group at its own place, Unique drops every group of two
    // or more, and Adjacent compares only neighbours. Ignoring both case and blanks, the groups
    // are the four a's, the two b's, c, and the two accented rows. First then leaves a, b, c, É,
    // while Last leaves b before a, because the last a stands after the last b. The two accented
    // rows differ in both case and a blank, so they meet only when both are ignored.
    for (const TDuplicatesCase& c : {
             TDuplicatesCase{TDuplicatesKept::First,
                             false,
                             false,
                             {"a", "A", " a", "b", "c", "\xC3\x89", "\xC3\xA9 "}},
             TDuplicatesCase{TDuplicatesKept::First,
                             true,
                             false,
                             {"a", " a", "b", "c", "\xC3\x89", "\xC3\xA9 "}},
             TDuplicatesCase{TDuplicatesKept::First,
                             false,
                             true,
                             {"a", "A", "b", "c", "\xC3\x89", "\xC3\xA9 "}},
             TDuplicatesCase{TDuplicatesKept::First, true, true, {"a", "b", "c", "\xC3\x89"}},
             TDuplicatesCase{TDuplicatesKept::Last,
                             false,
                             false,
                             {"A", " a", "b", "a", "c", "\xC3\x89", "\xC3\xA9 "}},
             TDuplicatesCase{TDuplicatesKept::Last, true, true, {"b", "a", "c", "\xC3\xA9 "}},
             TDuplicatesCase{
                 TDuplicatesKept::Unique, false, false, {"A", " a", "c", "\xC3\x89", "\xC3\xA9 "}},
             TDuplicatesCase{TDuplicatesKept::Unique, true, true, {"c"}},
             TDuplicatesCase{TDuplicatesKept::Adjacent,
                             false,
                             false,
                             {"a", "A", " a", "b", "a", "c", "\xC3\x89", "\xC3\xA9 "}},
             TDuplicatesCase{TDuplicatesKept::Adjacent,
                             true,
                             false,
                             {"a", " a", "b", "a", "c", "\xC3\x89", "\xC3\xA9 "}},
             TDuplicatesCase{
                 TDuplicatesKept::Adjacent, true, true, {"a", "b", "a", "c", "\xC3\x89"}},
         }) {
        TLineList list;
        list.SetDetectsEncoding(false);
        list.SetEncoding(TTextEncoding::Utf8);
        // All old lines are equal, so comparing them by mistake would make every row a duplicate.
        for (std::size_t i = 0; i < news.size(); ++i) list.AppendLine("old", news[i]);
        const std::size_t steps = list.UndoCount();
        RemoveDuplicatesByNewLine(list, c.kept, {c.ignoreCase, c.ignoreBlanks});
        // Ignoring blanks affects only the comparison: a surviving row keeps its text, such as the
        // trailing space after é.
        EXPECT_EQ(NewLines(list), c.left)
            << static_cast<int>(c.kept) << c.ignoreCase << c.ignoreBlanks;
        EXPECT_EQ(list.UndoCount(), steps + 1);
    }
}

TEST(RemoveDuplicates, IgnoreCaseInWindows1252UsesTheCodePage) {
    TLineList list;
    list.SetDetectsEncoding(false);
    list.SetEncoding(TTextEncoding::Windows1252);
    // E9 and C9 are a pair in the code page, as are FF and 9F, so the second and last rows go. DF
    // has no one-byte capital and therefore doesn't equal "SS".
    FillSame(list, {"\xE9t\xE9", "\xC9T\xC9", "\xDF", "SS", "\xFF", "\x9F"});
    RemoveDuplicatesByNewLine(list, TDuplicatesKept::First, {true, false});
    EXPECT_EQ(NewLines(list), (Lines{"\xE9t\xE9", "\xDF", "SS", "\xFF"}));
}

TEST(CountDuplicates, KeepsTheFirstWithItsCountInFront) {
    TLineList list;
    FillSame(list, {"b", "a", "b", "", "b", "a", ""});
    const std::size_t steps = list.UndoCount();
    CountDuplicates(list);
    // The count is right-aligned in seven columns and followed by one space. Groups stay in order
    // of first appearance, not sorted by count, and empty lines are counted like others, leaving
    // only the number and the space.
    EXPECT_EQ(NewLines(list), (Lines{"      3 b", "      2 a", "      2 "}));
    // The count goes into the new line alone; the old line keeps its loaded text.
    EXPECT_EQ(list.OldLineAt(1), "a");
    EXPECT_EQ(list.UndoCount(), steps + 1);
    // A single undo has to bring back both the removed rows and the texts without counts.
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(NewLines(list), (Lines{"b", "a", "b", "", "b", "a", ""}));
}

}  // namespace
}  // namespace stravo
