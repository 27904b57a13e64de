/*
 * Keeps recorded calls in step with undo and redo by moving them between a list of done entries
 * and a stack of undone groups. Calls returns what was recorded after the newest load still done.
 */
#include "operations/recipe_log.h"

#include <algorithm>
#include <iterator>

namespace stravo {

void TRecipeLog::Record(std::vector<TRecipeCall> calls, bool madeStep) {
    if (madeStep) undone_.clear();
    done_.push_back({std::move(calls), false, madeStep});
}

void TRecipeLog::RecordLoad(bool madeStep) {
    if (!madeStep) return;
    undone_.clear();
    done_.push_back({{}, true, true});
}

void TRecipeLog::Undone() {
    const auto step =
        std::find_if(done_.rbegin(), done_.rend(), [](const TEntry& e) { return e.step; });
    std::vector<TEntry> group;
    if (step != done_.rend()) {
        // base() lies one past the entry found. With steps A and B and then c, which made no step,
        // B and c move together and A stays.
        const auto first = std::prev(step.base());
        group.assign(std::make_move_iterator(first), std::make_move_iterator(done_.end()));
        done_.erase(first, done_.end());
    }
    // An empty group is pushed too, so each Redone still pairs with its Undone.
    undone_.push_back(std::move(group));
}

void TRecipeLog::Redone() {
    if (undone_.empty()) return;
    for (TEntry& entry : undone_.back()) done_.push_back(std::move(entry));
    undone_.pop_back();
}

std::vector<TRecipeCall> TRecipeLog::Calls() const {
    const auto load =
        std::find_if(done_.rbegin(), done_.rend(), [](const TEntry& e) { return e.load; });
    std::vector<TRecipeCall> calls;
    for (auto e = load.base(); e != done_.end(); ++e) {
        calls.insert(calls.end(), e->calls.begin(), e->calls.end());
    }
    return calls;
}

}  // namespace stravo
