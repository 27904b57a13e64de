/*
 * Runs LowerCase, UpperCase and TitleCase on lists of rows and compares the resulting new lines
 * with tables of examples. kCases uses a list's default encoding, where bytes above ASCII keep
 * their case, while kUtf8Cases sets UTF-8 and expects Unicode mappings that may change a text's
 * length. The tables are also used to show that a second run of a command changes nothing more.
 * The last tests cover rows whose new line already differs from the old one, and a list without
 * rows.
 */
#include "operations/case_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::FillSame;
using testing_rows::RedrawCounter;
using testing_rows::Rows;
using testing_rows::Snapshot;

using Command = void (*)(TLineList&);

struct CaseCase {
    const char* name;
    // A plain function pointer is enough, since the case commands take no field and need nothing
    // but the list.
    Command command;
    std::string before;
    std::string after;
};

// Some texts are split into two literals because a hexadecimal escape takes in as many hexadecimal
// digits as follow it: written in one piece, \xC0 and B would be read as a single escape.
// TitleCase can raise just the first character of the row and lowers the rest, so "  hello WORLD"
// starts with a space and gets no capital at all.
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
        // Made after the row is filled in, so that filling does not add to the count.
        const RedrawCounter redraws(list);
        c.command(list);
        // The old line has to stay as it was; a command writes the new line alone.
        EXPECT_EQ(Snapshot(list), (Rows{{c.before, c.after}}));
        // Holds for cases that change nothing too, such as "12 -": the grid is still redrawn once.
        EXPECT_EQ(redraws.Count(), 1);
    }
}

// The second run reads the result of the first, so this fails if a command's output is not stable
// under the same command, for example if TitleCase turned "Hello world" into something else.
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

// In UTF-8 the commands use Unicode's full case mappings of the root locale; stray bytes
// stay as they are.
const std::vector<CaseCase> kUtf8Cases = {
    {"upper of a sharp s is two letters", UpperCase, "stra\u00DFe", "STRASSE"},
    {"lower of an accented capital", LowerCase, "\u00C9COLE", "\u00E9cole"},
    {"upper of an accented small letter", UpperCase, "\u00E9cole", "\u00C9COLE"},
    {"upper of Greek, Cyrillic and a dotless i", UpperCase, "\u03B1\u03C2 \u0436 \u0131i",
     "\u0391\u03A3 \u0416 II"},
    {"upper makes one letter three", UpperCase, "\u0390", "\u0399\u0308\u0301"},
    {"upper of a letter with a combining accent", UpperCase, "e\u0301a", "E\u0301A"},
    {"lower of a final sigma", LowerCase, "\u039F\u0394\u039F\u03A3 \u03A3\u0391",
     "\u03BF\u03B4\u03BF\u03C2 \u03C3\u03B1"},
    {"lower of a sigma after an ASCII letter", LowerCase, "A\u03A3", "a\u03C2"},
    {"lower of a capital I with a dot", LowerCase, "\u0130", "i\u0307"},
    {"upper keeps stray bytes", UpperCase,
     "a\xFF"
     "b\xC3 \xE6\x97z\xED\xA0\x80",
     "A\xFF"
     "B\xC3 \xE6\x97Z\xED\xA0\x80"},
    {"lower keeps stray bytes", LowerCase,
     "\xE9\u00C4\xCE"
     "A",
     "\xE9\u00E4\xCE"
     "a"},
    {"upper across long stretches", UpperCase,
     "abcdefghijklmnopqrstuvwxyz \u00DF abcdefghijklmnop\u00E9",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ SS ABCDEFGHIJKLMNOP\u00C9"},
    {"title of an accented capital", TitleCase, "\u00C9COLE", "\u00C9cole"},
    {"title of an accented small letter", TitleCase, "\u00E9COLE", "\u00C9cole"},
    {"title of a letter and its combining accent", TitleCase, "e\u0301COLE", "E\u0301cole"},
    {"title case differs from upper case", TitleCase, "\u01C6EMAL", "\u01C5emal"},
    {"title of a sharp s", TitleCase, "\u00DFA", "Ssa"},
    {"title of Greek with a final sigma", TitleCase, "\u03BF\u03B4\u03BF\u03A3",
     "\u039F\u03B4\u03BF\u03C2"},
    {"title after an ASCII letter, with a final sigma", TitleCase, "a\u03A3", "A\u03C2"},
    {"title after a space", TitleCase, " hELLO \u00C9", " hello \u00E9"},
    {"title after an emoji", TitleCase, "\U0001F44D\U0001F3FDABC", "\U0001F44D\U0001F3FDabc"},
    {"title after a stray byte", TitleCase,
     "\xFF"
     "ABC",
     "\xFF"
     "abc"},
    {"title of spaces", TitleCase, "  ", "  "},
    {"title of an ASCII row", TitleCase, "hello WORLD", "Hello world"},
};

TEST(CasePage, Utf8UsesUnicodesCaseMappings) {
    for (const CaseCase& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        TLineList list;
        // Switches this list from the byte-wise rules of kCases to Unicode's; the same accented
        // letters now do change case.
        list.SetEncoding(TTextEncoding::Utf8);
        FillSame(list, {c.before});
        c.command(list);
        EXPECT_EQ(list.NewLineAt(0), c.after);
        // Mappings that lengthen the text are the ones to watch here: TitleCase turns a sharp s
        // followed by A into "Ssa", and a second run has to leave those three letters alone.
        c.command(list);
        EXPECT_EQ(list.NewLineAt(0), c.after) << "applied twice";
    }
}

TEST(CasePage, WorksOnEveryRowsCurrentNewLine) {
    TLineList list;
    // Each pair is the old line and the new line. The first row differs in both, so reading the
    // wrong one shows: from "abc" TitleCase would give "Abc", not "Xy".
    testing_rows::Fill(list, {{"abc", "xY"}, {"Q", "Q"}, {"", "  "}});
    TitleCase(list);
    EXPECT_EQ(Snapshot(list), (Rows{{"abc", "Xy"}, {"Q", "Q"}, {"", "  "}}));
    // The two commands run one after the other, so LowerCase starts from "XY" and "Q", the results
    // of UpperCase.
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
    // One redraw for each of the three commands, even though there was no row to change.
    EXPECT_EQ(redraws.Count(), 3);
}

}  // namespace
}  // namespace stravo
