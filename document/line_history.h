#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/cache_line.h"
#include "document/file_encoding.h"
#include "document/text_ref.h"
#include "document/virtual_buffer.h"

namespace stravo {

class TLineList;

/// How a state is made again from the state before it: the action that made it, run once
/// more over those rows. Only actions whose result depends on the rows alone have one.
using TReplay = std::function<void(TLineList&)>;

// The rows of a line list as its history keeps them: a state holds the reference arrays and
// the text block it reads, shared with the list and with other states, so that a step copies
// no row.

/// One array of row references, shared by the list and the states its history keeps.
struct TRefArray {
    TRefArray();
    void Reuse();
    std::size_t Committed() const { return refs.Committed(); }
    TTextRef* Refs() { return reinterpret_cast<TTextRef*>(refs.Data()); }
    const TTextRef* Refs() const { return reinterpret_cast<const TTextRef*>(refs.Data()); }
    TVirtualBuffer refs;
    // Kept states read the first `frozen` references: writing one of those copies the
    // array first. Worked out again whenever the list's arrays or the kept states change.
    std::uint32_t frozen = 0;
};

/// Edited texts, only ever appended to while a row or a kept state refers into them. The two
/// blocks of a rewrite on two threads grow at once, each on its own thread.
struct alignas(kThreadApart) TTextBlock {
    TTextBlock();
    void Reuse();
    std::size_t Committed() const { return bytes.Committed(); }
    TVirtualBuffer bytes;
    std::unordered_map<std::uint64_t, std::uint64_t> longLengths;  // offset -> length
};

/// A row's NewLine reference, as a step of single-row edits keeps it.
struct TRowPatch {
    std::uint32_t index = 0;
    TTextRef ref;
};

/// The rows at one point of the history.
struct TRowsState {
    TTextFormat format;
    // The step from (or to) this state chose or converted the encoding: moving through
    // it restores the format too. Other steps leave switches made since alone.
    bool changesFormat = false;
    std::shared_ptr<const std::vector<std::string>> sources;
    std::uint32_t count = 0;
    std::uint32_t changedCount = 0;
    std::shared_ptr<TRefArray> oldRefs;
    std::shared_ptr<TRefArray> newRefs;  // none: every NewLine is its OldLine
    std::shared_ptr<TTextBlock> texts;   // the block the NewLine references point into
    // A state a step of single-row edits leads to keeps no arrays: it is the state next
    // to it in the history, whose arrays and block the list then has, with these rows'
    // references written over, last first.
    bool isPatch = false;
    std::vector<TRowPatch> patch;
    // The rows read the old store only below here (none for a patch).
    std::size_t storeEnd = 0;
    // The action that made these rows from the state before them, when it can be run again.
    std::shared_ptr<const TReplay> replay;
    // The state keeps no arrays and no block: it is made again by running the replays from
    // the nearest state before it that has its rows.
    bool replayOnly = false;

    /// Whether the state holds its rows itself (neither a patch nor a replay).
    bool HoldsRows() const { return !isPatch && !replayOnly; }
};

/// The arrays and block the list's rows use now: the list's, not the history's.
struct TLiveRows {
    TRefArray* oldRefs;
    TRefArray* newRefs;  // none while every NewLine is its OldLine
    const TTextBlock* texts;
};

/// The undo history of a line list: the rows before each step that Undo can take back,
/// oldest first, and after each undone step, within a budget of bytes and of steps; and how
/// far the kept states read the list's own arrays, which must not be written there.
class TLineHistory {
  public:
    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }
    std::deque<TRowsState>& UndoSteps() { return undo_; }
    std::deque<TRowsState>& RedoSteps() { return redo_; }

    /// Caps the bytes kept (for tests); 0 restores the default.
    void SetBudget(std::size_t bytes) { budget_ = bytes; }
    /// The cap: as set, else the larger of 256 MiB and twice the `loaded` bytes, at most a
    /// quarter of the memory the machine and the process's cgroup allow.
    std::size_t Budget(std::size_t loaded) const;
    /// Bytes of references and edited texts that only the kept states hold.
    std::size_t Bytes(const TLiveRows& live) const;

    /// Keeps `before`, the rows before a new step; the undone steps are gone.
    void Keep(TRowsState&& before);
    /// Drops the oldest steps beyond the most kept, then, until the rest fit `budget`, keeps
    /// states as their replays where it can and drops the oldest steps where it cannot.
    void Fit(std::size_t budget, const TLiveRows& live);
    /// As Fit, until `bytes` more fit `budget`.
    void MakeRoom(std::size_t bytes, std::size_t budget, const TLiveRows& live);
    /// Whether undo step `index` can be made again: it holds its rows, or it is a replay and
    /// the replays before it lead back to a state that holds its rows.
    bool CanBeMade(std::size_t index) const;
    /// The undo step nearest before `index` that holds its rows, from which the replays of
    /// the steps after it up to `index` make that step again.
    std::size_t ReplayBase(std::size_t index) const;
    /// Whether a state made by `replay` after the newest undo step could be kept as its
    /// replay: a patch there would need its rows.
    bool CanFollowAsReplay(const std::shared_ptr<const TReplay>& replay) const;
    /// While held, the undo steps an action's start is made again from stay: room is made only
    /// by keeping states as their replays.
    void HoldChain(bool hold) { holdChain_ = hold; }
    /// Undo and redo steps given up since the last count, for a rebuild that failed.
    void CountGivenUp(std::size_t steps) { untold_ += steps; }
    void Clear() {
        undo_.clear();
        redo_.clear();
    }
    void DropRedo() { redo_.clear(); }
    /// The end of the old store that the rows before the undo steps read, at least `from`.
    std::size_t UndoStoreEnd(std::size_t from) const;

    /// Starts an action's count of the steps it gave up.
    void StartAction() { givenUpByAction_ = 0; }
    /// Keeps the oldest state that can be as its replay, or else gives up the oldest undo
    /// steps, more on each call of an action (one, then two, four and so on); false when
    /// there was neither.
    bool GiveUpOldest();
    /// Steps given up since the last call, which starts the count again.
    std::size_t TakeStepsGivenUp() { return std::exchange(untold_, 0); }

    /// Marks the arrays of `state` as read by it up to its row count.
    static void Freeze(const TRowsState& state);
    /// Works out again how far the kept states, and `start` (the rows as the action began,
    /// when it has arrays), read the live arrays.
    void Thaw(const TLiveRows& live, const TRowsState& start) const;

  private:
    /// Keeps the oldest undo step that can be as its replay so; false when none can.
    bool KeepOldestAsReplay();
    /// Drops the oldest undo step, and the replays that would have been made from it; returns
    /// how many steps went.
    std::size_t DropOldest();

    std::deque<TRowsState> undo_;
    std::deque<TRowsState> redo_;
    std::size_t budget_ = 0;
    std::size_t givenUpByAction_ = 0;  // by the action, to make room for it
    std::size_t untold_ = 0;           // given up since TakeStepsGivenUp
    bool holdChain_ = false;
};

}  // namespace stravo
