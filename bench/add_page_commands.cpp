#include "bench/bench_commands.h"
#include "bench/place_mode_argument.h"
#include "operations/add_page.h"

namespace stravo::bench {

TBenchCommands AddPageCommands() {
    return {
        {"add", 3,  // add TEXT MODE POS
         [](TLineList& list, const std::vector<std::string>& a) {
             AddCharacters(list, a[0], PlaceModeArgument(a[1]), a[2]);
         }},
        {"serial", 4,  // serial START MASK MODE POS
         [](TLineList& list, const std::vector<std::string>& a) {
             AddSerialNumber(list, a[0], a[1], PlaceModeArgument(a[2]), a[3]);
         }},
        {"date", 3,  // date FORMAT MODE POS, stamped from the real clock
         [](TLineList& list, const std::vector<std::string>& a) {
             AddDateTime(list, a[0], PlaceModeArgument(a[1]), a[2], ReadLocalClock);
         }},
    };
}

}  // namespace stravo::bench
