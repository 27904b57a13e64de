#include "bench_commands.h"

namespace stravo::bench {

BenchCommands ReplacePageCommands() { return {}; }

}  // namespace stravo::bench
