/*
 * Checks the commands that remove parts of each row's text, and RemoveBlankLines, which removes
 * whole rows. Small factories such as First and Range bind the field texts to a command, so that
 * the tables can list command, text before and text after, and RunLineCases runs each case on a
 * fresh list. Number fields are passed as text; a rejected one must throw and leave the rows, the
 * update depth and later commands unaffected. The text commands work on a row's new line, whereas
 * RemoveBlankLines judges a row by its old line.
 */
#include "operations/delete_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "operations/number_field.h"
#include "operations/text_primitives.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::FillSame;
using testing_rows::RedrawCounter;
using testing_rows::Rows;
using testing_rows::Snapshot;

using Command = std::function<void(TLineList&)>;

struct LineCase {
    const char* name;
    // A std::function, not a plain pointer, because most commands carry their field texts with
    // them.
    Command command;
    std::string before;
    std::string after;
};

// The closure owns its copy of the field text, so the command can be stored in a table and run
// after the factory has returned. The other factories do the same.
Command First(std::string n) {
    return [n = std::move(n)](TLineList& list) { RemoveFirst(list, n); };
}
Command Last(std::string n) {
    return [n = std::move(n)](TLineList& list) { RemoveLast(list, n); };
}
// Both ends count from 1 and are included. The result is the text before From joined to the text
// after To, so 2 to 4 on "abcdef" gives "a" and "ef".
Command Range(std::string from, std::string to) {
    return [from = std::move(from), to = std::move(to)](TLineList& list) {
        RemoveRange(list, from, to);
    };
}
// Removes occurrences of the whole text, not of its single characters: "aa" taken from "aaa"
// leaves one a.
Command Chars(std::string text) {
    return [text = std::move(text)](TLineList& list) { RemoveChars(list, text); };
}
// Cuts at the first marker and drops the marker too: "abc-def-ghi" becomes "abc".
Command FromMarker(std::string marker) {
    return [marker = std::move(marker)](TLineList& list) { RemoveFromMarker(list, marker); };
}
// The counterpart of FromMarker: drops everything up to and including the first marker, so
// "abc-def-ghi" keeps its second dash.
Command ToMarker(std::string marker) {
    return [marker = std::move(marker)](TLineList& list) { RemoveToMarker(list, marker); };
}
const Command kNumbers = [](TLineList& list) { RemoveAllNumbers(list); };
const Command kSymbols = [](TLineList& list) { RemoveAllSymbols(list); };
// Removes digits as well as symbols, but not all punctuation: the semicolon in "Tel;" stays.
const Command kNonChars = [](TLineList& list) { RemoveAllNonCharacters(list); };

// Runs each case on one row and checks the row's texts and that the grid redraws once.
void RunLineCases(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on \"" + c.before + "\"");
        TLineList list;
        FillSame(list, {c.before});
        const RedrawCounter redraws(list);
        c.command(list);
        EXPECT_EQ(Snapshot(list), (Rows{{c.before, c.after}}));
        // One redraw is expected even where the text stays the same, as with "first 0".
        EXPECT_EQ(redraws.Count(), 1);
    }
}

// From 4 to 2 is not an error and the ends are not swapped. The part before 4 is "abc" and the
// part after 2 is "cdef", so joining them repeats the c and gives "abccdef".
TEST(DeletePage, WorkedExamples) {
    RunLineCases({
        {"first 2", First("2"), "abcdef", "cdef"},
        {"first 5", First("5"), "abc", ""},
        {"last 2", Last("2"), "abcdef", "abcd"},
        {"from 2 to 4", Range("2", "4"), "abcdef", "aef"},
        {"from 3 to 9", Range("3", "9"), "abcdef", "ab"},
        {"from 1 to 1", Range("1", "1"), "abcdef", "bcdef"},
        {"from 4 to 2 overlaps", Range("4", "2"), "abcdef", "abccdef"},
        {"chars ab", Chars("ab"), "xAByab", "xy"},
        {"chars aa", Chars("aa"), "aaa", "a"},
        {"from marker -", FromMarker("-"), "abc-def-ghi", "abc"},
        {"from marker ' = '", FromMarker(" = "), "key = value", "key"},
        {"to marker -", ToMarker("-"), "abc-def-ghi", "def-ghi"},
        {"to marker /", ToMarker("/"), "path/to/file.txt", "to/file.txt"},
        {"numbers", kNumbers, "a1b22c", "abc"},
        {"symbols", kSymbols, "a (b)_c;d", "abc;d"},
        {"non characters", kNonChars, "Tel: +1 (555) 010-0199;", "Tel;"},
    });
}

// The limits of a 32-bit field must act as very large or very small counts. To = 2147483647 is the
// delicate one: the text after it starts one further on, which no longer fits 32 bits and must
// still mean the end of the line. From max to min keeps the whole line twice, hence "abcabc".
TEST(DeletePage, NumberFieldLimitsNeverWrap) {
    RunLineCases({
        {"first, initial value", First("1"), "abcdef", "bcdef"},
        {"last, initial value", Last("1"), "abcdef", "abcde"},
        {"first 0", First("0"), "abcdef", "abcdef"},
        {"last 0", Last("0"), "abcdef", "abcdef"},
        {"from 0 to 0", Range("0", "0"), "abcdef", "abcdef"},
        {"first 6 of 6", First("6"), "abcdef", ""},
        {"last 6 of 6", Last("6"), "abcdef", ""},
        {"first max", First("2147483647"), "abcdef", ""},
        {"last max", Last("2147483647"), "abcdef", ""},
        {"to max keeps the part before from", Range("3", "2147483647"), "abcdef", "ab"},
        {"from max to max", Range("2147483647", "2147483647"), "abcdef", "abcdef"},
        {"first min", First("-2147483648"), "abcdef", "abcdef"},
        {"last min", Last("-2147483648"), "abcdef", "abcdef"},
        {"from min to max", Range("-2147483648", "2147483647"), "abcdef", ""},
        {"from max to min", Range("2147483647", "-2147483648"), "abc", "abcabc"},
        {"typed hexadecimal", First("$2"), "abcdef", "cdef"},
    });
}

// A marker that is not found, or is empty, leaves the line alone instead of clearing it.
// RemoveChars also ignores case beyond ASCII: \xE9 removes \xC9 as well.
TEST(DeletePage, MarkersAreExactWhileRemoveCharsIgnoresCase) {
    RunLineCases({
        {"from marker at the start", FromMarker("-"), "-abc", ""},
        {"from marker at the end", FromMarker("-"), "abc-", "abc"},
        {"to marker at the end", ToMarker("-"), "abc-", ""},
        {"to marker at the start", ToMarker("-"), "-abc", "abc"},
        {"from marker is case-sensitive", FromMarker("B"), "abc", "abc"},
        {"to marker is case-sensitive", ToMarker("B"), "abc", "abc"},
        {"marker longer than the line", ToMarker("abcd"), "abc", "abc"},
        {"chars ignores case", Chars("B"), "abc", "ac"},
        {"chars matches an accented capital", Chars("\xE9"), "\xC9t\xE9\xC9", "t"},
        {"empty chars", Chars(""), "abc", "abc"},
        {"empty from marker", FromMarker(""), "abc", "abc"},
        {"empty to marker", ToMarker(""), "abc", "abc"},
    });
}

// The case built from SymbolSet itself keeps the test in step with the set: whatever bytes it
// lists have to vanish, leaving "ok".
TEST(DeletePage, SymbolSetKeepsEverythingOutsideIt) {
    RunLineCases({
        {"symbols", kSymbols, "x-y+z=w", "xyz=w"},
        {"symbols keep quotes, semicolon, backslash, tab and high bytes", kSymbols,
         "a'b\"c;d=e\\f\tg\xE9\xA0", "a'b\"c;d=e\\f\tg\xE9\xA0"},
        {"symbols remove every listed byte", kSymbols, std::string(SymbolSet) + "ok", "ok"},
        {"numbers keep letters", kNumbers, "0123456789x", "x"},
        {"non characters", kNonChars, "a1;b2=c'd\"3", "a;b=c'd\""},
    });
}

TEST(DeletePage, SetsHoldTheirBytesInOrder) {
    EXPECT_EQ(DigitSet, "0123456789");
    const std::vector<unsigned char> symbols = {
        0x28, 0x29, 0x2E, 0x2D, 0x7E, 0x3A, 0x2C, 0x5B, 0x5D, 0x7B, 0x7D, 0x2D,
        0x2B, 0x2D, 0x40, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x2A, 0x28, 0x29, 0x21,
        0x60, 0x7C, 0x3C, 0x3E, 0x3F, 0x2F, 0x20, 0x5F, 0x5F, 0x20};
    // Compares the full sequence, so the order and the repeated bytes count as well, not just
    // which bytes are members.
    EXPECT_EQ(SymbolSet, std::string(symbols.begin(), symbols.end()));
}

// The second row shows that a row is kept even when its text is used up: Range("1", "3") empties
// "a1", and the list still has two rows.
TEST(DeletePage, TextCommandsKeepAnEmptyLineEmpty) {
    const std::vector<Command> commands = {First("1"), Last("1"),       Range("1", "3"),
                                           Chars("a"), FromMarker("a"), ToMarker("a"),
                                           kNumbers,   kSymbols,        kNonChars};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        TLineList list;
        FillSame(list, {"", "a1"});
        commands[i](list);
        EXPECT_EQ(list.NewLineAt(0), "");
        EXPECT_EQ(list.LineCount(), 2u);
    }
}

TEST(DeletePage, RejectedNumberFieldChangesNoRow) {
    struct Failure {
        Command command;
        // Compared in full, so the message has to quote the field exactly as typed, including the
        // trailing space in '12 '.
        const char* message;
    };
    const std::vector<Failure> failures = {
        {First(""), "'' is not a valid integer value"},
        {Last("12 "), "'12 ' is not a valid integer value"},
        {First("2147483648"), "'2147483648' is not a valid integer value"},
        {Range("x", "2"), "'x' is not a valid integer value"},
        {Range("2", ""), "'' is not a valid integer value"},
        {Range("a", "b"), "'b' is not a valid integer value"},  // To is read first
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.message);
        TLineList list;
        // The second row already has a new line of its own, which a failed command must not reset
        // to the old one.
        testing_rows::Fill(list, {{"abc", "abc"}, {"def", "DEF"}});
        const RedrawCounter redraws(list);
        try {
            f.command(list);
            // Reached when nothing was thrown; without it such a case would pass unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const TConvertError& e) {
            EXPECT_STREQ(e.what(), f.message);
        }
        EXPECT_EQ(Snapshot(list), (Rows{{"abc", "abc"}, {"def", "DEF"}}));
        EXPECT_EQ(list.UpdateDepth(), 0);
        // The update is closed on the way out of the exception, so the grid redraws once here too.
        EXPECT_EQ(redraws.Count(), 1);
        // A valid command on the same list proves that it is still usable after the failure.
        RemoveFirst(list, "1");
        EXPECT_EQ(Snapshot(list), (Rows{{"abc", "bc"}, {"def", "EF"}}));
    }
}

// The fields would be rejected if a row existed. With none they are not parsed, yet each of the
// three calls still causes its redraw.
TEST(DeletePage, NoRowsMeansNoFieldIsParsed) {
    TLineList list;
    const RedrawCounter redraws(list);
    EXPECT_NO_THROW(RemoveFirst(list, ""));
    EXPECT_NO_THROW(RemoveLast(list, "x"));
    EXPECT_NO_THROW(RemoveRange(list, "", ""));
    EXPECT_EQ(redraws.Count(), 3);
    EXPECT_EQ(list.LineCount(), 0u);
}

// The old line "abc" has no dash, so the result "yz" can come only from the new line "x-yz".
TEST(DeletePage, CommandsWorkOnTheCurrentNewLine) {
    TLineList list;
    testing_rows::Fill(list, {{"abc", "x-yz"}, {"q", "q"}});
    RemoveToMarker(list, "-");
    EXPECT_EQ(Snapshot(list), (Rows{{"abc", "yz"}, {"q", "q"}}));
}

// The row with old line "" goes although its new line is "X", and the row "b" stays although its
// new line is empty.
TEST(DeletePage, RemoveBlankLinesTestsOldLine) {
    TLineList list;
    testing_rows::Fill(list, {{"a", "a"}, {"", "X"}, {"  ", "  "}, {"b", ""}});
    const RedrawCounter redraws(list);
    RemoveBlankLines(list);
    EXPECT_EQ(Snapshot(list), (Rows{{"a", "a"}, {"b", ""}}));
    EXPECT_EQ(redraws.Count(), 1);
    // Reset restores the old text of the rows that are left, so "b" gets its text back, but the
    // removed rows do not return.
    list.Reset();
    EXPECT_EQ(Snapshot(list), (Rows{{"a", "a"}, {"b", "b"}}));
}

// Tab, space and \x01 are blank because their values are not above that of a space. \xA0, a
// no-break space in Windows-1252, and \x7F are above it and keep their rows.
TEST(DeletePage, RemoveBlankLinesCountsOnlyBytesUpToSpaceAsBlank) {
    TLineList list;
    FillSame(list, {"\t \x01", "\xA0", "\x7F", " x "});
    RemoveBlankLines(list);
    EXPECT_EQ(Snapshot(list), (Rows{{"\xA0", "\xA0"}, {"\x7F", "\x7F"}, {" x ", " x "}}));
}

TEST(DeletePage, RemoveBlankLinesWithNothingToRemoveChangesNothing) {
    TLineList empty;
    RemoveBlankLines(empty);
    EXPECT_EQ(empty.LineCount(), 0u);

    TLineList list;
    FillSame(list, {"a", "b"});
    // Taken before the command so that the test can tell "nothing was removed" from "the rows
    // merely look the same": the value must not move when no row is blank.
    const auto generation = list.RemovalGeneration();
    RemoveBlankLines(list);
    EXPECT_EQ(list.RemovalGeneration(), generation);
    EXPECT_EQ(Snapshot(list), (Rows{{"a", "a"}, {"b", "b"}}));
}

}  // namespace
}  // namespace stravo
