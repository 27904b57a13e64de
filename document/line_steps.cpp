// How the actions of TLineList become steps of its history: the rows as the outermost update
// bracket began, what the action changed, and the moves back and forth through the steps.

#include <algorithm>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "document/line_list.h"

namespace stravo {

TRowsState TLineList::CurrentState() const {
    TRowsState state;
    state.format = format_;
    state.sources = sources_;
    state.count = count_;
    state.changedCount = changedCount_;
    state.oldRefs = oldRefs_;
    state.newRefs = newRefs_;
    state.texts = texts_;
    state.storeEnd = storeEnd_;
    state.replay = liveReplay_;
    return state;
}

void TLineList::PutState(TRowsState&& state) {
    if (state.changesFormat) format_ = state.format;
    sources_ = std::move(state.sources);
    count_ = state.count;
    changedCount_ = state.changedCount;
    oldRefs_ = std::move(state.oldRefs);
    newRefs_ = std::move(state.newRefs);
    texts_ = std::move(state.texts);
    storeEnd_ = state.storeEnd;
    liveReplay_ = std::move(state.replay);
    // Appending goes on after the rows in use, whatever a later state had there.
    oldRefs_->refs.SetSize(std::size_t{count_} * sizeof(TTextRef));
    if (newRefs_) newRefs_->refs.SetSize(std::size_t{count_} * sizeof(TTextRef));
}

bool TLineList::DiffersFrom(const TRowsState& state) const {
    if (count_ != state.count || !state.HoldsRows()) return true;
    const TTextRef* olds = std::as_const(*state.oldRefs).Refs();
    const TTextRef* news = state.newRefs ? std::as_const(*state.newRefs).Refs() : nullptr;
    for (std::uint32_t i = 0; i < count_; ++i) {
        const std::string_view old = OldText(olds[i]);
        if (olds[i] != OldRefs()[i] && old != OldLineAt(i)) return true;
        const TTextRef ref = news != nullptr ? news[i] : TTextRef::SameAsOld();
        if ((ref.IsSameAsOld() ? old : TextIn(*state.texts, ref)) != NewLineAt(i)) return true;
    }
    return false;
}

void TLineList::BeginAction() noexcept {
    if (movingThroughHistory_) return;
    start_ = CurrentState();
    TLineHistory::Freeze(start_);
    actionReplay_ = std::exchange(nextReplay_, nullptr);
    storeAtStart_ = oldStore_.Size();
    history_.StartAction();
    patching_ = true;
    patches_.clear();
    rowsTouched_ = false;
    formatDecided_ = false;
    formatStepped_ = false;
    sourcesStepped_ = false;
    cancelled_ = false;
}

void TLineList::CheckInWithMeter(std::uint64_t done, std::uint64_t total) {
    // Rows made again from their replays are never left half made.
    if (cancelled_ || !meter_->Report(done, total) || replaying_) return;
    cancelled_ = updateDepth_ > 0;  // outside a bracket nothing has changed to put back
    throw TWorkCancelled();
}

void TLineList::PutBackStart() noexcept {
    if (start_.replayOnly) {
        MakeStartAgain();
        return;
    }
    if (patching_) {
        // The rows edited in place are in the very array the start shares.
        for (auto p = patches_.rbegin(); p != patches_.rend(); ++p) NewRefs()[p->index] = p->ref;
    }
    start_.changesFormat = true;
    PutState(std::move(start_));
    ++removalGeneration_;
    if (watcher_) watcher_->RowsReplaced();
}

void TLineList::FinishAction() noexcept {
    if (movingThroughHistory_) return;
    history_.HoldChain(false);
    if (cancelled_) {
        // A stopped action is no step: the rows are put back as it found them.
        cancelled_ = false;
        PutBackStart();
        start_ = {};
        actionReplay_ = nullptr;
        patching_ = false;
        patches_ = {};
        Thaw();
        TrimSpares();
        return;
    }
    TRowsState before = std::move(start_);
    start_ = {};
    // Rows added to the store read what was added; rows that stood read what they read.
    if (oldStore_.Size() != storeAtStart_) storeEnd_ = oldStore_.Size();
    const bool patched = patching_;
    patching_ = false;
    try {
        // Touched rows may have been changed back within the action: then it is no step, and
        // the list keeps the arrays it had, which the steps next to it may share.
        if (patched && count_ == before.count && !formatStepped_ && !sourcesStepped_) {
            if (PatchesChangeRows()) {
                TRowsState step;
                step.isPatch = true;
                step.count = before.count;
                step.changedCount = before.changedCount;
                step.patch = std::move(patches_);
                step.replay = before.replay;
                ++stepCount_;
                liveReplay_ = std::move(actionReplay_);
                history_.Keep(std::move(step));
                FitHistory();
            } else {
                KeepArraysOf(before);
            }
        } else if (count_ != before.count || formatStepped_ || sourcesStepped_ ||
                   (rowsTouched_ && DiffersFrom(before))) {
            before.changesFormat = formatStepped_ && format_ != before.format;
            ++stepCount_;
            liveReplay_ = std::move(actionReplay_);
            history_.Keep(std::move(before));
            FitHistory();
        } else {
            KeepArraysOf(before);
        }
    } catch (...) {
        // No room to keep the step: the history starts again from here.
        history_.Clear();
    }
    patches_ = {};
    before = {};
    actionReplay_ = nullptr;
    Thaw();
    TrimSpares();
}

void TLineList::SettleStart() {
    if (!patching_) return;
    if (!patches_.empty() && start_.newRefs && start_.newRefs == newRefs_) {
        // start_ shares the array the edits went to: it gets its rows back, and the list
        // goes on with a copy that keeps the edits.
        const std::size_t bytes = std::size_t{count_} * sizeof(TTextRef);
        MakeRoomForStep(bytes);
        std::shared_ptr<TRefArray> copy = TakeRefArray(count_);  // may throw
        CopyBytes(copy->refs.Data(), newRefs_->refs.Data(), bytes);
        TTextRef* shared = NewRefs();
        for (auto p = patches_.rbegin(); p != patches_.rend(); ++p) shared[p->index] = p->ref;
        newRefs_ = std::move(copy);
    }
    patching_ = false;
    patches_.clear();
}

bool TLineList::PatchesChangeRows() const {
    // A row's first patch holds its reference as the action began; that reference still
    // points into the list's block, to which the action only appended.
    std::unordered_set<std::uint32_t> seen;
    for (const TRowPatch& p : patches_) {
        if (!seen.insert(p.index).second) continue;
        const std::string_view was = p.ref.IsSameAsOld() ? OldLineAt(p.index) : NewText(p.ref);
        if (was != NewLineAt(p.index)) return true;
    }
    return false;
}

void TLineList::ApplyPatch(const TRowsState& step, TRowsState& reverse) {
    reverse.isPatch = true;
    reverse.count = count_;
    reverse.changedCount = changedCount_;
    reverse.replay = liveReplay_;
    liveReplay_ = step.replay;
    TTextRef* refs = NewRefs();
    for (auto p = step.patch.rbegin(); p != step.patch.rend(); ++p) {
        reverse.patch.push_back({p->index, refs[p->index]});
        refs[p->index] = p->ref;
    }
    changedCount_ = step.changedCount;
}

void TLineList::KeepArraysOf(TRowsState& state) {
    oldRefs_ = std::move(state.oldRefs);
    newRefs_ = std::move(state.newRefs);
    texts_ = std::move(state.texts);
    changedCount_ = state.changedCount;
    oldRefs_->refs.SetSize(std::size_t{count_} * sizeof(TTextRef));
    if (newRefs_) newRefs_->refs.SetSize(std::size_t{count_} * sizeof(TTextRef));
}

TLineList& TLineList::MakeRoomForRewrite() {
    SettleStart();
    // The references and texts a rewrite replaces go to the history.
    MakeRoomForStep((newRefs_ ? std::size_t{count_} * sizeof(TTextRef) : 0) +
                    (texts_ ? texts_->bytes.Size() : 0));
    return *this;
}

void TLineList::SetKeepsHistory(bool keeps) {
    keepsHistory_ = keeps;
    if (keeps || updateDepth_ != 0) return;
    history_.Clear();
    Thaw();
    TrimSpares();
}

bool TLineList::GiveUpOldestSteps() {
    // Rows made again from replays stand on the steps they are made from.
    if (replaying_ || !history_.GiveUpOldest()) return false;
    Thaw();
    TrimSpares();
    return true;
}

void TLineList::ReclaimUndoneText() {
    // Text an earlier file of this very action read is the rows', whatever redo holds.
    if (history_.RedoCount() == 0 || (updateDepth_ > 0 && oldStore_.Size() != storeAtStart_)) {
        return;
    }
    // Never below the action's start: the store only grows.
    const std::size_t live = history_.UndoStoreEnd(storeEnd_);
    if (live >= oldStore_.Size()) return;
    history_.DropRedo();
    oldStore_.SetSize(live);
    storeAtStart_ = std::min(storeAtStart_, live);  // what the action adds counts from here
    std::erase_if(longOld_, [live](const auto& entry) { return entry.first >= live; });
    Thaw();
    TrimSpares();
}

bool TLineList::MoveThroughHistory(std::deque<TRowsState>& from, std::deque<TRowsState>& to) {
    if (updateDepth_ != 0) throw std::logic_error("undo or redo inside an update bracket");
    if (from.empty()) return false;
    if (from.back().replayOnly) {
        // Only undo steps are kept as their replays: a state undone to holds its rows.
        if (&from != &history_.UndoSteps()) throw std::logic_error("a redo step without rows");
        UndoToReplay();
        return true;
    }
    const bool patch = from.back().isPatch;
    // The edits of a row step were made in this very array: the history is walked one step
    // at a time, so the list has the arrays it had just after them (or just before them).
    if (patch && !newRefs_) throw std::logic_error("a step of row edits without their rows");
    // Room first, so that a failure changes nothing.
    to.emplace_back();
    try {
        if (patch) to.back().patch.reserve(from.back().patch.size());
    } catch (...) {
        to.pop_back();
        throw;
    }
    history_.StartAction();
    movingThroughHistory_ = true;  // the bracket below notifies but makes no step
    {
        TUpdateGuard guard(*this);
        if (patch) {
            // The same rows in the same places: the view keeps its place.
            ApplyPatch(from.back(), to.back());
        } else {
            to.back() = CurrentState();
            to.back().changesFormat = from.back().changesFormat;
            PutState(std::move(from.back()));
            ++removalGeneration_;
        }
        from.pop_back();
        if (watcher_) watcher_->RowsReplaced();
        Thaw();
    }
    movingThroughHistory_ = false;
    return true;
}

bool TLineList::Undo() { return MoveThroughHistory(history_.UndoSteps(), history_.RedoSteps()); }

bool TLineList::Redo() { return MoveThroughHistory(history_.RedoSteps(), history_.UndoSteps()); }

}  // namespace stravo
