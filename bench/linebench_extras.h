#pragma once

#include <vector>

#include "operations/command_table.h"

namespace stravo::bench {

/// linebench's own commands on top of the command table: undo, redo, and finding rows as
/// the window's find bar does.
std::vector<TCommand> LinebenchExtras();

}  // namespace stravo::bench
