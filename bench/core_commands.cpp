#include "bench/bench_commands.h"

namespace stravo::bench {

BenchCommands CoreCommands() {
    return {
        {"reset", 0, [](TLineList& list, const std::vector<std::string>&) { list.Reset(); }},
    };
}

}  // namespace stravo::bench
