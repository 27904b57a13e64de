#include "bench/bench_commands.h"
#include "bench/pattern_arguments.h"
#include "operations/lines_page.h"

namespace stravo::bench {

using Args = std::vector<std::string>;

namespace {

TLineMatch MatchArguments(const Args& a) {
    return {MatchKindArgument(a[0]), a[1], LetterCaseArgument(a[2])};
}

}  // namespace

BenchCommands LinesPageCommands() {
    return {
        {"keep-lines", 3,
         [](TLineList& list, const Args& a) { KeepMatchingLines(list, MatchArguments(a)); }},
        {"remove-lines", 3,
         [](TLineList& list, const Args& a) { RemoveMatchingLines(list, MatchArguments(a)); }},
    };
}

}  // namespace stravo::bench
