#pragma once

#include <vector>

#include "operations/recipe.h"

namespace stravo {

/// The commands that made the rows shown, kept in line with the list's undo and redo, for
/// saving as a recipe. Every action that changes rows is told here: a command (or a recipe,
/// whose calls count as one action), a load, an undo, a redo.
class TRecipeLog {
  public:
    /// Calls that ran as one action; `madeStep` whether the action was a step of the history
    /// (a command that changed nothing is kept, but undoes with the step before it).
    void Record(std::vector<TRecipeCall> calls, bool madeStep);
    /// A load that added rows: the calls before it did not make the rows it brings.
    void RecordLoad(bool madeStep);
    /// The list's Undo took back a step.
    void Undone();
    /// The list's Redo applied a step again.
    void Redone();
    /// The list has no steps to redo any more (a new step or a load dropped them).
    void ForgetUndone() { undone_.clear(); }
    /// The calls since the last load that are not undone, in the order they ran.
    std::vector<TRecipeCall> Calls() const;

  private:
    struct TEntry {
        std::vector<TRecipeCall> calls;
        bool load = false;
        bool step = false;
    };
    std::vector<TEntry> done_;
    /// For each undone step, last undone last: its entry and those after it that made none.
    /// Empty for a step that no entry records (one that was made before the log began).
    std::vector<std::vector<TEntry>> undone_;
};

}  // namespace stravo
