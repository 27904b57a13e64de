// Steps kept as the action that made them: a large state a rewrite is about to replace, or
// one the budget has no room for, gives up its rows and keeps only how they are made again
// from the state before it. Undo to such a step, or a rewrite over it that fails, makes the
// rows again by running the replays from the nearest step that still has its rows.

#include <stdexcept>
#include <utility>

#include "document/in_place_pass.h"
#include "document/line_list.h"

namespace stravo {
namespace {

/// Sets a flag for its lifetime, on every path out.
class TFlagScope {
  public:
    explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

void TLineList::MakeAgain(std::size_t base, std::size_t last, const TReplay* then) {
    const std::deque<TRowsState>& undo = history_.UndoSteps();
    TRowsState rows = undo[base];
    rows.changesFormat = true;
    PutState(std::move(rows));
    Thaw();  // the rows of `base` are its own, and stay so
    for (std::size_t i = base + 1; i <= last; ++i) {
        format_ = undo[i - 1].format;  // the format the step was made in
        (*undo[i].replay)(*this);
    }
    if (then != nullptr) {
        format_ = undo[last].format;
        (*then)(*this);
    }
}

void TLineList::UndoToReplay() {
    std::deque<TRowsState>& undo = history_.UndoSteps();
    std::deque<TRowsState>& redo = history_.RedoSteps();
    const std::size_t last = undo.size() - 1;
    const std::size_t base = history_.ReplayBase(last);
    // The rows now become the redo step before anything runs, so that no replay writes
    // over them.
    redo.push_back(CurrentState());  // may throw: nothing has changed yet
    redo.back().changesFormat = undo.back().changesFormat;
    history_.StartAction();
    const TFlagScope moving(movingThroughHistory_);
    const TFlagScope replaying(replaying_);
    const TUpdateGuard guard(*this);  // the replays' brackets nest in it: one notice
    const TTextFormat formatBefore = format_;
    try {
        MakeAgain(base, last, nullptr);
    } catch (...) {
        // The rows go back to where they were, and the steps with them.
        TRowsState rows = std::move(redo.back());
        redo.pop_back();
        rows.changesFormat = true;
        PutState(std::move(rows));
        cancelled_ = false;
        ++removalGeneration_;
        if (watcher_) watcher_->RowsReplaced();
        Thaw();
        throw;
    }
    TRowsState& target = undo.back();
    format_ = target.changesFormat ? target.format : formatBefore;
    sources_ = target.sources;
    storeEnd_ = target.storeEnd;
    liveReplay_ = target.replay;
    undo.pop_back();
    ++removalGeneration_;
    if (watcher_) watcher_->RowsReplaced();
    Thaw();
}

void TLineList::MakeStartAgain() noexcept {
    TRowsState start = std::move(start_);
    start_ = {};
    std::deque<TRowsState>& undo = history_.UndoSteps();
    const std::size_t base = history_.ReplayBase(undo.size());
    {
        const TFlagScope moving(movingThroughHistory_);
        const TFlagScope replaying(replaying_);
        ++updateDepth_;  // the replays' brackets nest here and notify nothing
        try {
            MakeAgain(base, undo.size() - 1, start.replay.get());
            format_ = start.format;
            sources_ = start.sources;
            storeEnd_ = start.storeEnd;
            liveReplay_ = start.replay;
        } catch (...) {
            // No memory to make the rows again: the nearest step that has them stands, and
            // the steps after it are lost.
            const std::size_t lost = undo.size() - base;
            TRowsState rows = undo[base];
            rows.changesFormat = true;
            PutState(std::move(rows));
            history_.CountGivenUp(lost + history_.RedoCount());
            undo.erase(undo.begin() + static_cast<std::ptrdiff_t>(base), undo.end());
            history_.DropRedo();
            takenBack_ += lost;
        }
        --updateDepth_;
    }
    cancelled_ = false;
    ++removalGeneration_;
    if (watcher_) watcher_->RowsReplaced();
}

bool TLineList::KeepStartAsReplay() {
    if (!keepsHistory_ || movingThroughHistory_ || updateDepth_ == 0 || !start_.HoldsRows() ||
        !texts_ || !newRefs_) {
        return false;
    }
    SettleStart();  // may copy the references: asked about after
    // The action has not changed the rows yet: they are its start's.
    if (start_.texts != texts_ || start_.newRefs != newRefs_ || start_.oldRefs != oldRefs_ ||
        start_.count != count_) {
        return false;
    }
    const std::size_t bytes = texts_->bytes.Size() + std::size_t{count_} * sizeof(TTextRef);
    if (bytes < replayFloor_ || !history_.CanFollowAsReplay(start_.replay)) return false;
    // The list and the start alone hold them (and the spares, as ever).
    if (!TInPlacePass::OwnsRows(*this, 3)) return false;
    start_.oldRefs = nullptr;
    start_.newRefs = nullptr;
    start_.texts = nullptr;
    start_.replayOnly = true;
    history_.HoldChain(true);
    Thaw();
    return true;
}

void TLineList::TakeStartBack() {
    start_.oldRefs = oldRefs_;
    start_.newRefs = newRefs_;
    start_.texts = texts_;
    start_.changedCount = changedCount_;
    start_.replayOnly = false;
    TLineHistory::Freeze(start_);
}

}  // namespace stravo
