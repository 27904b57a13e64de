#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/line_list.h"

namespace stravo::bench {

/// One linebench command: its name, how many arguments follow it, and what it does; and,
/// where it has one, what checks its arguments before the input is loaded, throwing
/// TBenchArgumentError.
struct TBenchCommand {
    std::string_view name;
    std::size_t argumentCount;
    std::function<void(TLineList&, const std::vector<std::string>&)> run;
    std::function<void(const std::vector<std::string>&)> check = {};
};

/// Arguments a command cannot take: linebench names them and ends with status 2.
class TBenchArgumentError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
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
/// The page "Lines": order, trimming and duplicates by NewLine.
TBenchCommands LinesOrderCommands();
/// Finding rows, as the window's find bar does.
TBenchCommands FindCommands();

}  // namespace stravo::bench
