/*
 * Exposes merging and the removal of duplicate or empty lines as commands; only merge reads a[0],
 * so it alone declares an argument.
 */
#include "bench/bench_commands.h"
#include "operations/other_page.h"

namespace stravo::bench {

using Args = std::vector<std::string>;

BenchCommands OtherPageCommands() {
    return {
        {"merge", 1, [](TLineList& list, const Args& a) { MergeLines(list, a[0]); }},
        {"dedupe", 0, [](TLineList& list, const Args&) { RemoveDuplicateLines(list); }},
        {"remove-empty", 0, [](TLineList& list, const Args&) { RemoveEmptyLines(list); }},
    };
}

}  // namespace stravo::bench
