#include "bench_commands.h"

namespace stravo::bench {

BenchCommands MoveCopyPageCommands() { return {}; }

}  // namespace stravo::bench
