/*
 * Tests the recipe text format, its writer and its runner, then the table of commands they rest
 * on. Parsing turns text into calls that point at table commands and checks argument counts and
 * values on the way, so bad input is refused with a message before a list is involved. Formatting
 * must give text that parses back to the same recipe. Running applies the calls to a list as one
 * undo step, or leaves rows and history as they were when a call throws.
 */
#include "operations/recipe.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "document/file_error.h"
#include "operations/pattern_engine.h"
#include "tests/support/page_test_rows.h"
#include "tests/support/temp_file.h"

namespace stravo {
namespace {

using testing_files::TempFile;
using testing_rows::FillSame;
using testing_rows::NewLines;
using testing_rows::RedrawCounter;
using testing_rows::Rows;
using testing_rows::Snapshot;

/// A call as name and arguments, for comparing.
std::vector<std::string> Spelled(const TRecipeCall& call) {
    std::vector<std::string> words{std::string(call.command->name)};
    words.insert(words.end(), call.arguments.begin(), call.arguments.end());
    return words;
}

// Leaves out the line numbers of the calls and the recipe's settings, so tests that care about
// those compare them separately.
std::vector<std::vector<std::string>> Spelled(const TRecipe& recipe) {
    std::vector<std::vector<std::string>> calls;
    for (const TRecipeCall& call : recipe.calls) calls.push_back(Spelled(call));
    return calls;
}

TEST(Recipe, ReadsGoodFiles) {
    struct GoodCase {
        const char* name;
        std::string text;
        std::vector<std::vector<std::string>> calls;
        // Empty when the text has no such setting, and also when it says auto or keep.
        std::optional<TTextEncoding> encoding;
        std::optional<TLineEnd> lineEnd;
    };
    const std::vector<GoodCase> cases = {
        {"one command", "stravo-recipe 1\nupper\n", {{"upper"}}, {}, {}},
        {"no end of line at the end", "stravo-recipe 1\nupper", {{"upper"}}, {}, {}},
        {"no commands", "stravo-recipe 1\n", {}, {}, {}},
        {"blanks between arguments",
         "stravo-recipe 1\n  add\t-  prefix 1  \n",
         {{"add", "-", "prefix", "1"}},
         {},
         {}},
        {"quoted blanks and empty",
         "stravo-recipe 1\nreplace \"a b\" \"\"\n",
         {{"replace", "a b", ""}},
         {},
         {}},
        {"escapes",
         "stravo-recipe 1\nreplace \"\\\"q\\\\\" \"\\t\\x41\\xe9\\xFF\"\n",
         {{"replace", "\"q\\", "\tA\xE9\xFF"}},
         {},
         {}},
        {"a bare backslash is itself",
         "stravo-recipe 1\nreplace-regex \\d+ # match-case\n",
         {{"replace-regex", "\\d+", "#", "match-case"}},
         {},
         {}},
        {"comments, blank lines and CR LF",
         "stravo-recipe 1\r\n# first\r\n\r\n   # indented\r\nlower\r\n\t\r\nreverse\r\n",
         {{"lower"}, {"reverse"}},
         {},
         {}},
        {"an editor's byte order mark",
         "\xEF\xBB\xBFstravo-recipe 1\ntitle\n",
         {{"title"}},
         {},
         {}},
        {"settings",
         "stravo-recipe 1\n# how\nencoding windows-1252\nline-end lf\nupper\n",
         {{"upper"}},
         TTextEncoding::Windows1252,
         TLineEnd::Lf},
        {"settings that keep", "stravo-recipe 1\nencoding auto\nline-end keep\n", {}, {}, {}},
        {"a Windows-1252 pattern",
         "stravo-recipe 1\nreplace-regex \"\\xE9+\" e match-case\n",
         {{"replace-regex", "\xE9+", "e", "match-case"}},
         {},
         {}},
        {"a position is read only for pos",
         "stravo-recipe 1\nadd x prefix any\n",
         {{"add", "x", "prefix", "any"}},
         {},
         {}},
        {"the README's first example",
         "stravo-recipe 1\n# tidy a list of names\ntrim both\nreplace-regex \"\\\\s+\" \" \" "
         "match-case\ndedupe-new first ignore-case keep-blanks\nsort language ascending\n",
         {{"trim", "both"},
          {"replace-regex", "\\s+", " ", "match-case"},
          {"dedupe-new", "first", "ignore-case", "keep-blanks"},
          {"sort", "language", "ascending"}},
         {},
         {}},
        {"the README's second example",
         "stravo-recipe 1\nencoding windows-1252\nline-end lf\nremove-lines regex "
         "\"^\\\\s*(#|$)\" match-case\nadd \"\\xBB \" prefix 1\n",
         {{"remove-lines", "regex", "^\\s*(#|$)", "match-case"}, {"add", "\xBB ", "prefix", "1"}},
         TTextEncoding::Windows1252,
         TLineEnd::Lf},
        {"UTF-8 arguments", "stravo-recipe 1\nreplace é ü\n", {{"replace", "é", "ü"}}, {}, {}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRecipe recipe = ParseRecipe(c.text, "t.recipe");
        EXPECT_EQ(Spelled(recipe), c.calls);
        EXPECT_EQ(recipe.encoding, c.encoding);
        EXPECT_EQ(recipe.lineEnd, c.lineEnd);
    }
}

// Expects the exact message: file name, line number, the command where one was read, then the
// problem. Values and patterns are refused here, at parsing, so a recipe with a bad last line does
// not get to run its first ones.
TEST(Recipe, RefusesBadFilesNamingLineCommandAndProblem) {
    struct BadCase {
        std::string text;
        std::string message;
    };
    const std::string head = "stravo-recipe 1\n";
    const std::string notRecipe =
        "t.recipe:1: not a recipe: the first line must be 'stravo-recipe 1'";
    const std::vector<BadCase> cases = {
        {"", notRecipe},
        {"upper\n", notRecipe},
        {"stravo-recipe\nupper\n", notRecipe},
        {"stravo-recipe 0\n", notRecipe},
        {"stravo-recipe one\n", notRecipe},
        {"stravo-recipe 1 2\n", notRecipe},
        {"stravo-recipe 2\nupper\n",
         "t.recipe:1: the recipe is of format version 2, newer than this program reads (1)"},
        {head + "upper\n# note\nfrobnicate x\n", "t.recipe:4: frobnicate: no such command"},
        {head + "undo\n", "t.recipe:2: undo: no such command"},
        {head + "add x prefix\n", "t.recipe:2: add: takes 3 arguments (TEXT MODE POS), not 2"},
        {head + "upper x\n", "t.recipe:2: upper: takes no arguments, not 1"},
        {head + "remove-first\n", "t.recipe:2: remove-first: takes 1 argument (N), not 0"},
        {head + "remove-first abc\n",
         "t.recipe:2: remove-first: 'abc' is not a valid integer value"},
        {head + "remove-range 1 \"\"\n",
         "t.recipe:2: remove-range: '' is not a valid integer value"},
        {head + "add x pos 1x\n", "t.recipe:2: add: '1x' is not a valid integer value"},
        {head + "serial one 000 prefix 1\n",
         "t.recipe:2: serial: 'one' is not a valid integer value"},
        {head + "copy 1 2 pos z\n", "t.recipe:2: copy: 'z' is not a valid integer value"},
        {head + "shuffle -1\n", "t.recipe:2: shuffle: SEED is a whole number from 0, not '-1'"},
        {head + "edit-row x y\n", "t.recipe:2: edit-row: ROW is a whole number from 0, not 'x'"},
        {head + "sort-field 0 , text ascending\n",
         "t.recipe:2: sort-field: The field number must be 1 or more"},
        {head + "replace-regex (abcd x match-case\n",
         "t.recipe:2: replace-regex: missing closing parenthesis at 5"},
        {head + "replace-regex (a) $7 ignore-case\n",
         "t.recipe:2: replace-regex: unknown substring in the replacement at 2"},
        {head + "keep-lines regex [a match-case\n",
         "t.recipe:2: keep-lines: missing terminating ] for character class at 2"},
        {head + "add x middle 1\n",
         "t.recipe:2: add: MODE must be prefix, suffix or pos, not 'middle'"},
        {head + "replace-case a b Match\n",
         "t.recipe:2: replace-case: CASE is ignore-case or match-case, not 'Match'"},
        {head + "remove-lines words a ignore-case\n",
         "t.recipe:2: remove-lines: KIND is text or regex, not 'words'"},
        {head + "sort random ascending\n",
         "t.recipe:2: sort: ORDER is text, text-nocase, natural, numeric or language, not "
         "'random'"},
        {head + "sort text up\n",
         "t.recipe:2: sort: DIRECTION is ascending or descending, not 'up'"},
        {head + "trim middle\n",
         "t.recipe:2: trim: ENDS is both, leading or trailing, not 'middle'"},
        {head + "dedupe-new first match-case strip\n",
         "t.recipe:2: dedupe-new: BLANKS is ignore-blanks or keep-blanks, not 'strip'"},
        {head + "convert latin1\n",
         "t.recipe:2: convert: ENCODING is utf-8 or windows-1252, not 'latin1'"},
        {head + "add \"abc prefix 1\n", "t.recipe:2: add: a quote is not closed"},
        {head + "add \"abc\\", "t.recipe:2: add: a quote is not closed"},
        {head + "add \"\\q\" prefix 1\n",
         "t.recipe:2: add: unknown escape \\q (a backslash is written \\\\)"},
        {head + "add \"\\x4\" prefix 1\n", "t.recipe:2: add: \\x takes two hexadecimal digits"},
        {head + "add \"\\xG0\" prefix 1\n", "t.recipe:2: add: \\x takes two hexadecimal digits"},
        {head + "add \"a\"b prefix 1\n",
         "t.recipe:2: add: a quoted argument must be followed by a space"},
        {head + "add a\"b prefix 1\n",
         "t.recipe:2: add: a quote inside an argument (quote the whole argument)"},
        {head + "\"upper\n", "t.recipe:2: a quote is not closed"},
        {head + "upper\nencoding utf-8\n",
         "t.recipe:3: encoding: must come before the first command"},
        {head + "encoding latin1\n",
         "t.recipe:2: encoding: ENCODING is utf-8, windows-1252 or auto, not 'latin1'"},
        {head + "line-end lf\nline-end crlf\n", "t.recipe:3: line-end: is given twice"},
        {head + "line-end\n", "t.recipe:2: line-end: takes 1 argument, not 0"},
        {head + "line-end unix\n",
         "t.recipe:2: line-end: LINE-END is crlf, lf, cr or keep, not 'unix'"},
        {"stravo-recipe 1\r\n\r\n# x\r\nupper\r\nremove-last -\r\n",
         "t.recipe:5: remove-last: '-' is not a valid integer value"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Getting past the parse call is itself a failure. An exception of another type is not
        // caught here and fails the whole test, not this case alone.
        try {
            ParseRecipe(c.text, "t.recipe");
            ADD_FAILURE() << "read";
        } catch (const TRecipeError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Recipe, CallsKnowTheirLines) {
    const TRecipe recipe = ParseRecipe("stravo-recipe 1\n# a\nupper\n\nlower\n", "t");
    ASSERT_EQ(recipe.calls.size(), 2u);
    EXPECT_EQ(recipe.calls[0].line, 3u);
    EXPECT_EQ(recipe.calls[1].line, 5u);
}

TEST(Recipe, ReadsFilesAndNamesOnesItCannot) {
    const TempFile file("stravo-recipe 1\nupper\nbogus\n");
    try {
        ReadRecipeFile(file.Path());
        ADD_FAILURE() << "read";
    } catch (const TRecipeError& e) {
        // The path of the file takes the place of the name that other tests hand to the parser
        // directly.
        EXPECT_EQ(std::string(e.what()), file.Path() + ":3: bogus: no such command");
    }
    const std::string missing = file.Path() + ".missing";
    try {
        ReadRecipeFile(missing);
        ADD_FAILURE() << "read";
    } catch (const TRecipeError& e) {
        // A file that cannot be opened has no line to name, so the path is followed by the reason.
        // Its wording is the system's own text for a missing file.
        EXPECT_EQ(std::string(e.what()), missing + ": cannot read: No such file or directory");
    }
}

TEST(Recipe, WritesArgumentsBareOnlyWhereTheyReadBack) {
    // One awkward byte puts the whole argument in quotes. A # matters at the front, where it could
    // pass for a comment, so "#1" is quoted and "a#" is not. Well-formed UTF-8 stays readable, but
    // a lone \xE9 or a character cut short is written byte by byte as \x escapes. A backslash is
    // quoted and doubled, although the reader would also take it bare.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc", "abc"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a\tb", "\"a\\tb\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"\\d+", "\"\\\\d+\""},
        {"#1", "\"#1\""},
        {"a#", "a#"},
        {"é€", "é€"},
        {"caf\xE9", "\"caf\\xE9\""},
        {"\n\r\x7F", "\"\\x0A\\x0D\\x7F\""},
        {"\xC2\x85", "\"\\xC2\\x85\""},  // a C1 control
        {"\xE2\x82", "\"\\xE2\\x82\""},  // a character cut short
    };
    for (const auto& [argument, written] : cases) {
        EXPECT_EQ(FormatRecipeArgument(argument), written) << argument;
    }
}

/// An argument of random bytes, rich in those a recipe must quote or escape.
std::string RandomArgument(std::mt19937& random) {
    using namespace std::string_literals;
    // The s suffix builds the string with its full length; made from a plain literal it would end
    // at the zero byte and lose the last two characters.
    static const std::string awkward = " \t\"\\#\r\n\x7F\xE9\xC3\xA9\x80\xFF\0x"s;
    std::string text;
    // 0 to 7 bytes, so empty arguments, which must be written as a pair of quotes, come up too.
    const int length = static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) {
        // Half of the bytes come from the awkward ones and half from all 256 values; evenly drawn
        // bytes alone would seldom put several special ones side by side.
        text += random() % 2 == 0 ? awkward[random() % awkward.size()]
                                  : static_cast<char>(random() % 256);
    }
    return text;
}

// Writes random recipes and parses them back. Because parsing checks values, random bytes go only
// where a command takes any text; elsewhere the recipe would be refused before it could be
// compared.
TEST(Recipe, WrittenRecipesReadBackTheSameAtRandom) {
    // Commands whose text arguments take any bytes.
    const std::vector<std::pair<std::string, std::size_t>> free = {
        {"replace", 2},     {"replace-set", 2}, {"remove-chars", 1},
        {"remove-from", 1}, {"remove-to", 1},   {"merge", 1}};
    // The fixed seed makes a failing round come back on the next run. Plain remainders are used in
    // place of library distributions, whose results the standard leaves open, while it fixes the
    // output of mt19937.
    std::mt19937 random(2027);
    for (int round = 0; round < 500; ++round) {
        TRecipe recipe;
        // Each setting is given in about one round in three; otherwise it stays empty and must
        // read back empty.
        if (random() % 3 == 0) recipe.encoding = TTextEncoding::Windows1252;
        if (random() % 3 == 0) recipe.lineEnd = TLineEnd::Cr;
        // 0 to 4 calls here and one add after the loop, so a recipe holds 1 to 5.
        const int calls = static_cast<int>(random() % 5);
        for (int i = 0; i < calls; ++i) {
            const auto& [name, count] = free[random() % free.size()];
            TRecipeCall call{FindCommand(name), {}};
            // `count` has to equal the number of arguments the command declares, or reading back
            // would refuse the call.
            for (std::size_t k = 0; k < count; ++k) {
                call.arguments.push_back(RandomArgument(random));
            }
            recipe.calls.push_back(call);
        }
        // The mode and the position of add are checked at parsing, so they are fixed to valid
        // values and only the text is random.
        recipe.calls.push_back({FindCommand("add"), {RandomArgument(random), "pos", "3"}});
        const std::string text = FormatRecipe(recipe);
        SCOPED_TRACE(text);
        const TRecipe back = ParseRecipe(text, "t");
        EXPECT_EQ(Spelled(back), Spelled(recipe));
        EXPECT_EQ(back.encoding, recipe.encoding);
        EXPECT_EQ(back.lineEnd, recipe.lineEnd);
    }
}

// After upper and add the rows are -B X, -A, -C X and -A. The match-case X then removes two of
// them, which it could not do before upper; the sort leaves two equal rows, and edit-row writes
// first into row 0, the top one. The expected rows thus depend on the calls running in order, each
// on the result of the one before.
TEST(Recipe, RunsAsOneStepThatOneUndoTakesBack) {
    TLineList list;
    FillSame(list, {"b x", "a", "c x", "a"});
    const Rows before = Snapshot(list);
    // Taken after the fill, so any history the fill leaves is not counted as the recipe's.
    const std::size_t steps = list.UndoCount();
    const TRecipe recipe = ParseRecipe(
        "stravo-recipe 1\nupper\nadd - prefix 1\nremove-lines text X match-case\nsort text "
        "descending\nedit-row 0 first\n",
        "t");
    // Made after the fill and read before the undo, so it counts the redraws of the run alone: one
    // for all five calls.
    RedrawCounter redraws(list);
    RunRecipe(list, recipe);
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"first", "-A"}));
    EXPECT_EQ(redraws.Count(), 1);
    EXPECT_EQ(list.UndoCount(), steps + 1);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Snapshot(list), before);
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"first", "-A"}));
}

// In each case at least one call succeeds before another fails, so there is work to take back.
TEST(Recipe, AFailingCallLeavesTheRowsAndTheHistoryAsTheyWere) {
    const TempFile merged("1\n2\n");
    struct FailCase {
        const char* name;
        std::string recipe;
    };
    // These recipes pass the parser and fail while running. The long row is 40 times a and then b;
    // upper must come first for (A+)+$ to meet its capitals, which the nested repeats can split in
    // exponentially many ways before the final B rules out a match. The letter ā has no place in
    // Windows-1252, so convert fails after replace has worked. In the last case merge has already
    // run when edit-row asks for row 99.
    const std::vector<FailCase> cases = {
        {"a file that cannot be read",
         "upper\nremove-blank\nmerge \"" + merged.Path() + ".missing\"\n"},
        {"a pattern that fails on a row",
         "reverse\nupper\nkeep-lines regex \"(A+)+$\" match-case\n"},
        {"a row that Windows-1252 cannot hold", "replace b ā\nconvert windows-1252\n"},
        {"a row that is not there", "merge \"" + merged.Path() + "\"\nedit-row 99 x\n"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLineList list;
        FillSame(list, {"b", "", std::string(40, 'a') + "b", "c"});
        // Sets a known starting encoding, so the check after the run can tell whether a failed
        // convert left its mark.
        list.SetEncoding(TTextEncoding::Utf8);
        // A step to take back and one undone: the failed recipe keeps both.
        {
            const TUpdateGuard step(list);
            list.SetNewLineAt(0, "B");
        }
        {
            const TUpdateGuard step(list);
            list.SetNewLineAt(3, "C");
        }
        // Leaves a step on each side: B in row 0 can be undone and C in row 3 redone. A run that
        // dropped the undone step and then put the rows back would still be caught by the redo
        // count.
        ASSERT_TRUE(list.Undo());
        const Rows before = Snapshot(list);
        const std::size_t undo = list.UndoCount();
        const std::size_t redo = list.RedoCount();
        // Parsed outside the expectation below, so a recipe the parser refuses fails the test and
        // does not pass for a failed run.
        const TRecipe recipe = ParseRecipe("stravo-recipe 1\n" + c.recipe, "t");
        EXPECT_ANY_THROW(RunRecipe(list, recipe));
        EXPECT_EQ(Snapshot(list), before);
        EXPECT_EQ(list.UndoCount(), undo);
        EXPECT_EQ(list.RedoCount(), redo);
        EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8);
        // A depth of 0 shows that the exception left no update open on the list.
        EXPECT_EQ(list.UpdateDepth(), 0);
    }
}

// Works in both directions: a sample must name a command of the table, and a command of the table
// must have a sample. Where a mode is prefix or suffix, several samples leave the position empty,
// since a position is read only for pos.
TEST(CommandTable, EveryCommandChecksAndRunsASampleOfItsArguments) {
    const TempFile merged("1\n2\n");
    // One good set of arguments per command: a command added without one fails here.
    const std::vector<std::vector<std::string>> samples = {
        {"reset"},
        {"convert", "windows-1252"},
        {"edit-row", "1", "x"},
        {"add", "-", "pos", "2"},
        {"serial", "7", "000", "suffix", ""},
        {"date", "YYYY", "prefix", ""},
        {"remove-first", "1"},
        {"remove-last", "1"},
        {"remove-range", "1", "2"},
        {"remove-chars", "a"},
        {"remove-from", "b"},
        {"remove-to", "b"},
        {"remove-numbers"},
        {"remove-symbols"},
        {"remove-non-chars"},
        {"remove-blank"},
        {"replace", "a", "b"},
        {"replace-case", "a", "b", "match-case"},
        {"replace-regex", "(a)", "$1$1", "ignore-case"},
        {"replace-set", "ab", "-"},
        {"lower"},
        {"upper"},
        {"title"},
        {"copy", "1", "2", "prefix", ""},
        {"move", "1", "2", "suffix", ""},
        {"merge", merged.Path()},
        {"dedupe"},
        {"remove-empty"},
        {"keep-lines", "regex", "a|b", "ignore-case"},
        {"remove-lines", "text", "zz", "match-case"},
        {"sort", "natural", "descending"},
        {"sort-field", "2", "\\t", "numeric", "ascending"},
        {"reverse"},
        {"shuffle", "5"},
        {"trim", "leading"},
        {"dedupe-new", "adjacent", "ignore-case", "keep-blanks"},
        {"count-duplicates"},
    };
    std::set<std::string_view> sampled;
    for (const std::vector<std::string>& sample : samples) {
        SCOPED_TRACE(sample[0]);
        const TCommand* command = FindCommand(sample[0]);
        ASSERT_NE(command, nullptr);
        const std::vector<std::string> arguments(sample.begin() + 1, sample.end());
        // Stops before check and run if the sample no longer fits the number of arguments the
        // command declares.
        ASSERT_EQ(arguments.size(), command->arguments.size());
        // A command may have no check, so it is tested before the call.
        if (command->check) {
            EXPECT_NO_THROW(command->check(arguments));
        }
        // A new list per sample keeps one command's removals or conversion from reaching the next.
        // The rows offer outer blanks, a tab, a digit, an empty row and a repeat, to give the
        // various commands something to work on.
        TLineList list;
        FillSame(list, {" a\tb1 ", "ab", "", "ab"});
        // Only the absence of an exception is checked; the resulting rows are not looked at.
        EXPECT_NO_THROW(command->run(list, arguments));
        sampled.insert(command->name);
    }
    std::set<std::string_view> names;
    for (const TCommand& command : CommandTable()) {
        // The second value of insert is false for a name already in the set, which exposes two
        // commands under one name.
        EXPECT_TRUE(names.insert(command.name).second) << "twice: " << command.name;
        EXPECT_FALSE(command.description.empty()) << command.name;
        EXPECT_TRUE(sampled.contains(command.name)) << "no sample: " << command.name;
    }
    EXPECT_EQ(FindCommand("nothing"), nullptr);
}

}  // namespace
}  // namespace stravo
