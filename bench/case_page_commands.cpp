/*
 * Ties the names lower, upper and title to the case operations; none takes an argument, so each
 * lambda ignores its second parameter.
 */
#include "bench/bench_commands.h"
#include "operations/case_page.h"

namespace stravo::bench {

using TArgs = std::vector<std::string>;

TBenchCommands CasePageCommands() {
    return {
        {"lower", 0, [](TLineList& list, const TArgs&) { LowerCase(list); }},
        {"upper", 0, [](TLineList& list, const TArgs&) { UpperCase(list); }},
        {"title", 0, [](TLineList& list, const TArgs&) { TitleCase(list); }},
    };
}

}  // namespace stravo::bench
