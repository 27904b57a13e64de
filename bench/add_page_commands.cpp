#include "bench_commands.h"

namespace stravo::bench {

BenchCommands AddPageCommands() { return {}; }

}  // namespace stravo::bench
