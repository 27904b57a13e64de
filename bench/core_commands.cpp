#include "bench/bench_commands.h"

namespace stravo::bench {

BenchCommands CoreCommands() {
    return {
        {"reset", 0, [](TLineList& list, const std::vector<std::string>&) { list.Reset(); }},
        {"undo", 0, [](TLineList& list, const std::vector<std::string>&) { list.Undo(); }},
        {"redo", 0, [](TLineList& list, const std::vector<std::string>&) { list.Redo(); }},
    };
}

}  // namespace stravo::bench
