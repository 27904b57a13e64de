#include "operations/command_table.h"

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

}  // namespace stravo
