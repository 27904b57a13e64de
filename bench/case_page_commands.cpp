/*
 * Binds the three case operations to command names; none takes an argument, so each lambda ignores
 * the vector and works on the list alone.
 */
#include "bench/bench_commands.h"
#include "operations/case_page.h"

namespace stravo::bench {

using Args = std::vector<std::string>;

BenchCommands CasePageCommands() {
    return {
        {"lower", 0, [](TLineList& list, const Args&) { LowerCase(list); }},
        {"upper", 0, [](TLineList& list, const Args&) { UpperCase(list); }},
        {"title", 0, [](TLineList& list, const Args&) { TitleCase(list); }},
    };
}

}  // namespace stravo::bench
