/*
 * Checks that a recipe log keeps step with a list through commands, loads, undo and redo. A small
 * wrapper owns one list and one log and tells the log what happened to the list, above all whether
 * an action made a step. The test drives it through one long script; after each entry it compares
 * the logged command names, then runs the logged calls on fresh rows to see that they give the
 * list's rows.
 */
#include "operations/recipe_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

/// A list whose actions are told to a log as the window tells them; with `replays`, every
/// step a later command rewrites over is kept as its command alone.
class LoggedList {
  public:
    explicit LoggedList(bool replays) {
        if (replays) list_.SetReplayFloor(1);
    }
    // The step count before and after the run shows whether the command made a step, which the log
    // must know to tie a command without one to the step before it. On an unknown name the
    // assertion leaves the method, so nothing is run or logged.
    void Run(const std::string& name, std::vector<std::string> arguments = {}) {
        const TCommand* command = FindCommand(name);
        ASSERT_NE(command, nullptr);
        const std::uint64_t steps = list_.StepCount();
        RunTableCommand(list_, *command, arguments);
        log_.Record({{command, std::move(arguments)}}, list_.StepCount() != steps);
    }
    void Load(const std::vector<std::string>& lines) {
        const std::uint64_t steps = list_.StepCount();
        {
            const TUpdateGuard load(list_);
            testing_rows::FillSame(list_, lines);
            // The load's index serves as its file name: "0" for the first, "1" for the second.
            // Once the second load is undone the list names "0" again, which leads back to the
            // right rows in `loaded_`.
            list_.AddSourceFile(std::to_string(loaded_.size()));
        }
        loaded_.push_back(lines);
        log_.RecordLoad(list_.StepCount() != steps);
    }
    void Undo() {
        // The log hears of an undo only if the list had a step to take back; otherwise the two
        // would drift apart.
        if (list_.Undo()) log_.Undone();
    }
    void Redo() {
        if (list_.Redo()) log_.Redone();
    }
    /// The calls the log holds, run over the rows of the one load, make the rows.
    void ExpectCallsMakeTheRows() {
        // With the load undone there is no source file, hence no rows to start from.
        if (list_.SourceFiles().size() != 1) return;  // the calls start at the last load
        TLineList fresh;
        {
            const TUpdateGuard load(fresh);
            testing_rows::FillSame(fresh, loaded_[std::stoul(list_.SourceFiles()[0])]);
        }
        for (const TRecipeCall& call : log_.Calls()) call.command->run(fresh, call.arguments);
        EXPECT_EQ(testing_rows::NewLines(fresh), testing_rows::NewLines(list_));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const TRecipeCall& call : log_.Calls()) names.emplace_back(call.command->name);
        return names;
    }

  private:
    TLineList list_;
    TRecipeLog log_;
    std::vector<std::vector<std::string>> loaded_;  // each load's rows, named by its index
};

using TNames = std::vector<std::string>;

TEST(RecipeLog, FollowsUndoRedoAndLoads) {
    struct TStep {
        const char* action;
        std::function<void(LoggedList&)> act;
        TNames calls;
    };
    const auto undo = [](LoggedList& l) { l.Undo(); };
    const auto redo = [](LoggedList& l) { l.Redo(); };
    const auto noMatch = [](LoggedList& l) {
        l.Run("remove-lines", {"text", "zzz", "match-case"});
    };
    // Entries build on one another, so their order matters. The remove-lines that matches nothing
    // makes no step and hangs on the sort before it: one undo goes from three names to upper
    // alone. Near the end the same command follows an undo, and reverse can still be redone, since
    // without a new step nothing undone is dropped.
    const std::vector<TStep> steps = {
        {"load",
         [](LoggedList& l) {
             l.Load({"b", "a"});
         },
         {}},
        {"upper", [](LoggedList& l) { l.Run("upper"); }, {"upper"}},
        {"sort",
         [](LoggedList& l) {
             l.Run("sort", {"text", "ascending"});
         },
         {"upper", "sort"}},
        {"a command that changes nothing", noMatch, {"upper", "sort", "remove-lines"}},
        {"undo takes it with the step before it", undo, {"upper"}},
        {"redo brings both back", redo, {"upper", "sort", "remove-lines"}},
        {"undo", undo, {"upper"}},
        {"undo the first", undo, {}},
        {"undo the load", undo, {}},
        {"redo the load", redo, {}},
        {"redo the first", redo, {"upper"}},
        {"a new command drops what was undone",
         [](LoggedList& l) { l.Run("lower"); },
         {"upper", "lower"}},
        {"nothing to redo", redo, {"upper", "lower"}},
        {"upper again", [](LoggedList& l) { l.Run("upper"); }, {"upper", "lower", "upper"}},
        {"a prefix over it",
         [](LoggedList& l) {
             l.Run("add", {"-", "prefix", "1"});
         },
         {"upper", "lower", "upper", "add"}},
        {"lower over both",
         [](LoggedList& l) { l.Run("lower"); },
         {"upper", "lower", "upper", "add", "lower"}},
        {"undo to rows made again", undo, {"upper", "lower", "upper", "add"}},
        {"undo once more", undo, {"upper", "lower", "upper"}},
        {"redo", redo, {"upper", "lower", "upper", "add"}},
        {"redo", redo, {"upper", "lower", "upper", "add", "lower"}},
        {"undo all three",
         [](LoggedList& l) {
             l.Undo();
             l.Undo();
             l.Undo();
         },
         {"upper", "lower"}},
        {"a second load starts again", [](LoggedList& l) { l.Load({"c"}); }, {}},
        {"reverse", [](LoggedList& l) { l.Run("reverse"); }, {"reverse"}},
        {"undo", undo, {}},
        {"undo the second load", undo, {"upper", "lower"}},
        {"redo it", redo, {}},
        {"redo", redo, {"reverse"}},
        {"undo once more", undo, {}},
        {"no step keeps what redo applies", noMatch, {"remove-lines"}},
        {"redo after it", redo, {"remove-lines", "reverse"}},
    };
    // The expected names are the same whichever way the list keeps its steps, so the whole script
    // runs twice, on a new list each time.
    for (const bool replays : {false, true}) {
        SCOPED_TRACE(replays ? "steps kept as their commands" : "steps kept whole");
        LoggedList list(replays);
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.action);
            step.act(list);
            EXPECT_EQ(list.Names(), step.calls);
            list.ExpectCallsMakeTheRows();
        }
    }
}

}  // namespace
}  // namespace stravo
