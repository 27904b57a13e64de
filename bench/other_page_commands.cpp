#include "bench_commands.h"

namespace stravo::bench {

BenchCommands OtherPageCommands() { return {}; }

}  // namespace stravo::bench
