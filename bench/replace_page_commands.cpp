/*
 * Binds the replace commands to their operations, passing the first two words on as given and
 * parsing only the CASE word where there is one.
 */
#include "bench/bench_commands.h"
#include "bench/pattern_arguments.h"
#include "operations/replace_page.h"

namespace stravo::bench {

using TArgs = std::vector<std::string>;

TBenchCommands ReplacePageCommands() {
    return {
        {"replace", 2, [](TLineList& list, const TArgs& a) { ReplaceText(list, a[0], a[1]); }},
        {"replace-case", 3,
         [](TLineList& list, const TArgs& a) {
             // CASE is parsed before either call, so a bad word throws with the list untouched.
             // With "ignore-case" this command makes the same call as plain replace.
             if (LetterCaseArgument(a[2]) == TLetterCase::Match) {
                 ReplaceTextMatchingCase(list, a[0], a[1]);
             } else {
                 ReplaceText(list, a[0], a[1]);
             }
         }},
        {"replace-regex", 3,
         [](TLineList& list, const TArgs& a) {
             ReplacePattern(list, a[0], a[1], LetterCaseArgument(a[2]));
         }},
        {"replace-set", 2,
         [](TLineList& list, const TArgs& a) { ReplaceCharSet(list, a[0], a[1]); }},
    };
}

}  // namespace stravo::bench
