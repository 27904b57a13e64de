/*
 * Builds the table that ties each command word to its argument names, its help text and the list
 * operation it runs. The entries that take arguments also carry a check, which gets the arguments
 * but no list, so bad words can be found before any row is touched. Run and check go through the
 * same argument readers, and neither hands results to the other: the run reads its words again. A
 * new command should keep that pairing, or its check and its run could come to accept different
 * words.
 */
#include "operations/command_parts.h"
#include "operations/command_words.h"
#include "operations/lines_order.h"
#include "operations/lines_page.h"
#include "operations/new_line_duplicates.h"
#include "operations/number_field.h"
#include "operations/trim_lines.h"

namespace stravo {
namespace {

/// keep-lines and remove-lines KIND TEXT CASE.
TLineMatch MatchArguments(const TArguments& a) {
    // The match holds a view of the text, not a copy, so it must not outlive the arguments. Both
    // uses here finish with it within the call.
    return {MatchKindArgument(a[0]), a[1], LetterCaseArgument(a[2])};
}

// Building the match already reads the words for KIND and CASE; beyond that, only a pattern has
// anything that can be wrong, as a plain text may hold whatever it likes.
void CheckMatch(const TArguments& a) {
    const TLineMatch match = MatchArguments(a);
    // An empty pattern looks for nothing and changes no row, so it passes without being compiled.
    if (match.kind == TLineMatchKind::Pattern && !match.text.empty()) {
        CheckPattern(match.text, std::nullopt, match.letterCase);
    }
}

/// sort ORDER DIRECTION
TSortRequest SortArguments(const std::string& order, const std::string& direction) {
    TSortRequest request;
    request.order = SortOrderArgument(order);
    request.descending = DescendingArgument(direction);
    return request;
}

/// sort-field N SEPARATOR ORDER DIRECTION
TSortRequest SortFieldArguments(const TArguments& a) {
    // Read outside the try block, so an error in ORDER or DIRECTION leaves as it was thrown, and
    // comes before one in N or SEPARATOR.
    TSortRequest request = SortArguments(a[2], a[3]);
    try {
        request.key = ReadSortKey(a[0], a[1]);
    } catch (const TConvertError& e) {
        // The message is kept and only the type changes, so a bad sort key reaches the caller as
        // an error in the command's arguments.
        throw TCommandArgumentError(e.what());
    }
    return request;
}

}  // namespace

TCommands LinesPageCommands() {
    return {
        {"keep-lines",
         {"KIND", "TEXT", "CASE"},
         "only the rows whose New Line holds TEXT (text) or matches it (regex) kept",
         [](TLineList& list, const TArguments& a) { KeepMatchingLines(list, MatchArguments(a)); },
         CheckMatch},
        {"remove-lines",
         {"KIND", "TEXT", "CASE"},
         "the rows whose New Line holds TEXT (text) or matches it (regex) removed",
         [](TLineList& list, const TArguments& a) { RemoveMatchingLines(list, MatchArguments(a)); },
         CheckMatch},
        {"sort",
         {"ORDER", "DIRECTION"},
         "the rows sorted by New Line; ORDER text, text-nocase, natural, numeric or language",
         [](TLineList& list, const TArguments& a) { SortLines(list, SortArguments(a[0], a[1])); },
         [](const TArguments& a) { SortArguments(a[0], a[1]); }},
        {"sort-field",
         {"N", "SEPARATOR", "ORDER", "DIRECTION"},
         "the rows sorted by field N of New Line, fields split at SEPARATOR (\\t a tab)",
         [](TLineList& list, const TArguments& a) { SortLines(list, SortFieldArguments(a)); },
         [](const TArguments& a) { SortFieldArguments(a); }},
        {"reverse",
         {},
         "the rows in reverse order",
         [](TLineList& list, const TArguments&) { ReverseLines(list); }},
        {"shuffle",
         {"SEED"},
         "the rows in a random order that SEED (a whole number) decides",
         [](TLineList& list, const TArguments& a) {
             ShuffleLines(list, WholeNumberArgument("SEED", a[0]));
         },
         [](const TArguments& a) { WholeNumberArgument("SEED", a[0]); }},
        {"trim",
         {"ENDS"},
         "blanks taken off both, leading or trailing ends of each New Line",
         [](TLineList& list, const TArguments& a) { TrimLines(list, TrimEndsArgument(a[0])); },
         [](const TArguments& a) { TrimEndsArgument(a[0]); }},
        {"dedupe-new",
         {"KEEP", "CASE", "BLANKS"},
         "repeated New Lines removed, keeping the first, last, unique or adjacent",
         [](TLineList& list, const TArguments& a) {
             RemoveDuplicatesByNewLine(list, DuplicatesKeptArgument(a[0]),
                                       DuplicateMatchArguments(a[1], a[2]));
         },
         [](const TArguments& a) {
             // The results are dropped: these two calls are made only for what they throw.
             DuplicatesKeptArgument(a[0]);
             DuplicateMatchArguments(a[1], a[2]);
         }},
        {"count-duplicates",
         {},
         "one row for each group of equal New Lines, its count in front, as uniq -c",
         [](TLineList& list, const TArguments&) { CountDuplicates(list); }},
    };
}

}  // namespace stravo
