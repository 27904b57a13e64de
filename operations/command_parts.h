#pragma once

#include <string>
#include <vector>

#include "operations/command_table.h"

// The command table in parts, one for each group of pages; the table joins them.

namespace stravo {

using TCommands = std::vector<TCommand>;
using TArguments = std::vector<std::string>;

/// reset, convert and edit-row: the list itself.
TCommands ListCommands();
/// The pages "Add", "Delete", "Replace", "Case", "Move/Copy" and "Other".
TCommands TextPageCommands();
/// The page "Lines": matching rows, order, trimming and duplicates.
TCommands LinesPageCommands();

}  // namespace stravo
