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
    while (undo_.size() + redo_.size() > MaxSteps() && !undo_.empty()) undo_.pop_front();
    while (!undo_.empty() && Bytes(live) > budget) undo_.pop_front();
}

void TLineHistory::MakeRoom(std::size_t bytes, std::size_t budget, const TLiveRows& live) {
    while (!undo_.empty() && Bytes(live) + bytes > budget) undo_.pop_front();
}

std::size_t TLineHistory::UndoStoreEnd(std::size_t from) const {
    for (const TRowsState& state : undo_) from = std::max(from, state.storeEnd);
    return from;
}

bool TLineHistory::GiveUpOldest() {
    if (undo_.empty()) return false;
    const std::size_t count = std::min(undo_.size(), std::max<std::size_t>(givenUpByAction_, 1));
    undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(count));
    givenUpByAction_ += count;
    untold_ += count;
    return true;
}

void TLineHistory::Freeze(const TRowsState& state) {
    state.oldRefs->frozen = std::max(state.oldRefs->frozen, state.count);
    if (state.newRefs) state.newRefs->frozen = std::max(state.newRefs->frozen, state.count);
}

void TLineHistory::Thaw(const TLiveRows& live, const TRowsState& start) const {
    live.oldRefs->frozen = 0;
    if (live.newRefs != nullptr) live.newRefs->frozen = 0;
    auto freezeShared = [&](const TRowsState& state) {
        if (state.oldRefs.get() == live.oldRefs ||
            (live.newRefs != nullptr && state.newRefs.get() == live.newRefs)) {
            Freeze(state);
        }
    };
    for (const auto* steps : {&undo_, &redo_}) {
        for (const TRowsState& state : *steps) freezeShared(state);
    }
    if (start.oldRefs) freezeShared(start);
}

}  // namespace stravo
