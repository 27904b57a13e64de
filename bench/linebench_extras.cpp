#include "bench/linebench_extras.h"

#include <cstdio>
#include <string>

#include "operations/row_search.h"

namespace stravo::bench {

namespace {

using TArguments = std::vector<std::string>;

/// The window's search after typing: one pass over the rows, then the first match from the
/// first row. Reports `found ROW COUNT` (ROW from 1, 0 for none) on standard error.
void Find(const TLineList& list, TSearchColumn column, const std::string& pattern) {
    const TRowMatches matches(list, column, pattern);
    const auto row = matches.FirstFrom(0);
    std::fprintf(stderr, "found %u %u\n", row ? *row + 1 : 0u, matches.Count());
}

}  // namespace

std::vector<TCommand> LinebenchExtras() {
    return {
        {"undo",
         {},
         "the last step taken back",
         [](TLineList& list, const TArguments&) { list.Undo(); },
         {},
         false},
        {"redo",
         {},
         "the last step undone applied again",
         [](TLineList& list, const TArguments&) { list.Redo(); },
         {},
         false},
        {"find",
         {"TEXT"},
         "reports the first row whose New Line holds TEXT, and how many do",
         [](TLineList& list, const TArguments& a) { Find(list, TSearchColumn::NewLine, a[0]); }},
        {"find-old",
         {"TEXT"},
         "as find, in the Old Lines",
         [](TLineList& list, const TArguments& a) { Find(list, TSearchColumn::OldLine, a[0]); }},
    };
}

}  // namespace stravo::bench
