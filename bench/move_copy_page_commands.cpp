#include "bench/bench_commands.h"
#include "bench/place_mode_argument.h"
#include "operations/move_copy_page.h"

namespace stravo::bench {

TBenchCommands MoveCopyPageCommands() {
    return {
        {"copy", 4,  // copy FROM TO MODE POS
         [](TLineList& list, const std::vector<std::string>& a) {
             CopyText(list, a[0], a[1], PlaceModeArgument(a[2]), a[3]);
         }},
        {"move", 4,  // move FROM TO MODE POS
         [](TLineList& list, const std::vector<std::string>& a) {
             MoveText(list, a[0], a[1], PlaceModeArgument(a[2]), a[3]);
         }},
    };
}

}  // namespace stravo::bench
