/*
 * Runs the lower, upper and title case commands on line lists and compares every row's old and new
 * text afterwards. One table of examples feeds two tests, the first applying each command once and
 * the second applying it twice. The commands change ASCII letters only, rewrite the new text while
 * the old text stays, and cause one redraw per call, even where no text changes.
 */
#include "operations/case_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::FillSame;
using testing_rows::RedrawCounter;
using testing_rows::Rows;
using testing_rows::Snapshot;

using Command = void (*)(TLineList&);

struct CaseCase {
    const char* name;
    Command command;
    std::string before;
    std::string after;
};

// Literals are split after a hex escape because the escape takes in every hex digit that follows:
// "\xC0B" would be read as one oversized character. In title case only the very first character
// can become a capital. A digit, space or accented letter there uses up that chance, so "123 ABC"
// becomes "123 abc".
const std::vector<CaseCase> kCases = {
    {"lower", LowerCase,
     "Hello \xC0"
     "B",
     "hello \xC0"
     "b"},
    {"upper", UpperCase,
     "stra\xDF"
     "e \xE9",
     "STRA\xDF"
     "E \xE9"},
    {"lower keeps accented capitals", LowerCase, "\xC9\xE9", "\xC9\xE9"},
    {"upper keeps accented small letters", UpperCase, "\xC9\xE9", "\xC9\xE9"},
    {"upper without letters", UpperCase, "12 -", "12 -"},
    {"title", TitleCase, "hello WORLD", "Hello world"},
    {"title lowers later capitals", TitleCase, "mcDonald", "Mcdonald"},
    {"title after a digit", TitleCase, "123 ABC", "123 abc"},
    {"title after spaces", TitleCase, "  hello WORLD", "  hello world"},
    {"title after a tab", TitleCase, "\tHELLO", "\thello"},
    {"title keeps an accented first letter", TitleCase,
     "\xC9"
     "COLE",
     "\xC9"
     "cole"},
    {"title keeps an accented small first letter", TitleCase, "\xE9t\xC9", "\xE9t\xC9"},
    {"title of one letter", TitleCase, "x", "X"},
    {"title of spaces", TitleCase, "   ", "   "},
    {"title of tabs and spaces", TitleCase, "\t \t", "\t \t"},
    {"title of an empty line", TitleCase, "", ""},
    {"title after a no-break space", TitleCase,
     "\xA0"
     "aB",
     "\xA0"
     "ab"},
};

TEST(CasePage, Examples) {
    for (const CaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TLineList list;
        FillSame(list, {c.before});
        // Counting starts after the list is filled, so only the command's own redraw is counted.
        const RedrawCounter redraws(list);
        c.command(list);
        EXPECT_EQ(Snapshot(list), (Rows{{c.before, c.after}}));
        EXPECT_EQ(redraws.Count(), 1);
    }
}

TEST(CasePage, ApplyingTwiceGivesTheSameAsOnce) {
    for (const CaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TLineList list;
        FillSame(list, {c.before});
        c.command(list);
        c.command(list);
        EXPECT_EQ(list.NewLineAt(0), c.after);
    }
}

TEST(CasePage, WorksOnEveryRowsCurrentNewLine) {
    TLineList list;
    // Old and new text differ here, which shows that the commands start from the new one: "xY"
    // becomes "Xy" while "abc" stays.
    testing_rows::Fill(list, {{"abc", "xY"}, {"Q", "Q"}, {"", "  "}});
    TitleCase(list);
    EXPECT_EQ(Snapshot(list), (Rows{{"abc", "Xy"}, {"Q", "Q"}, {"", "  "}}));
    UpperCase(list);
    LowerCase(list);
    EXPECT_EQ(Snapshot(list), (Rows{{"abc", "xy"}, {"Q", "q"}, {"", "  "}}));
}

TEST(CasePage, NoRowsChangesNothing) {
    TLineList list;
    const RedrawCounter redraws(list);
    LowerCase(list);
    UpperCase(list);
    TitleCase(list);
    EXPECT_EQ(list.LineCount(), 0u);
    // Each of the three commands asks for a redraw even when the list is empty.
    EXPECT_EQ(redraws.Count(), 3);
}

}  // namespace
}  // namespace stravo
