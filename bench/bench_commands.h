#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/line_list.h"

namespace stravo::bench {

/// One linebench command: its name, how many arguments follow it, and what it does.
struct BenchCommand {
    std::string_view name;
    std::size_t argumentCount;
    std::function<void(TLineList&, const std::vector<std::string>&)> run;
};
using BenchCommands = std::vector<BenchCommand>;

/// Commands of the list itself: reset, undo, redo, conversion and one row's edit.
BenchCommands CoreCommands();
/// The commands of each operation page.
BenchCommands AddPageCommands();
BenchCommands DeletePageCommands();
BenchCommands ReplacePageCommands();
BenchCommands CasePageCommands();
BenchCommands MoveCopyPageCommands();
BenchCommands OtherPageCommands();
BenchCommands LinesPageCommands();
/// Finding rows, as the window's find bar does.
BenchCommands FindCommands();

}  // namespace stravo::bench
