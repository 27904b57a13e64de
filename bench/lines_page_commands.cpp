/*
 * Binds the two commands that filter lines by a match to their operations, both reading KIND TEXT
 * CASE through one parser.
 */
#include "bench/bench_commands.h"
#include "bench/pattern_arguments.h"
#include "operations/lines_page.h"

namespace stravo::bench {

using TArgs = std::vector<std::string>;

namespace {

// Braces evaluate left to right, so a bad KIND throws before CASE is read; TEXT passes unchecked.
TLineMatch MatchArguments(const TArgs& a) {
    return {MatchKindArgument(a[0]), a[1], LetterCaseArgument(a[2])};
}

}  // namespace

TBenchCommands LinesPageCommands() {
    return {
        {"keep-lines", 3,
         [](TLineList& list, const TArgs& a) { KeepMatchingLines(list, MatchArguments(a)); }},
        {"remove-lines", 3,
         [](TLineList& list, const TArgs& a) { RemoveMatchingLines(list, MatchArguments(a)); }},
    };
}

}  // namespace stravo::bench
