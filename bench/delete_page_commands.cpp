/*
 * Maps command names to the delete operations. The lambdas hand their arguments on as the text
 * they came in, positions and counts included, so reading that text is left to the operation
 * called.
 */
#include "bench/bench_commands.h"
#include "operations/delete_page.h"

namespace stravo::bench {

using TArgs = std::vector<std::string>;

TBenchCommands DeletePageCommands() {
    // The number must cover the highest index its lambda reads, as a[...] is not bounds-checked:
    // remove-range reads a[0] and a[1], hence 2.
    return {
        {"remove-first", 1, [](TLineList& list, const TArgs& a) { RemoveFirst(list, a[0]); }},
        {"remove-last", 1, [](TLineList& list, const TArgs& a) { RemoveLast(list, a[0]); }},
        {"remove-range", 2, [](TLineList& list, const TArgs& a) { RemoveRange(list, a[0], a[1]); }},
        {"remove-chars", 1, [](TLineList& list, const TArgs& a) { RemoveChars(list, a[0]); }},
        {"remove-from", 1, [](TLineList& list, const TArgs& a) { RemoveFromMarker(list, a[0]); }},
        {"remove-to", 1, [](TLineList& list, const TArgs& a) { RemoveToMarker(list, a[0]); }},
        {"remove-numbers", 0, [](TLineList& list, const TArgs&) { RemoveAllNumbers(list); }},
        {"remove-symbols", 0, [](TLineList& list, const TArgs&) { RemoveAllSymbols(list); }},
        {"remove-non-chars", 0,
         [](TLineList& list, const TArgs&) { RemoveAllNonCharacters(list); }},
        {"remove-blank", 0, [](TLineList& list, const TArgs&) { RemoveBlankLines(list); }},
    };
}

}  // namespace stravo::bench
