#include <cstdio>

#include "bench/bench_commands.h"
#include "operations/row_search.h"

namespace stravo::bench {

namespace {

/// The window's search after typing: one pass over the rows, then the first match from the
/// first row. Reports `found ROW COUNT` (ROW from 1, 0 for none) on standard error.
void Find(const TLineList& list, TSearchColumn column, const std::string& pattern) {
    const TRowMatches matches(list, column, pattern);
    const auto row = matches.FirstFrom(0);
    std::fprintf(stderr, "found %u %u\n", row ? *row + 1 : 0u, matches.Count());
}

}  // namespace

TBenchCommands FindCommands() {
    return {
        {"find", 1,
         [](TLineList& list, const std::vector<std::string>& a) {
             Find(list, TSearchColumn::NewLine, a[0]);
         }},
        {"find-old", 1,
         [](TLineList& list, const std::vector<std::string>& a) {
             Find(list, TSearchColumn::OldLine, a[0]);
         }},
    };
}

}  // namespace stravo::bench
