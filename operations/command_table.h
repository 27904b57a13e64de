#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/line_list.h"

namespace stravo {

/// One command of the pages, as linebench, recipes and batches name it.
struct TCommand {
    std::string_view name;                    // "add"
    std::vector<std::string_view> arguments;  // {"TEXT", "MODE", "POS"}: count and names
    std::string_view description;             // one line for --help and the user guide
    std::function<void(TLineList&, const std::vector<std::string>&)> run;
    /// Throws TCommandArgumentError for arguments the command cannot take; none: any will do.
    std::function<void(const std::vector<std::string>&)> check = {};
    /// Whether its result depends on the rows and the arguments alone, so that running it
    /// again makes exactly the same rows; not so for one that reads a clock or a file.
    bool repeatable = true;
};

/// Arguments a command cannot take (a bad number, a bad word, a pattern that does not
/// compile).
class TCommandArgumentError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

/// Every command of the six pages and the page Lines, plus reset, convert and edit-row.
const std::vector<TCommand>& CommandTable();
/// The command called `name`; nullptr when there is none.
const TCommand* FindCommand(std::string_view name);
/// Runs `command` over `list` as one action, which, when the command is repeatable, the
/// list may later run again to make its rows once more instead of keeping them.
void RunTableCommand(TLineList& list, const TCommand& command,
                     const std::vector<std::string>& arguments);

}  // namespace stravo
