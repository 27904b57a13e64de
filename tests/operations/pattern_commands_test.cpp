// Regular-expression replace, the exact (case-matching) replace, and keeping or removing the
// rows that match, in both encodings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/line_list.h"
#include "operations/lines_order.h"
#include "operations/lines_page.h"
#include "operations/pattern_engine.h"
#include "operations/replace_page.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::FillSame;
using testing_rows::NewLines;
using testing_rows::RedrawCounter;

constexpr TLetterCase kIgnore = TLetterCase::Ignore;
constexpr TLetterCase kMatch = TLetterCase::Match;
constexpr TTextEncoding kUtf8 = TTextEncoding::Utf8;
constexpr TTextEncoding k1252 = TTextEncoding::Windows1252;

// Each call builds a list of its own, so no case can see the rows or the undo steps of another. An
// exception from ReplacePattern is not caught here: it leaves through the caller and fails the
// test.
std::vector<std::string> RunReplace(TTextEncoding encoding, const std::vector<std::string>& rows,
                                    const std::string& pattern, const std::string& replacement,
                                    TLetterCase letterCase) {
    TLineList list;
    list.SetEncoding(encoding);
    FillSame(list, rows);
    ReplacePattern(list, pattern, replacement, letterCase);
    return NewLines(list);
}

// `before` and `after` are raw bytes in `encoding`, not text in one common encoding. They are
// std::string so that a row can hold a zero byte, which the cases with an explicit length, such as
// `std::string("a\0x", 3)`, rely on.
struct ReplaceCase {
    TTextEncoding encoding;
    std::string pattern;
    std::string replacement;
    TLetterCase letterCase;
    std::string before;
    std::string after;
};

// Each case replaces all matches in one row. With `x*` on "axxb" there is an empty match before
// the a, then "xx", then an empty match before the b and one at the end. That makes four dashes:
// "-a--b-".
TEST(PatternReplace, GroupsCasesAnchorsEmptyMatchesAndStrayBytes) {
    // A hex escape in a C++ literal takes in all hex digits that follow it, so "\xFF" followed by
    // a b has to be written as two adjacent literals. Keep the split when adding rows whose next
    // character is 0-9 or a-f.
    const ReplaceCase cases[] = {
        // Groups, named groups, the whole match, a dollar sign, a backslash.
        {kUtf8, "([a-z]+)([0-9]+)", "$2$1", kIgnore, "abc123 x9 Q7", "123abc 9x 7Q"},
        {kUtf8, "(?<y>\\d{4})-(?<m>\\d\\d)", "${m}/${y}", kMatch, "on 2024-05.", "on 05/2024."},
        {kUtf8, "b", "[$0|$&]", kMatch, "abc", "a[b|b]c"},
        {kUtf8, "a", "$$", kMatch, "bab", "b$b"},
        {kUtf8, "a", "\\\\", kMatch, "xa", "x\\"},
        {kUtf8, "(a)|(b)", "[$1$2]", kMatch, "ab", "[a][b]"},  // a group that took no part
        {kUtf8, "(\\d)", "${1}0", kMatch, "5", "50"},
        // Case of what follows, accented letters included.
        {kUtf8, "(\\w+) (\\w+)", "\\U$1\\E $2", kMatch, "hello world", "HELLO world"},
        {kUtf8, "(\\w+)", "\\U$1", kMatch, "café", "CAFÉ"},
        {kUtf8, "(\\w+)", "\\L$1", kMatch, "ÉCOLE Été", "école été"},
        // Anchors, empty matches, alternations, classes.
        {kUtf8, "^a", "X", kMatch, "aaa", "Xaa"},
        {kUtf8, "a$", "X", kMatch, "aaa", "aaX"},
        {kUtf8, "x*", "-", kMatch, "abc", "-a-b-c-"},
        {kUtf8, "x*", "-", kMatch, "axxb", "-a--b-"},
        {kUtf8, "", "-", kMatch, "ab", "-a-b-"},
        {kUtf8, "cat|dog", "pet", kMatch, "cat dog bird", "pet pet bird"},
        {kUtf8, "[[:digit:]]+", "#", kMatch, "a1b22", "a#b#"},
        {kUtf8, "[^a-z]", "", kMatch, "a1b-c", "abc"},
        {kUtf8, "\\p{L}+", "<$0>", kMatch, "ab 12 éà Ωμ", "<ab> 12 <éà> <Ωμ>"},
        // Letter case.
        {kUtf8, "É", "E", kIgnore, "éÉe", "EEe"},
        {kUtf8, "é", "e", kMatch, "éÉ", "eÉ"},
        {kUtf8, "ab", "XY", kIgnore, "aB Ab ab", "XY XY XY"},
        {kUtf8, "ab", "XY", kMatch, "aB Ab ab", "aB Ab XY"},
        // The engine's Unicode case partners, also where the pattern is plain text.
        {kUtf8, "k", "x", kIgnore, "kK\u212A", "xxx"},
        {kUtf8, "s", "x", kIgnore, "sS\u017F", "xxx"},
        {kUtf8, "i", "x", kIgnore, "iI\u0131", "xx\u0131"},
        // Stray bytes never match and stay as they are.
        {kUtf8, "b", "X", kMatch,
         "a\xFF"
         "b\xC3",
         "a\xFFX\xC3"},
        {kUtf8, ".", "-", kMatch,
         "a\xFF"
         "b",
         "-\xFF-"},
        {kUtf8, "\\w+", "<\\U$0>", kMatch,
         "ab\xFF"
         "cd\xE2\x82",
         "<AB>\xFF<CD>\xE2\x82"},
        {kUtf8, "x", "y", kMatch, std::string("a\0x", 3), std::string("a\0y", 3)},
        // Windows-1252: the code page's letters and cases, and bytes back in the code page.
        {k1252, "(\\w+)", "\\U$1", kMatch, "caf\xE9 \x9A\xFF", "CAF\xC9 \x8A\x9F"},
        {k1252, "(\\w+)", "\\L$1", kMatch, "\xC9\x8C", "\xE9\x9C"},
        {k1252, "\xE9", "e", kIgnore, "\xE9\xC9", "ee"},
        {k1252, "\xE9", "e", kMatch, "\xE9\xC9", "e\xC9"},
        {k1252, "\\w+", "<$0>", kMatch,
         "a\xB5"
         "b \x80",
         "<a\xB5"
         "b> \x80"},
        {k1252, "(\\w)", "\\U$1", kMatch, "\xB5\xDF\x83", "\xB5\xDF\x83"},  // no capitals
        {k1252, "\\p{L}+", "L", kMatch, "\xE9t\xE9 1", "L 1"},
        {k1252, "[[:alpha:]]+", "#", kMatch, "\xC0\xE0 1", "# 1"},
        {k1252, "x", "y", kMatch, "\x81x\x8D\x8F\x90\x9D", "\x81y\x8D\x8F\x90\x9D"},
        {k1252, "a", "\xE9", kMatch, "bab",
         "b\xE9"
         "b"},
        {k1252, "\\x{20AC}", "E", kMatch, "5\x80", "5E"},  // the euro sign by its code point
        {k1252, "x", "y", kMatch, std::string("\0x", 2), std::string("\0y", 2)},
    };
    for (const ReplaceCase& c : cases) {
        // The trace names the encoding as well, since the same pattern, such as `(\w+)`, stands in
        // the table for both.
        SCOPED_TRACE("/" + c.pattern + "/" + c.replacement + "/ on \"" + c.before + "\"" +
                     (c.encoding == kUtf8 ? " utf-8" : " 1252"));
        // The whole list is compared with a one-row vector, so a replace that added or lost a row
        // would fail here too.
        EXPECT_EQ(RunReplace(c.encoding, {c.before}, c.pattern, c.replacement, c.letterCase),
                  std::vector<std::string>{c.after});
    }
}

TEST(PatternReplace, OneStepOneRedrawAndUnchangedRowsStayUnchanged) {
    TLineList list;
    list.SetEncoding(kUtf8);
    FillSame(list, {"a1", "b", "c3"});
    // Taken after the rows are filled in, so the later check counts the steps of the replace
    // alone, whatever filling the list adds. The redraw counter is made after the filling for the
    // same reason.
    const std::size_t steps = list.UndoCount();
    const RedrawCounter redraws(list);
    ReplacePattern(list, "\\d", "#", kMatch);
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"a#", "b", "c#"}));
    EXPECT_EQ(redraws.Count(), 1);
    EXPECT_EQ(list.UndoCount(), steps + 1);
    // Rows "a1" and "c3" hold a digit and change. Row "b" has no match, so it must not be counted
    // as changed even though the command went over it.
    EXPECT_EQ(list.ChangedCount(), 2u);
    // A single Undo must bring back both changed rows, which shows that the command is one step
    // and not one step per row.
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"a1", "b", "c3"}));
}

// `field` tells which of the two inputs is at fault, and the number that ends `message` is a place
// within that input. The place counts characters, not bytes: "éé(" is five bytes in UTF-8 and
// three in Windows-1252, yet both give 3.
struct ErrorCase {
    TTextEncoding encoding;
    std::string pattern;
    std::string replacement;
    TPatternField field;
    std::string message;
};

TEST(PatternReplace, BadPatternsAndReplacementsSayWhatAndWhereAndChangeNothing) {
    const ErrorCase cases[] = {
        {kUtf8, "(abcd", "", TPatternField::Pattern, "missing closing parenthesis at 5"},
        {kUtf8, "éé(", "", TPatternField::Pattern, "missing closing parenthesis at 3"},
        {k1252, "\xE9\xE9(", "", TPatternField::Pattern, "missing closing parenthesis at 3"},
        {kUtf8, "a{2,1}", "", TPatternField::Pattern, "numbers out of order in {} quantifier at 5"},
        // One byte whatever the character would split characters.
        {kUtf8, "(\\C)", "", TPatternField::Pattern,
         "using \\C is disabled by the application at 3"},
        {kUtf8, "(a)", "$7", TPatternField::Replacement,
         "unknown substring in the replacement at 2"},
        {kUtf8, "(?<y>a)", "${x}", TPatternField::Replacement,
         "unknown substring in the replacement at 4"},
        {kUtf8, "a", "ok\\", TPatternField::Replacement,
         "bad escape sequence in replacement string at 3"},
        {kUtf8, "(\\d)", "$10", TPatternField::Replacement,  // group 10, not 1 then 0
         "unknown substring in the replacement at 2"},
        {kUtf8, "a", "é$", TPatternField::Replacement, "invalid replacement string at 2"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.pattern + " / " + c.replacement);
        TLineList list;
        list.SetEncoding(c.encoding);
        // No row matches: the replacement is checked all the same.
        FillSame(list, {"zzz", "yyy"});
        // Read after the filling and compared after the throw: a command that fails must leave the
        // undo history as long as it was.
        const std::size_t steps = list.UndoCount();
        try {
            ReplacePattern(list, c.pattern, c.replacement, kMatch);
            // Reached only if the replace returns normally, so a bad pattern that is accepted
            // fails the test instead of passing unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const TPatternError& error) {
            EXPECT_EQ(error.Field(), c.field);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // Checked outside the try block, so it runs whether or not the error was thrown.
        EXPECT_EQ(NewLines(list), (std::vector<std::string>{"zzz", "yyy"}));
        EXPECT_EQ(list.UndoCount(), steps);
    }
}

// The list is left empty on purpose. With rows in it, an unclosed parenthesis is an error, as the
// cases above show; with none, both commands return before the pattern can be refused.
TEST(PatternReplace, WithNoRowsNothingIsRead) {
    TLineList list;
    EXPECT_NO_THROW(ReplacePattern(list, "(", "", kMatch));
    EXPECT_NO_THROW(KeepMatchingLines(list, {TLineMatchKind::Pattern, "(", kMatch}));
}

// No encoding is set, so the list works in its default, which the expected message shows to be
// Windows-1252. Row "b" has no match and passes. Rows "xa" and "a" would both receive the
// character U+4E00, and the earlier one, index 1, has to be named.
TEST(PatternReplace, AResultTheCodePageLacksFailsNamingTheRow) {
    TLineList list;
    FillSame(list, {"b", "xa", "a"});
    try {
        ReplacePattern(list, "a", "\\x{4E00}", kMatch);
        ADD_FAILURE() << "no error";
    } catch (const TPatternRowError& error) {
        // Index() counts from 0 while the message counts from 1, so index 1 goes with "row 2".
        EXPECT_EQ(error.Index(), 1u);
        EXPECT_EQ(std::string(error.what()),
                  "row 2: the result holds a character that Windows-1252 lacks");
    }
    // The failure concerns one row, but the replace is all or nothing: no row may hold a result.
    EXPECT_EQ(list.ChangedCount(), 0u);
}

/// Thirty «a» and a «b»: `(a+)+$` tries every way to split the a's before it fails.
const std::string kHostileRow = std::string(30, 'a') + "b";

TEST(PatternLimits, ARowPastTheLimitsFailsTheCommandNamingTheFirstSuchRow) {
    // Both commands run the same pattern over the same rows, because the limits must stop a search
    // that only tests rows as well as one that rewrites them.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "replace");
        TLineList list;
        list.SetEncoding(kUtf8);
        // The hostile row stands at index 2 and again at 4, so naming the last failing row, or any
        // failing row, is not enough. Row "ab" also fails to match, but it is short enough to be
        // settled within the limits.
        FillSame(list, {"aa", "ab", kHostileRow, "a", kHostileRow});
        const std::size_t steps = list.UndoCount();
        try {
            if (keep) {
                KeepMatchingLines(list, {TLineMatchKind::Pattern, "(a+)+$", kMatch});
            } else {
                ReplacePattern(list, "(a+)+$", "x", kMatch);
            }
            ADD_FAILURE() << "no error";
        } catch (const TPatternRowError& error) {
            EXPECT_EQ(error.Index(), 2u);
            // `rfind(..., 0) == 0` tests that the message starts with the prefix. What follows the
            // prefix is left open and is printed if the check fails.
            EXPECT_EQ(std::string(error.what()).rfind("row 3: ", 0), 0u) << error.what();
        }
        EXPECT_EQ(NewLines(list),
                  (std::vector<std::string>{"aa", "ab", kHostileRow, "a", kHostileRow}));
        EXPECT_EQ(list.UndoCount(), steps);
    }
}

TEST(PatternLimits, ManyHostileRowsEndAtTheFirst) {
    // Rows enough for two threads: each half meets hostile rows, the first half's is named.
    TLineList list;
    list.SetEncoding(kUtf8);
    // All rows are the same hostile text, so wherever the work is divided, each part has a row
    // that fails. The answer must still be index 0.
    for (int i = 0; i < 100000; ++i) list.AppendLine(kHostileRow, kHostileRow);
    for (const TLineMatchKind kind : {TLineMatchKind::Pattern}) {
        try {
            RemoveMatchingLines(list, {kind, "(a+)+$", kIgnore});
            ADD_FAILURE() << "no error";
        } catch (const TPatternRowError& error) {
            EXPECT_EQ(error.Index(), 0u);
        }
    }
    // The list is used again after the failed removal, which also shows that the failure left it
    // fit for another command.
    try {
        ReplacePattern(list, "(a+)+$", "", kIgnore);
        ADD_FAILURE() << "no error";
    } catch (const TPatternRowError& error) {
        EXPECT_EQ(error.Index(), 0u);
    }
    // Neither the removal nor the replace may have taken effect on any part of the rows before the
    // failure was known.
    EXPECT_EQ(list.LineCount(), 100000u);
    EXPECT_EQ(list.ChangedCount(), 0u);
}

TEST(PatternLimits, MuchWorkOnEveryRowFailsSoonButWorkInStepWithLongRowsRuns) {
    // `(a|aa)+$` stays within the last limit on each row, at a few milliseconds a row: the
    // work beyond the first limit runs out after a few rows.
    TLineList hostile;
    hostile.SetEncoding(kUtf8);
    for (int i = 0; i < 100000; ++i) hostile.AppendLine(kHostileRow, kHostileRow);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "replace");
        try {
            if (keep) {
                KeepMatchingLines(hostile, {TLineMatchKind::Pattern, "(a|aa)+$", kMatch});
            } else {
                ReplacePattern(hostile, "(a|aa)+$", "x", kMatch);
            }
            ADD_FAILURE() << "no error";
        } catch (const TPatternRowError& error) {
            // The exact row is not fixed, since it depends on how much work each row takes and how
            // the rows are shared out. Any index from 0 to 99 shows that the command stopped early
            // in the 100,000 rows.
            EXPECT_LT(error.Index(), 100u);
            // The reason is checked as well as the type, so a row that fails for some other cause
            // does not pass as running out of shared work.
            EXPECT_NE(std::string(error.what()).find("too much work"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(hostile.LineCount(), 100000u);
        EXPECT_EQ(hostile.ChangedCount(), 0u);
    }
    // Fields of long rows need more than the first limit on every row, yet no more than
    // their length calls for.
    std::string row;
    // Each round adds 8 bytes, "field ", a letter and a comma, so the loop ends after 250 rounds
    // at exactly 2000 bytes. With "end" the row has 2003 bytes and 250 commas.
    for (int i = 0; row.size() < 2000; ++i) row += std::string("field ") + char('a' + i % 26) + ",";
    row += "end";
    TLineList wide;
    wide.SetEncoding(kUtf8);
    for (int i = 0; i < 12000; ++i) wide.AppendLine(row, row);
    // The first three groups stop at the first three commas, and the fourth has to grow one
    // character at a time until `$` holds at the end of the row. The match covers the whole row,
    // so replacing it with `$2` leaves just the second field, "field b".
    ReplacePattern(wide, "^(.*?),(.*?),(.*?),(.*?)$", "$2", kMatch);
    EXPECT_EQ(wide.ChangedCount(), 12000u);
    EXPECT_EQ(wide.NewLineAt(11999), "field b");
}

// The row that fails lies past the middle of the list, and the 150,000 rows before it match
// without trouble. Its index must be given within the whole list, not within the part that a
// thread worked on.
TEST(PatternLimits, OnlyALateRowFailsOnTheSecondThread) {
    TLineList list;
    list.SetEncoding(kUtf8);
    for (int i = 0; i < 200000; ++i) list.AppendLine("aaa", "aaa");
    // Only the NewLine is set to the hostile text, so the failure also depends on the command
    // testing the NewLine of an edited row.
    list.SetNewLineAt(150000, kHostileRow);
    try {
        KeepMatchingLines(list, {TLineMatchKind::Pattern, "(a+)+$", kMatch});
        ADD_FAILURE() << "no error";
    } catch (const TPatternRowError& error) {
        EXPECT_EQ(error.Index(), 150000u);
    }
    EXPECT_EQ(list.LineCount(), 200000u);
}

// The rows are built so that each result shows its own index. Any row that is lost, doubled or put
// in the wrong place where the threads' parts are joined then differs from the text expected for
// it.
TEST(PatternReplace, ManyRowsOnTwoThreadsComeOutInOrder) {
    TLineList list;
    list.SetEncoding(kUtf8);
    const std::uint32_t rows = 1200000;
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::string row = "r" + std::to_string(i) + (i % 3 == 0 ? " x" : "");
        list.AppendLine(row, row);
    }
    // Row 3 is "r3 x" and becomes "3 x x", since group 2 is written twice. Row 4 is "r4", where
    // group 2 takes no part and adds nothing, so it becomes "4". Results are thus both longer and
    // shorter than their rows.
    ReplacePattern(list, "^r(\\d+)( x)?$", "$1$2$2", kMatch);
    // This must hold before the loop below runs, as the loop reads rows by index up to `rows`.
    ASSERT_EQ(list.LineCount(), rows);
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::string want = std::to_string(i) + (i % 3 == 0 ? " x x" : "");
        // A plain comparison that stops at the first wrong row, so that one misplaced row does not
        // print over a million failures.
        if (list.NewLineAt(i) != want) {
            ADD_FAILURE() << "row " << i << ": " << list.NewLineAt(i);
            break;
        }
    }
}

TEST(PatternLimits, WithTwoThreadsTheFirstRowThatFailsIsNamed) {
    // A second hostile row always stands at 1150000. With 1100000 both lie in the second half of
    // the list; with 300000 there is one in each half, and the later one must not win even if it
    // is met first.
    for (const std::uint32_t hostile : {1100000u, 300000u}) {
        TLineList list;
        list.SetEncoding(kUtf8);
        for (std::uint32_t i = 0; i < 1200000; ++i) list.AppendLine("aaa", "aaa");
        list.SetNewLineAt(hostile, kHostileRow);
        list.SetNewLineAt(1150000, kHostileRow);
        // Read after the two edits above, because rows set to a new text can count as changed
        // already. The test therefore compares with this number and not with zero.
        const std::uint32_t changed = list.ChangedCount();
        try {
            ReplacePattern(list, "(a+)+$", "b", kMatch);
            ADD_FAILURE() << "no error";
        } catch (const TPatternRowError& error) {
            EXPECT_EQ(error.Index(), hostile);
        }
        EXPECT_EQ(list.ChangedCount(), changed);
        // The pattern matches "aaa", so row 0 would read "b" if the results of the rows before the
        // failing one had been stored.
        EXPECT_EQ(list.NewLineAt(0), "aaa");
    }
}

// These patterns may finish, be refused or run into a limit, and all of these pass. What is tested
// is that the command comes back, that a failure arrives as TPatternFailure, since another
// exception would fail the test, and that the list is then unchanged.
TEST(PatternLimits, HostilePatternsOnALongRowEndAndChangeNothingWhenTheyFail) {
    const std::string longRow = std::string(100000, 'a') + "b";
    const char* const patterns[] = {"(a+)+$",    "(a|aa)+$",          "(a*)*$",   "^(\\w+\\s?)*$",
                                    "(.*a){20}", "(?:a{1000}){1000}", "(a|b)*c?$"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        TLineList list;
        list.SetEncoding(kUtf8);
        FillSame(list, {longRow});
        // There is no failure marker after the call, unlike in the tests above: a replace that
        // finishes is accepted, and its result is not checked.
        try {
            ReplacePattern(list, pattern, "<$0>", kMatch);
        } catch (const TPatternFailure&) {
            EXPECT_EQ(list.ChangedCount(), 0u);
        }
    }
}

// A match is required here, not merely tolerated. If the long row failed for want of stack, the
// exception would leave the test and fail it.
TEST(PatternLimits, TheStackHoldsARepetitionOverALongRow) {
    // One group per character of a 100,000-character row: far past a small default stack.
    TLineList list;
    list.SetEncoding(kUtf8);
    FillSame(list, {std::string(100000, 'a') + "b", "c"});
    KeepMatchingLines(list, {TLineMatchKind::Pattern, "^(a|b)*$", kMatch});
    EXPECT_EQ(list.LineCount(), 1u);
    // The size tells which row stayed: 100,000 a's and the b make 100,001 bytes, while the other
    // row, "c", has one.
    EXPECT_EQ(list.NewLineAt(0).size(), 100001u);
}

// The repetition count itself is the fault, so the expected type is TPatternError, the one that
// malformed patterns throw above, and not the error that names a row.
TEST(PatternLimits, HugeRepetitionCountsAreRefused) {
    TLineList list;
    FillSame(list, {"a"});
    EXPECT_THROW(ReplacePattern(list, "a{70000}", "", kMatch), TPatternError);
}

// This replace takes its text literally: "." removes just the dots from "a.b.c". An empty text to
// find changes nothing, unlike the empty pattern above, which matches between all characters.
TEST(ExactReplace, MatchCaseComparesBytes) {
    struct Case {
        std::string match, replacement, before, after;
    };
    // With "aa" on "aaa" the search goes from left to right and resumes after the match, so the
    // last a has no partner and "ba" results. With "a" replaced by "aa", the inserted text is not
    // searched again; otherwise the replace would never end.
    const Case cases[] = {
        {"apple", "pear", "Apple apple APPLE", "Apple pear APPLE"},
        {"aa", "b", "aaa", "ba"},
        {"a", "aa", "xAxa", "xAxaa"},
        {"", "x", "abc", "abc"},
        {"abcd", "x", "abc", "abc"},
        {"\xE9", "e", "\xE9\xC9", "e\xC9"},
        {".", "", "a.b.c", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match + " on " + c.before);
        TLineList list;
        FillSame(list, {c.before});
        ReplaceTextMatchingCase(list, c.match, c.replacement);
        EXPECT_EQ(NewLines(list), std::vector<std::string>{c.after});
    }
}

// One case serves both commands: `kept` lists what Keep leaves, and the rows expected from Remove
// are worked out from it in the test.
struct LinesCase {
    const char* name;
    TTextEncoding encoding;
    TLineMatchKind kind;
    // Read as plain text or as a pattern, depending on `kind`.
    std::string text;
    TLetterCase letterCase;
    std::vector<std::string> kept;  // by "Keep Matching Lines"; the rest "Remove" keeps
};

TEST(LinesPage, KeepAndRemoveSplitTheRowsByTheirNewLine) {
    // The rows are all different, which the test needs: it decides by text whether a row belongs
    // to `kept`, so two equal rows could not be told apart.
    const std::vector<std::string> rows = {"Apple pie",   "banana",      "APPLE", "12,cherry",
                                           "caf\xC3\xA9", "CAF\xC3\x89", ""};
    const LinesCase cases[] = {
        {"text", kUtf8, TLineMatchKind::Text, "apple", kIgnore, {"Apple pie", "APPLE"}},
        {"text, case", kUtf8, TLineMatchKind::Text, "APPLE", kMatch, {"APPLE"}},
        {"text é",
         kUtf8,
         TLineMatchKind::Text,
         "\xC3\xA9",
         kIgnore,
         {"caf\xC3\xA9", "CAF\xC3\x89"}},
        {"text é, case", kUtf8, TLineMatchKind::Text, "\xC3\xA9", kMatch, {"caf\xC3\xA9"}},
        {"regex", kUtf8, TLineMatchKind::Pattern, "^\\d+,", kMatch, {"12,cherry"}},
        {"regex, case", kUtf8, TLineMatchKind::Pattern, "^a", kMatch, {}},
        {"regex, no case", kUtf8, TLineMatchKind::Pattern, "^a", kIgnore, {"Apple pie", "APPLE"}},
        {"regex É",
         kUtf8,
         TLineMatchKind::Pattern,
         "\xC3\xA9$",
         kIgnore,
         {"caf\xC3\xA9", "CAF\xC3\x89"}},
        {"regex empty row", kUtf8, TLineMatchKind::Pattern, "^$", kMatch, {""}},
        // Windows-1252 reads the same bytes as two characters of its own, «Ã‰».
        {"1252 regex", k1252, TLineMatchKind::Pattern, "\xC3\x89", kIgnore, {"CAF\xC3\x89"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list is filled for each command, because the first one removes rows that the
        // second has to see.
        for (const bool keep : {true, false}) {
            TLineList list;
            list.SetEncoding(c.encoding);
            FillSame(list, rows);
            const RedrawCounter redraws(list);
            const TLineMatch match{c.kind, c.text, c.letterCase};
            std::vector<std::string> expected;
            for (const std::string& row : rows) {
                bool found = false;
                for (const std::string& k : c.kept) found = found || k == row;
                // A row is expected after Keep if it is listed and after Remove if it is not. For
                // `^a` with matching case nothing is listed, so Keep leaves an empty list and
                // Remove leaves all seven rows.
                if (found == keep) expected.push_back(row);
            }
            if (keep) {
                KeepMatchingLines(list, match);
            } else {
                RemoveMatchingLines(list, match);
            }
            EXPECT_EQ(NewLines(list), expected) << (keep ? "keep" : "remove");
            // One redraw is expected even where the command takes no row away, as Remove does in
            // the cases whose `kept` is empty.
            EXPECT_EQ(redraws.Count(), 1);
        }
    }
}

TEST(LinesPage, APatternAnchoredToTheStartIsTriedOnRowsThatMayStartIt) {
    struct Case {
        TTextEncoding encoding;
        std::string pattern;
        TLetterCase letterCase;
        std::vector<std::string> rows;
        std::vector<std::string> kept;
    };
    // A quick test of how a row starts must allow for letter case and encoding. Without regard to
    // case, `^é` has to accept É, which is the bytes C3 89 in UTF-8 and the single byte C9 in
    // Windows-1252. The range up to \xFF checks the highest byte value.
    const Case cases[] = {
        {kUtf8, "^[0-9]+,", kMatch, {"12,a", "x12,", "", "1", ",", "7,"}, {"12,a", "7,"}},
        {kUtf8,
         "^\xC3\xA9",
         kIgnore,
         {"\xC3\x89t\xC3\xA9", "e", "\xC3\xA9"},
         {"\xC3\x89t\xC3\xA9", "\xC3\xA9"}},
        {k1252, "^\xE9", kIgnore, {"\xC9t\xE9", "e", "\xE9"}, {"\xC9t\xE9", "\xE9"}},
        {k1252, "^[\xE0-\xFF]", kMatch, {"\xC9", "a", "\xFF"}, {"\xFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        TLineList list;
        list.SetEncoding(c.encoding);
        FillSame(list, c.rows);
        KeepMatchingLines(list, {TLineMatchKind::Pattern, c.pattern, c.letterCase});
        EXPECT_EQ(NewLines(list), c.kept);
    }
}

// Rows without a byte that every match holds are not tried; the byte must never skip a row
// that matches: another case of a letter, other bytes of a character, a byte only a
// lookaround reads, alternatives, and bytes of other characters in both encodings.
TEST(LinesPage, ARowWithoutAByteEveryMatchHoldsIsNotTried) {
    struct Case {
        TTextEncoding encoding;
        std::string pattern;
        TLetterCase letterCase;
        std::vector<std::string> rows;
        std::vector<std::string> kept;
    };
    // The caseless k shows the danger: the Kelvin sign, E2 84 AA, matches it and holds neither the
    // byte k nor K. In `(?<=;)\d+` the semicolon must be in the row but is not part of the match.
    // Having the byte is not enough either: "x,1" holds the comma of `\d+,` and still does not
    // match.
    const Case cases[] = {
        {kUtf8, "\\d+,", kMatch, {"a12,", "12", ",", "x,1", "\xFF\x31,"}, {"a12,", "\xFF\x31,"}},
        {kUtf8, "\\d+B", kIgnore, {"1b", "1B", "b1"}, {"1b", "1B"}},
        {kUtf8, "(?i)\\d+k", kMatch, {"1\xE2\x84\xAA", "1K", "1x"}, {"1\xE2\x84\xAA", "1K"}},
        {kUtf8, "\\d+\xC3\xA9", kIgnore, {"1\xC3\x89", "1e"}, {"1\xC3\x89"}},
        {kUtf8, "(?<=;)\\d+", kMatch, {";1", "1;", "1"}, {";1"}},
        {kUtf8, "^(?=.*;)\\w+", kMatch, {"a;", "a", ";"}, {"a;"}},
        {kUtf8, "^(\\d+,|\\d+;)", kMatch, {"1;", "1,", "1"}, {"1;", "1,"}},
        {kUtf8, "(?m)^\\d+-$", kMatch, {"12-", "12", "-"}, {"12-"}},
        {k1252, "\\d+\xE9", kIgnore, {"1\xC9", "1e", "1\xE9"}, {"1\xC9", "1\xE9"}},
        {k1252, "\xE9\\d+,", kIgnore, {"\xC9\x31,", "\xC9\x31"}, {"\xC9\x31,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        TLineList list;
        list.SetEncoding(c.encoding);
        FillSame(list, c.rows);
        KeepMatchingLines(list, {TLineMatchKind::Pattern, c.pattern, c.letterCase});
        EXPECT_EQ(NewLines(list), c.kept);
    }
}

// Rows that stand in order in the loaded text are searched as one stretch for a byte every
// match holds; rows in another order, edited rows, line ends between rows and the byte
// at the very ends of the stretch all give what testing each row gives.
TEST(LinesPage, RowsSearchedAsOneStretchMatchAsEachAlone) {
    // CR LF and a lone LF are mixed, and commas are the first and the last of the 19 bytes, so
    // finding a row from a byte's place cannot rely on line ends of one length. The empty row lies
    // between two line ends, at offset 7.
    const std::string bytes = ",12,a\r\n\r\n7\n,\n9,,\r\n,";
    // Rows over the bytes, line ends left out: «,12,a», «», «7», «,», «9,,», «,».
    const std::vector<std::pair<std::size_t, std::size_t>> spans = {{0, 5},  {7, 0},  {9, 1},
                                                                    {11, 1}, {13, 3}, {18, 1}};
    std::vector<std::string> rows;
    rows.reserve(spans.size());
    for (const auto& [at, length] : spans) rows.push_back(bytes.substr(at, length));
    // `\d\r` asks for a byte that stands in the line ends but in no row, so it must keep nothing.
    // `a|,,` has two alternatives with no byte in common, so no single byte can rule a row out.
    for (const std::string pattern : {",", "^\\d+,", ",$", "^,", "\\d,,", "\\d\\r", "a|,,"}) {
        SCOPED_TRACE(pattern);
        std::vector<std::string> expected;
        std::vector<std::string> expectedReversed;
        TLineList one;
        one.SetEncoding(kUtf8);
        // The reference list is filled from the row texts alone, without the line ends, and its
        // result is what all three shapes are compared with.
        FillSame(one, rows);
        KeepMatchingLines(one, {TLineMatchKind::Pattern, pattern, kMatch});
        expected = NewLines(one);
        expectedReversed.assign(expected.rbegin(), expected.rend());
        // Shape 0 leaves the rows as loaded, 1 reverses them and 2 edits row 1.
        for (const int shape : {0, 1, 2}) {
            TLineList list;
            list.SetEncoding(kUtf8);
            {
                const TUpdateGuard load(list);
                TVirtualBuffer& store = list.OldTextStore();
                // The bytes go into the store before any row refers to them. The offsets in
                // `spans` count from the start of `bytes`, which fits because the list is new and
                // nothing was stored before.
                std::memcpy(store.Extend(bytes.size()), bytes.data(), bytes.size());
                for (const auto& [at, length] : spans) list.AppendStoredLine(at, length);
            }
            if (shape == 1) ReverseLines(list);
            // Row 1 is empty and becomes "x". None of the patterns matches either text, so the
            // edit changes the way the rows have to be searched but not the expected result.
            if (shape == 2) list.SetNewLineAt(1, "x");  // an edited row: each row alone
            KeepMatchingLines(list, {TLineMatchKind::Pattern, pattern, kMatch});
            EXPECT_EQ(NewLines(list), shape == 1 ? expectedReversed : expected) << shape;
        }
    }
}

// A list whose loaded text lacks a byte every match holds is decided at once: every row goes
// (keep) or stays. The byte in a removed row's text, in a line end, in an edited NewLine, or
// anywhere in the halves two threads search, sends the rows to be tested one by one.
TEST(LinesPage, ALoadedTextWithoutAByteEveryMatchHoldsDecidesEveryRowAtOnce) {
    struct Case {
        const char* name;
        std::string pattern;
        std::vector<std::string> rows;
        std::string gone;                 // a row removed first, its text left in the store
        std::vector<std::string> newAt1;  // NewLines set on row 1 first, in turn
        std::vector<std::string> kept;
    };
    // None of these rows holds a comma, so for `^[0-9]+,` the comma can come only from what a case
    // adds: a removed row or an edit.
    const std::vector<std::string> rows = {"12a", "x", "", "7;"};
    // "In a line end" looks for a CR, which the store holds after each row though no row contains
    // it. "Edited and back" sets row 1 to "3," and then to its loaded text again, so nothing may
    // match. In the last case the x may have either case, but the semicolon has only one form.
    const Case cases[] = {
        {"no row", "^[0-9]+,", rows, "", {}, {}},
        {"in a removed row", "^[0-9]+,", rows, "9,", {}, {}},
        {"in a line end", "\\d\\r", rows, "", {}, {}},
        {"in an edited row", "^[0-9]+,", rows, "", {"3,"}, {"3,"}},
        {"edited and back", "^[0-9]+,", rows, "", {"3,", "x"}, {}},
        {"caseless, not a letter", "(?i)x;", {"X;", "x"}, "", {}, {"X;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool keep : {true, false}) {
            TLineList list;
            list.SetEncoding(kUtf8);
            {
                const TUpdateGuard load(list);
                // Rows over one stretch of loaded text, CR LF between them.
                std::string bytes;
                std::vector<std::pair<std::size_t, std::size_t>> spans;
                for (const std::string& row : c.rows) {
                    spans.emplace_back(bytes.size(), row.size());
                    bytes += row + "\r\n";
                }
                // Added last and without a line end, so that it becomes the last row of the list
                // and can be removed below by its index.
                if (!c.gone.empty()) {
                    spans.emplace_back(bytes.size(), c.gone.size());
                    bytes += c.gone;
                }
                TVirtualBuffer& store = list.OldTextStore();
                std::memcpy(store.Extend(bytes.size()), bytes.data(), bytes.size());
                for (const auto& [at, length] : spans) list.AppendStoredLine(at, length);
            }
            if (!c.gone.empty()) {
                const std::uint32_t last = list.LineCount() - 1;
                list.RemoveLinesIf([last](std::uint32_t row) { return row == last; });
            }
            for (const std::string& text : c.newAt1) list.SetNewLineAt(1, text);
            // Taken after the removal and the edits, so this is the state that the command starts
            // from and that its undo must restore.
            const std::vector<std::string> before = NewLines(list);
            const std::uint32_t changed = list.ChangedCount();
            std::vector<std::string> expected;
            // Rows that go must take their share of the changed count with them. In the case with
            // the edit "3,", Keep leaves that one row and the count is 1; Remove takes it away and
            // the count is 0.
            std::uint32_t changedStaying = 0;
            for (std::uint32_t i = 0; i < before.size(); ++i) {
                const bool found =
                    std::find(c.kept.begin(), c.kept.end(), before[i]) != c.kept.end();
                if (found != keep) continue;
                expected.push_back(before[i]);
                changedStaying += list.IsChangedAt(i) ? 1 : 0;
            }
            const std::size_t steps = list.UndoCount();
            const TLineMatch match{TLineMatchKind::Pattern, c.pattern, kMatch};
            if (keep) {
                KeepMatchingLines(list, match);
            } else {
                RemoveMatchingLines(list, match);
            }
            const std::vector<std::string> after = NewLines(list);
            EXPECT_EQ(after, expected) << (keep ? "keep" : "remove");
            EXPECT_EQ(list.ChangedCount(), changedStaying);
            // A command that removes nothing must add no undo step. With no match at all, Keep
            // empties the list in one step, while Remove leaves the list and the history as they
            // were.
            EXPECT_EQ(list.UndoCount(), steps + (after != before ? 1 : 0));
            // Without a step of its own there is nothing to undo, and the Undo below would take
            // back something from the preparation instead.
            if (after == before) continue;
            // Reset may or may not add a step, depending on whether a changed row is left. The
            // loop below undoes down to this count, so the next Undo is sure to meet the removal
            // itself.
            const std::size_t stepsAfter = list.UndoCount();
            list.Reset();
            // Reset works on the rows that are left and must not bring back those the command
            // removed.
            EXPECT_EQ(list.LineCount(), after.size());
            while (list.UndoCount() > stepsAfter) ASSERT_TRUE(list.Undo());
            ASSERT_TRUE(list.Undo());
            EXPECT_EQ(NewLines(list), before);
            EXPECT_EQ(list.ChangedCount(), changed);
            // Redo must remove the same rows again, not just restore the texts.
            ASSERT_TRUE(list.Redo());
            EXPECT_EQ(NewLines(list), after);
            list.AppendLine("late", "late");  // the list grows again from no rows
            EXPECT_EQ(list.LineCount(), after.size() + 1);
        }
    }
}

// Over millions of bytes threads share the search piece by piece: the byte in any part, in
// the last short piece too, or nowhere, gives what testing each row gives.
TEST(LinesPage, TheByteIsFoundInAnyPartOfALargeLoadedText) {
    constexpr std::uint32_t kRows = 400000;  // about 6 MB: searched in two to four parts
    // The places lie at the start, at the end and around the halves, thirds and quarters, where
    // parts of the search may meet. The last value, kRows, equals no row index, so the byte is
    // nowhere and the list must end up empty.
    for (const std::uint32_t hit :
         {0u, kRows / 4, kRows / 3, kRows / 2 - 1, kRows / 2, kRows / 2 + 1, kRows * 2 / 3,
          kRows * 3 / 4, kRows - 1, kRows}) {
        SCOPED_TRACE(hit);
        TLineList list;
        list.SetEncoding(kUtf8);
        std::vector<std::string> expected;
        for (std::uint32_t i = 0; i < kRows; ++i) {
            // The other rows hold digits but no comma, so the comma of the one hit is the only one
            // in the text.
            const std::string row = i == hit ? "7," : "row number " + std::to_string(i);
            list.AppendLine(row, row);
            if (i == hit) expected.push_back(row);
        }
        KeepMatchingLines(list, {TLineMatchKind::Pattern, "^[0-9]+,", kMatch});
        EXPECT_EQ(NewLines(list), expected);
    }
}

TEST(LinesPage, TestsTheNewLineAndIsOneStepThatResetDoesNotUndo) {
    TLineList list;
    list.SetEncoding(kUtf8);
    // Each pair is the old line and then the new one. The middle row has the x in its old line
    // only, so it goes if the NewLine is tested and would stay if the old text were.
    testing_rows::Fill(list, {{"keep", "x1"}, {"x", "drop"}, {"x", "x2"}});
    const std::size_t steps = list.UndoCount();
    KeepMatchingLines(list, {TLineMatchKind::Text, "x", kIgnore});
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"x1", "x2"}));
    EXPECT_EQ(list.UndoCount(), steps + 1);
    list.Reset();
    // The two remaining rows return to their old lines, while the removed one stays away.
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"keep", "x"}));
    // The first Undo takes back the reset and the second the removal, so "drop" returns to its
    // place between the other two, with the new lines in force.
    ASSERT_TRUE(list.Undo());
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"x1", "drop", "x2"}));
}

// An empty pattern would match all rows, so Remove would empty the list if the field were taken at
// its word. Both commands treat it as nothing to do, for either kind, and add no undo step.
TEST(LinesPage, AnEmptyFieldChangesNothing) {
    for (const TLineMatchKind kind : {TLineMatchKind::Text, TLineMatchKind::Pattern}) {
        TLineList list;
        FillSame(list, {"a", "b"});
        const std::size_t steps = list.UndoCount();
        // The two commands can share a list because neither may change it; the checks below cover
        // both together.
        KeepMatchingLines(list, {kind, "", kIgnore});
        RemoveMatchingLines(list, {kind, "", kMatch});
        EXPECT_EQ(list.LineCount(), 2u);
        EXPECT_EQ(list.UndoCount(), steps);
    }
}

TEST(LinesPage, ManyRowsOnTwoThreadsKeepTheirOrder) {
    TLineList list;
    list.SetEncoding(kUtf8);
    std::vector<std::string> expected;
    // Every seventh row, from index 3 on, is a hit, so hits are spread over the whole list and
    // each thread's part has some. The index in the text shows the order in which they come out.
    for (int i = 0; i < 300000; ++i) {
        const std::string row = (i % 7 == 3 ? "hit " : "row ") + std::to_string(i);
        list.AppendLine(row, row);
        if (i % 7 == 3) expected.push_back(row);
    }
    // The pattern is in capitals and the rows are not, so the rows are found only if letter case
    // is ignored on both threads.
    KeepMatchingLines(list, {TLineMatchKind::Pattern, "^HIT \\d+$", kIgnore});
    EXPECT_EQ(NewLines(list), expected);
}

}  // namespace
}  // namespace stravo
