#include "bench_commands.h"

namespace stravo::bench {

BenchCommands DeletePageCommands() { return {}; }

}  // namespace stravo::bench
