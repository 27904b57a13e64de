#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/line_list.h"

namespace stravo::bench {

/// One linebench command: its name, how many arguments follow it, and what it does.
struct TBenchCommand {
    std::string_view name;
    std::size_t argumentCount;
    std::function<void(TLineList&, const std::vector<std::string>&)> run;
};
using TBenchCommands = std::vector<TBenchCommand>;

/// Commands of the list itself: reset, undo, redo, conversion and one row's edit.
TBenchCommands CoreCommands();
/// The commands of each operation page.
TBenchCommands AddPageCommands();
TBenchCommands DeletePageCommands();
TBenchCommands ReplacePageCommands();
TBenchCommands CasePageCommands();
TBenchCommands MoveCopyPageCommands();
TBenchCommands OtherPageCommands();
TBenchCommands LinesPageCommands();
/// Finding rows, as the window's find bar does.
TBenchCommands FindCommands();

}  // namespace stravo::bench
