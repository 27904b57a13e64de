/*
 * Offers two replacements by name; both hand a[0] and a[1] on in that order, unparsed, hence the
 * declared count of 2.
 */
#include "bench/bench_commands.h"
#include "operations/replace_page.h"

namespace stravo::bench {

using Args = std::vector<std::string>;

BenchCommands ReplacePageCommands() {
    return {
        {"replace", 2, [](TLineList& list, const Args& a) { ReplaceText(list, a[0], a[1]); }},
        {"replace-set", 2,
         [](TLineList& list, const Args& a) { ReplaceCharSet(list, a[0], a[1]); }},
    };
}

}  // namespace stravo::bench
