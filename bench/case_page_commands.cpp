#include "bench_commands.h"

namespace stravo::bench {

BenchCommands CasePageCommands() { return {}; }

}  // namespace stravo::bench
