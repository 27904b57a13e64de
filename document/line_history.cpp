#include "document/line_history.h"

#include <sys/resource.h>

#include <algorithm>

#include "document/available_memory.h"

namespace stravo {
namespace {

/// Steps the history keeps at most: each holds reserved address space for its arrays and its
/// block, and where the address space is limited that is the scarcer resource.
std::size_t MaxSteps() {
    static const std::size_t steps = [] {
        rlimit limit{};
        const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
        return limited ? std::size_t{2} : std::size_t{64};
    }();
    return steps;
}

}  // namespace

std::size_t TLineHistory::Budget(std::size_t loaded) const {
    if (budget_ != 0) return budget_;
    // Read once: the memory the machine or the process's cgroup allows hardly changes.
    static const std::size_t limit = MemoryLimit();
    return std::min(std::max(std::size_t{256} << 20, 2 * loaded), limit / 4);
}

std::size_t TLineHistory::Bytes(const TLiveRows& live) const {
    // What only kept states hold: the list's own arrays and block are not the history's.
    std::unordered_map<const void*, std::size_t> held;
    auto note = [&](const void* what, std::size_t bytes) {
        if (what == live.oldRefs || what == live.newRefs || what == live.texts) return;
        std::size_t& most = held[what];
        most = std::max(most, bytes);
    };
    std::size_t bytes = 0;
    for (const auto* steps : {&undo_, &redo_}) {
        for (const TRowsState& state : *steps) {
            if (state.replayOnly) continue;  // a replay holds next to nothing
            if (state.isPatch) {
                bytes += state.patch.capacity() * sizeof(TRowPatch);
                continue;
            }
            const std::size_t refBytes = std::size_t{state.count} * sizeof(TTextRef);
            note(state.oldRefs.get(), refBytes);
            if (state.newRefs) note(state.newRefs.get(), refBytes);
            if (state.texts) note(state.texts.get(), state.texts->bytes.Size());
        }
    }
    for (const auto& [what, size] : held) bytes += size;
    return bytes;
}

void TLineHistory::Keep(TRowsState&& before) {
    redo_.clear();
    undo_.push_back(std::move(before));
}

void TLineHistory::Fit(std::size_t budget, const TLiveRows& live) {
    while (undo_.size() + redo_.size() > MaxSteps() && !undo_.empty()) DropOldest();
    MakeRoom(0, budget, live);
}

void TLineHistory::MakeRoom(std::size_t bytes, std::size_t budget, const TLiveRows& live) {
    while (!undo_.empty() && Bytes(live) + bytes > budget) {
        if (KeepOldestAsReplay()) continue;
        if (holdChain_) return;
        DropOldest();
    }
}

bool TLineHistory::CanBeMade(std::size_t index) const {
    while (index > 0 && undo_[index].replayOnly) --index;
    return undo_[index].HoldsRows();
}

std::size_t TLineHistory::ReplayBase(std::size_t index) const {
    do {
        --index;
    } while (undo_[index].replayOnly);
    return index;
}

bool TLineHistory::CanFollowAsReplay(const std::shared_ptr<const TReplay>& replay) const {
    if (!replay || undo_.empty() || !CanBeMade(undo_.size() - 1)) return false;
    // A redo patch holds references into the rows the replay would make again elsewhere.
    return redo_.empty() || !redo_.back().isPatch;
}

bool TLineHistory::KeepOldestAsReplay() {
    for (std::size_t i = 1; i < undo_.size(); ++i) {
        TRowsState& state = undo_[i];
        // The step before must be made without this one's rows: it is no patch over them.
        if (!state.HoldsRows() || !state.replay || !CanBeMade(i - 1)) continue;
        state.oldRefs = nullptr;
        state.newRefs = nullptr;
        state.texts = nullptr;
        state.replayOnly = true;
        return true;
    }
    return false;
}

std::size_t TLineHistory::DropOldest() {
    std::size_t dropped = 0;
    do {
        undo_.pop_front();
        ++dropped;
    } while (!undo_.empty() && undo_.front().replayOnly);
    return dropped;
}

std::size_t TLineHistory::UndoStoreEnd(std::size_t from) const {
    for (const TRowsState& state : undo_) from = std::max(from, state.storeEnd);
    return from;
}

bool TLineHistory::GiveUpOldest() {
    if (KeepOldestAsReplay()) return true;
    if (undo_.empty() || holdChain_) return false;
    const std::size_t count = std::min(undo_.size(), std::max<std::size_t>(givenUpByAction_, 1));
    std::size_t dropped = 0;
    while (dropped < count && !undo_.empty()) dropped += DropOldest();
    givenUpByAction_ += dropped;
    untold_ += dropped;
    return true;
}

void TLineHistory::Freeze(const TRowsState& state) {
    if (!state.oldRefs) return;
    state.oldRefs->frozen = std::max(state.oldRefs->frozen, state.count);
    if (state.newRefs) state.newRefs->frozen = std::max(state.newRefs->frozen, state.count);
}

void TLineHistory::Thaw(const TLiveRows& live, const TRowsState& start) const {
    live.oldRefs->frozen = 0;
    if (live.newRefs != nullptr) live.newRefs->frozen = 0;
    auto freezeShared = [&](const TRowsState& state) {
        if (!state.oldRefs) return;
        if (state.oldRefs.get() == live.oldRefs ||
            (live.newRefs != nullptr && state.newRefs.get() == live.newRefs)) {
            Freeze(state);
        }
    };
    for (const auto* steps : {&undo_, &redo_}) {
        for (const TRowsState& state : *steps) freezeShared(state);
    }
    freezeShared(start);
}

}  // namespace stravo
