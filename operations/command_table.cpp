/*
 * Joins the command parts into one table, built on first use and not changed afterwards, so that a
 * pointer from FindCommand stays valid, and runs a command as one action on the list.
 */
#include "operations/command_table.h"

#include <memory>

#include "operations/command_parts.h"

namespace stravo {

const std::vector<TCommand>& CommandTable() {
    static const std::vector<TCommand> table = [] {
        std::vector<TCommand> all;
        for (TCommands part : {ListCommands(), TextPageCommands(), LinesPageCommands()}) {
            for (TCommand& c : part) all.push_back(std::move(c));
        }
        return all;
    }();
    return table;
}

const TCommand* FindCommand(std::string_view name) {
    for (const TCommand& c : CommandTable()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

void RunTableCommand(TLineList& list, const TCommand& command,
                     const std::vector<std::string>& arguments) {
    std::shared_ptr<const TReplay> replay;
    if (command.repeatable) {
        // The replay holds its own copy of the arguments but only a reference to the command,
        // which must outlive it.
        replay = std::make_shared<const TReplay>(
            [&command, arguments](TLineList& rows) { command.run(rows, arguments); });
    }
    const TActionReplay action(list, std::move(replay));
    command.run(list, arguments);
}

}  // namespace stravo
