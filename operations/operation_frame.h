#pragma once

#include "document/line_list.h"
#include "document/new_text_pass.h"

namespace stravo {

/// Runs one rewriting command over every row, first to last, inside one update bracket.
/// `makeRule()` reads and parses the command's fields and gives the per-row rule; it is
/// called only when there are rows, so with none nothing is read or parsed. The rule,
/// `rule(text, index, out)`, writes the new NewLine of the row with the given current
/// NewLine and Index into `out`. If anything fails, no row changes and the bracket closes;
/// a command that does not fit beside the undo steps is run again as the oldest give way.
template <class MakeRule>
void ApplyToAllLines(TLineList& list, MakeRule&& makeRule) {
    TUpdateGuard guard(list);
    if (list.LineCount() == 0) return;
    auto rule = makeRule();
    RunGivingWay(
        list, [&] { list.RewriteNewLines(rule); }, [] {});
}

}  // namespace stravo
