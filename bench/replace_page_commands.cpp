#include "bench/bench_commands.h"
#include "bench/pattern_arguments.h"
#include "operations/replace_page.h"

namespace stravo::bench {

using Args = std::vector<std::string>;

BenchCommands ReplacePageCommands() {
    return {
        {"replace", 2, [](TLineList& list, const Args& a) { ReplaceText(list, a[0], a[1]); }},
        {"replace-case", 3,
         [](TLineList& list, const Args& a) {
             if (LetterCaseArgument(a[2]) == TLetterCase::Match) {
                 ReplaceTextMatchingCase(list, a[0], a[1]);
             } else {
                 ReplaceText(list, a[0], a[1]);
             }
         }},
        {"replace-regex", 3,
         [](TLineList& list, const Args& a) {
             ReplacePattern(list, a[0], a[1], LetterCaseArgument(a[2]));
         }},
        {"replace-set", 2,
         [](TLineList& list, const Args& a) { ReplaceCharSet(list, a[0], a[1]); }},
    };
}

}  // namespace stravo::bench
