/*
 * Ties each command name to one deletion on the list, passing the arguments on as the strings
 * given, with no parsing here. The lambdas do not check the vector's size, so the number beside a
 * name must cover the indexes its lambda reads: remove-range declares 2 because it uses a[0] and
 * a[1].
 */
#include "bench/bench_commands.h"
#include "operations/delete_page.h"

namespace stravo::bench {

using Args = std::vector<std::string>;

BenchCommands DeletePageCommands() {
    return {
        {"remove-first", 1, [](TLineList& list, const Args& a) { RemoveFirst(list, a[0]); }},
        {"remove-last", 1, [](TLineList& list, const Args& a) { RemoveLast(list, a[0]); }},
        {"remove-range", 2, [](TLineList& list, const Args& a) { RemoveRange(list, a[0], a[1]); }},
        {"remove-chars", 1, [](TLineList& list, const Args& a) { RemoveChars(list, a[0]); }},
        {"remove-from", 1, [](TLineList& list, const Args& a) { RemoveFromMarker(list, a[0]); }},
        {"remove-to", 1, [](TLineList& list, const Args& a) { RemoveToMarker(list, a[0]); }},
        {"remove-numbers", 0, [](TLineList& list, const Args&) { RemoveAllNumbers(list); }},
        {"remove-symbols", 0, [](TLineList& list, const Args&) { RemoveAllSymbols(list); }},
        {"remove-non-chars", 0, [](TLineList& list, const Args&) { RemoveAllNonCharacters(list); }},
        {"remove-blank", 0, [](TLineList& list, const Args&) { RemoveBlankLines(list); }},
    };
}

}  // namespace stravo::bench
