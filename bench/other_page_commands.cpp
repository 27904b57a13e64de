/*
 * Binds the bench commands for merging lines, dropping duplicates and removing empty lines
 * straight to their operations, with merge's single word passed on unparsed.
 */
#include "bench/bench_commands.h"
#include "operations/other_page.h"

namespace stravo::bench {

using TArgs = std::vector<std::string>;

TBenchCommands OtherPageCommands() {
    return {
        {"merge", 1, [](TLineList& list, const TArgs& a) { MergeLines(list, a[0]); }},
        {"dedupe", 0, [](TLineList& list, const TArgs&) { RemoveDuplicateLines(list); }},
        {"remove-empty", 0, [](TLineList& list, const TArgs&) { RemoveEmptyLines(list); }},
    };
}

}  // namespace stravo::bench
