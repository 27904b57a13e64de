#include "bench/bench_commands.h"
#include "operations/replace_page.h"

namespace stravo::bench {

using TArgs = std::vector<std::string>;

TBenchCommands ReplacePageCommands() {
    return {
        {"replace", 2, [](TLineList& list, const TArgs& a) { ReplaceText(list, a[0], a[1]); }},
        {"replace-set", 2,
         [](TLineList& list, const TArgs& a) { ReplaceCharSet(list, a[0], a[1]); }},
    };
}

}  // namespace stravo::bench
