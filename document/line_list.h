#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/file_encoding.h"
#include "document/line_history.h"
#include "document/text_encoding.h"
#include "document/text_ref.h"
#include "document/text_sink.h"
#include "document/virtual_buffer.h"
#include "document/work_meter.h"

namespace stravo {

/// Hears where rows go as they are removed, or that the rows were put back whole, for
/// handles that follow rows (tests walk a list with them).
class TRowWatcher {
  public:
    virtual ~TRowWatcher() = default;
    /// The rows watched now.
    virtual std::vector<std::uint32_t> WatchedRows() const = 0;
    /// After a removal: for each watched row its index before and now, or
    /// TLineList::kMaxLines for a removed one, in the order of the indices before.
    virtual void RowsMoved(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& moves) = 0;
    /// Undo, redo or a stopped action put back whole rows: no watched row stands any more.
    virtual void RowsReplaced() = 0;
};

/// The ordered rows of the document, each with the text it was loaded with (OldLine) and its
/// edited text (NewLine).
///
/// Storage is built for files of millions of lines: a loaded row is 8 bytes, an edited one 16;
/// OldLine texts are the loaded file's bytes, read once into one store; a NewLine equal to its
/// OldLine takes no space; edited texts live in large blocks, each whole-list rewrite writing
/// a free one, so the memory of one command is reused by a later one.
///
/// Every outermost update bracket that changes rows (a text, their number or their order) is
/// one step of a history that Undo and Redo move through. A step keeps the rows as they were
/// without copying them: the reference arrays and text blocks are shared between the list and
/// the history, and an array is copied only before rows that a kept state still reads would
/// be written in place. A bracket that only sets the NewLine of single rows is a step of its
/// own kind, which keeps just those rows' former references: it costs the same on ten rows
/// as on ten million.
class TLineList {
  public:
    static constexpr std::uint32_t kMaxLines = 0xFFFFFFFFu;

    TLineList();
    ~TLineList();
    TLineList(const TLineList&) = delete;
    TLineList& operator=(const TLineList&) = delete;

    /// A new last row with the given texts, its text copied to the old text store; returns
    /// its index, the former row count.
    std::uint32_t AppendLine(std::string_view oldText, std::string_view newText);
    std::uint32_t LineCount() const { return count_; }
    /// The one watcher of where rows go, or none; the list owns it.
    void SetRowWatcher(std::unique_ptr<TRowWatcher> watcher) { watcher_ = std::move(watcher); }
    TRowWatcher* RowWatcher() const { return watcher_.get(); }

    /// Opens an update bracket; brackets nest.
    void OpenUpdate() {
        if (updateDepth_++ == 0) BeginAction();
    }
    /// Closes the innermost bracket; closing the outermost one notifies the listener.
    void CloseUpdate() noexcept;
    int UpdateDepth() const { return updateDepth_; }
    /// Called once each time the outermost update bracket closes. Must not throw.
    void SetUpdateListener(std::function<void()> listener) { listener_ = std::move(listener); }
    /// Whether an update listener is set.
    bool HasUpdateListener() const noexcept { return static_cast<bool>(listener_); }
    /// How the rows' bytes stand for characters; Windows-1252 until a load chooses.
    TTextEncoding Encoding() const { return RowEncoding(format_.encoding); }
    /// How a save writes the rows: their form and line end.
    const TTextFormat& Format() const { return format_; }
    /// Changes how the bytes are read and written, not a byte of them; no step. Notifies
    /// the listener once.
    void SetFileEncoding(TFileEncoding encoding);
    /// SetFileEncoding of the plain form of `encoding`, keeping the form while the rows'
    /// encoding stays.
    void SetEncoding(TTextEncoding encoding);
    /// The line end of the next save; no step. Notifies the listener once.
    void SetLineEnd(TLineEnd lineEnd);
    /// Whether a load into the empty list chooses the encoding (on unless a caller fixes it).
    void SetDetectsEncoding(bool detects) { detectsEncoding_ = detects; }
    /// Called by a loader before it adds a file's rows: true when the file decides the
    /// list's format, that is when it is the first file of an action that began on an empty
    /// list (a drop of several files is one action).
    bool DecidesFormat() const { return updateDepth_ > 0 && start_.count == 0 && !formatDecided_; }
    /// Called by a loader for the file that DecidesFormat: its form (the encoding is kept
    /// where a caller fixed it) and its line ends (CR LF where it has none).
    void TakeFileFormat(TFileEncoding encoding, const TLineEndsFound& lineEnds);
    /// Converts every row, OldLine and NewLine alike, to `to`, as one step, so that no row
    /// turns changed by it. Throws TRowDoesNotFit, changing nothing, for the first row that
    /// Windows-1252 cannot hold; std::bad_alloc when there is no memory for the result.
    void ConvertTo(TTextEncoding to);
    /// The files whose rows the list holds, in the order they were loaded; undo and redo
    /// bring back the files of their rows.
    const std::vector<std::string>& SourceFiles() const { return *sources_; }
    /// Called by a loader, inside an update bracket, once a file's rows are added: a step
    /// even when the file had none.
    void AddSourceFile(std::string path);
    /// Grows by one whenever rows are removed, so that a view can tell a removal from edits.
    std::uint64_t RemovalGeneration() const { return removalGeneration_; }
    /// Grows by one with every step an action makes (not with undo or redo), so that a caller
    /// can tell whether its action was one.
    std::uint64_t StepCount() const { return stepCount_; }

    /// The meter that watches the list's long passes, or none (see TMeterScope).
    TWorkMeter* WorkMeter() const { return meter_; }
    void SetWorkMeter(TWorkMeter* meter) { meter_ = meter; }
    /// Called by a long pass over the rows every kRowsPerCheckIn rows: tells the meter how
    /// far it has come and throws TWorkCancelled once it asks to stop. The action then ends
    /// as no step, the rows, their format and files all as it found them; later check-ins of
    /// the same action do not throw again, so that clean-up can finish.
    void CheckIn(std::uint64_t done, std::uint64_t total) {
        if (meter_ != nullptr) [[unlikely]] {
            CheckInWithMeter(done, total);
        }
    }

    /// Makes the action under way no step, as a stop does: once the outermost bracket closes,
    /// the rows, their format and files are as the action found them. For an action of
    /// several changes of which a later one failed.
    void AbandonAction() noexcept {
        if (updateDepth_ > 0) cancelled_ = true;
    }

    /// Every OldLine lies in one buffer, the old text store, and every edited NewLine in one
    /// other, so the bytes between two texts of the same buffer can be read as well.
    std::string_view OldLineAt(std::uint32_t index) const { return OldText(OldRefs()[index]); }
    std::string_view NewLineAt(std::uint32_t index) const {
        const TTextRef ref = NewRefAt(index);
        return ref.IsSameAsOld() ? OldText(OldRefs()[index]) : NewText(ref);
    }
    /// A NewLine equal to its OldLine is always stored as "same as old", so this is O(1).
    bool IsChangedAt(std::uint32_t index) const { return !NewRefAt(index).IsSameAsOld(); }
    /// The rows whose NewLine differs from their OldLine, kept as rows change: O(1).
    std::uint32_t ChangedCount() const { return changedCount_; }
    /// The row's NewLine; a text equal to its OldLine makes the row unchanged again.
    void SetNewLineAt(std::uint32_t index, std::string_view text);

    /// "&Reset": every NewLine back to its OldLine, in one update bracket.
    void Reset();

    /// Steps that Undo can take back.
    std::size_t UndoCount() const { return history_.UndoCount(); }
    /// Steps that Redo can apply again.
    std::size_t RedoCount() const { return history_.RedoCount(); }
    /// Puts back the rows as they were before the last step, notifying once; false when there
    /// is none. The row watcher hears that the rows were replaced. Throws std::logic_error inside
    /// an update bracket.
    bool Undo();
    /// Applies the last undone step again, with exactly its result; false when there is none.
    bool Redo();
    /// Caps the bytes the history keeps (for tests); 0 restores the default: the larger of
    /// 256 MiB and twice the loaded bytes, at most a quarter of the memory the machine and
    /// the process's cgroup allow.
    void SetHistoryBudget(std::size_t bytes) { history_.SetBudget(bytes); }
    /// Bytes of references and edited texts that only the kept steps hold.
    std::size_t HistoryBytes() const { return history_.Bytes(Live()); }
    /// The replay of the action the next outermost update bracket opens: run once more over
    /// the rows before it, it makes its rows again, so that a step may keep those rows as
    /// this replay alone (see TActionReplay). None: the action cannot be run again.
    void SetNextActionReplay(std::shared_ptr<const TReplay> replay) {
        nextReplay_ = std::move(replay);
    }
    /// From how many bytes of edited texts and references on a rewrite may write over the
    /// rows it starts from, their step keeping them as their replay (for tests); 0 restores
    /// the default, 256 MiB.
    void SetReplayFloor(std::size_t bytes) { replayFloor_ = bytes != 0 ? bytes : kReplayFloor; }
    /// Undo steps lost since the last call because rows kept as their replay could not be
    /// made again (no memory): the rows are those of an earlier step. Starts the count again.
    std::size_t TakeStepsTakenBack() { return std::exchange(takenBack_, 0); }
    /// Whether steps are kept for Undo (the default). A list without history (a batch's, which
    /// drops a list whose command failed) lets its rewrites write over the texts they read;
    /// turning it off forgets the steps kept.
    void SetKeepsHistory(bool keeps);
    /// Gives up the oldest undo steps, more on each call of an action (one, then two, four
    /// and so on), so that work that failed for want of memory may fit when run again;
    /// false when there was none to give up.
    bool GiveUpOldestSteps();
    /// Undo steps given up to make room since the last call, which starts the count again.
    std::size_t TakeStepsGivenUp() { return history_.TakeStepsGivenUp(); }
    /// Called by a loader before it adds a file: when the steps that Redo could apply again
    /// alone read loaded text (an undone load), they are given up and that text with them,
    /// so that the file is read into the same memory.
    void ReclaimUndoneText();

    /// Rewrites every NewLine in list order, in one update bracket. `rule(text, index, out)`
    /// writes the row's new text into `out`, given its current NewLine. The rows change only
    /// once every rule call has succeeded: if one throws, no row has changed. Defined in
    /// new_text_pass.h.
    template <class Rule>
    void RewriteNewLines(Rule&& rule);

    /// Removes, in one update bracket and one pass, each row for which `remove(index)` is
    /// true; `remove` is asked once per row, first to last, with the row's index before the
    /// removal, and may read that row (earlier rows may already have moved). The rows left
    /// are those a last-to-first walk removing the same rows leaves, in the same order,
    /// numbered from 0 again. A `remove` that returns a TRowRun answers for a stretch of rows
    /// at once and is asked again after it: a stretch costs the same however long it is.
    template <class Predicate>
    void RemoveLinesIf(Predicate&& remove);

    /// Puts the rows in a new order as one step: row i becomes the row that stood at
    /// `order[i]`. `order` names every row exactly once, or std::invalid_argument is thrown
    /// with nothing changed. Handles follow their rows.
    void ReorderLines(std::span<const std::uint32_t> order);
    /// ReorderLines of the order that `makeOrder(scratch, order)` writes into `order`, one
    /// index per row. `scratch` is one 64-bit word per row of the memory the new references
    /// take afterwards, lent for working the order out, so that a sort needs no more than
    /// that and the order. Whatever `makeOrder` throws comes out with nothing changed.
    void ReorderLines(const std::function<void(std::span<std::uint64_t> scratch,
                                               std::span<std::uint32_t> order)>& makeOrder);

    /// The store that holds OldLine texts. Loaders read a file's bytes into it and then add
    /// rows over those bytes with AppendStoredLine, so that a loaded text is never copied.
    TVirtualBuffer& OldTextStore() { return oldStore_; }
    const TVirtualBuffer& OldTextStore() const { return oldStore_; }
    /// A new last row whose OldLine and NewLine are `length` bytes of the old text store,
    /// starting at `offset`; inside an update bracket.
    void AppendStoredLine(std::size_t offset, std::size_t length) {
        // Inline: a large file adds millions of rows through here.
        TVirtualBuffer& olds = oldRefs_->refs;
        if (length < TTextRef::kLongLength && count_ != kMaxLines && !newRefs_ &&
            count_ >= oldRefs_->frozen && olds.Committed() - olds.Size() >= sizeof(TTextRef)) {
            const TTextRef ref = TTextRef::At(offset, length);
            std::memcpy(olds.Extend(sizeof ref), &ref, sizeof ref);
            ++count_;
            return;
        }
        AppendStoredLineSlowly(offset, length);
    }

  private:
    friend class TNewTextPass;
    friend class TNewTextWriter;
    friend class TInPlacePass;

    // A row is two references: its OldLine's, into the old store, and its NewLine's, "same
    // as old" or into the current text block. They stand in two arrays, and the second is
    // made only when a row is first edited: until then every NewLine is the same as its
    // OldLine, and a loaded row takes 8 bytes.

    /// Arrays or blocks no longer in use, kept with their memory for the next that needs one.
    template <class T>
    class TSpares {
      public:
        /// A free one, emptied, the one with the most memory already touched; else a new one.
        std::shared_ptr<T> Take();
        /// Lets go of free ones beyond `keep`.
        void Trim(std::size_t keep);

      private:
        std::vector<std::shared_ptr<T>> all_;  // every one alive; free when only here
    };

    TTextRef* OldRefs() { return oldRefs_->Refs(); }
    const TTextRef* OldRefs() const { return oldRefs_->Refs(); }
    /// The NewLine references; only while newRefs_ is set.
    TTextRef* NewRefs() { return newRefs_->Refs(); }
    const TTextRef* NewRefs() const { return newRefs_->Refs(); }
    TTextRef NewRefAt(std::uint32_t index) const {
        return newRefs_ ? NewRefs()[index] : TTextRef::SameAsOld();
    }
    /// An empty reference array with room for `rows` references already in use; throws
    /// std::bad_alloc when there is no memory for it.
    std::shared_ptr<TRefArray> TakeRefArray(std::uint32_t rows);
    /// Lets go of spare arrays and blocks beyond what the next command may need.
    void TrimSpares();
    /// `array` made safe to write from row `from` on: if a kept state reads rows from there,
    /// a copy of its first `copied` rows, with room for `rows`, takes its place. Throws, with
    /// nothing changed, on no memory.
    void Unshare(std::shared_ptr<TRefArray>& array, std::uint32_t from, std::uint32_t copied,
                 std::uint32_t rows);
    void Unshare(std::shared_ptr<TRefArray>& array, std::uint32_t from) {
        Unshare(array, from, count_, count_);
    }
    /// The NewLine references, writable from row `from` on, made first (all "same as old")
    /// if there were none. Throws std::bad_alloc, with nothing changed, on no memory.
    TTextRef* EditableNewRefs(std::uint32_t from);
    /// The NewLine references to write in place, as a step of single-row edits does: made
    /// first if there were none, never copied.
    TTextRef* PatchableNewRefs();
    /// Makes the action an ordinary step before it changes rows otherwise: rows it edited in
    /// place go back to how the action found them, and the list goes on with a copy. Throws,
    /// with nothing changed, on no memory.
    void SettleStart();
    /// Whether any row the action edited in place differs from how it found it.
    bool PatchesChangeRows() const;
    /// Moves through a step of single-row edits, leaving its reverse in `reverse`.
    void ApplyPatch(const TRowsState& step, TRowsState& reverse);
    /// Takes back the arrays and block of `state`, whose rows equal the list's.
    void KeepArraysOf(TRowsState& state);
    std::string_view OldText(TTextRef ref) const {
        const std::uint64_t offset = ref.Offset();
        const std::uint64_t length = ref.IsLong() ? longOld_.at(offset) : ref.ShortLength();
        return {oldStore_.Data() + offset, length};
    }
    std::string_view NewText(TTextRef ref) const { return TextIn(*texts_, ref); }
    static std::string_view TextIn(const TTextBlock& block, TTextRef ref) {
        const std::uint64_t offset = ref.Offset();
        const std::uint64_t length =
            ref.IsLong() ? block.longLengths.at(offset) : ref.ShortLength();
        return {block.bytes.Data() + offset, length};
    }
    /// The reference of the old store's `length` bytes at `offset`, a long length kept aside.
    TTextRef OldRef(std::uint64_t offset, std::uint64_t length);
    void PushRow(TTextRef oldRef);
    void AppendStoredLineSlowly(std::size_t offset, std::size_t length);

    // The history.
    TRowsState CurrentState() const;
    void PutState(TRowsState&& state);
    /// The arrays and block the rows use now.
    TLiveRows Live() const { return {oldRefs_.get(), newRefs_.get(), texts_.get()}; }
    /// Works out again how far kept states (and the action's start) read the list's arrays.
    void Thaw() { history_.Thaw(Live(), start_); }
    /// Whether any row's texts, or their number or order, differ from `state`'s.
    bool DiffersFrom(const TRowsState& state) const;
    void BeginAction() noexcept;
    void FinishAction() noexcept;
    /// Called when rows that stood as the action began change (a text, or removed).
    void NoteRowsTouched(std::uint32_t index) {
        if (index < start_.count) rowsTouched_ = true;
    }
    void FitHistory() { history_.Fit(Budget(), Live()); }
    /// Drops the oldest steps until the history can take `bytes` more, that an action is
    /// about to hand it, within the budget: the memory they free serves the action.
    void MakeRoomForStep(std::size_t bytes) {
        if (!replaying_) history_.MakeRoom(bytes, Budget(), Live());
    }
    /// Makes room for the step a whole-list rewrite is about to make; returns the list.
    TLineList& MakeRoomForRewrite();
    std::size_t Budget() const { return history_.Budget(oldStore_.Size()); }
    bool MoveThroughHistory(std::deque<TRowsState>& from, std::deque<TRowsState>& to);
    /// Undo to the newest undo step, which is kept as its replay.
    void UndoToReplay();
    /// Puts the rows of undo step `base` and runs the replays of the steps after it up to
    /// `last`, then `then` if there is one, each in the format of the rows it ran on.
    void MakeAgain(std::size_t base, std::size_t last, const TReplay* then);
    /// Makes the action's start, kept as its replay, again for an action that failed; where
    /// even that fails, the rows of the nearest step that has them stand.
    void MakeStartAgain() noexcept;
    /// Lets a rewrite that is about to run write over the rows the action started from: the
    /// step keeps them as their replay. False, with nothing changed, where it cannot.
    bool KeepStartAsReplay();
    /// The start again as the rows it was kept as a replay of, which are unchanged.
    void TakeStartBack();
    void CheckInWithMeter(std::uint64_t done, std::uint64_t total);
    /// Puts back the rows as the action found them, for an action that was stopped.
    void PutBackStart() noexcept;
    /// The arrays a new order of every row goes to: one for the OldLines and, while rows have
    /// NewLine references, one for those. Throws std::bad_alloc with nothing changed.
    std::pair<std::shared_ptr<TRefArray>, std::shared_ptr<TRefArray>> TakeReorderArrays();
    /// The bytes the history takes for a step that puts every row in a new order.
    std::size_t ReorderStepBytes() const;
    /// Writes the rows in `order` (a permutation, its first `first` rows in place) into
    /// `olds` and `news`, which then become the list's.
    void PutRowsInOrder(std::span<const std::uint32_t> order, std::uint32_t first,
                        std::shared_ptr<TRefArray> olds, std::shared_ptr<TRefArray> news);

    TSpares<TRefArray> spareArrays_;
    TSpares<TTextBlock> spareBlocks_;
    std::shared_ptr<TRefArray> oldRefs_;
    std::shared_ptr<TRefArray> newRefs_;
    TVirtualBuffer oldStore_;
    // The block the rows' edited texts are in; none while no row has one.
    std::shared_ptr<TTextBlock> texts_;
    std::unordered_map<std::uint64_t, std::uint64_t> longOld_;
    std::uint32_t count_ = 0;
    std::uint32_t changedCount_ = 0;
    int updateDepth_ = 0;
    TTextFormat format_;
    bool detectsEncoding_ = true;
    bool formatDecided_ = false;  // a file of this action decided the format
    bool formatStepped_ = false;  // this action chose or converted the encoding
    // Shared with the kept states; a load makes a new list.
    std::shared_ptr<const std::vector<std::string>> sources_;
    bool sourcesStepped_ = false;  // this action loaded a file
    std::uint64_t removalGeneration_ = 0;
    std::uint64_t stepCount_ = 0;
    std::function<void()> listener_;
    std::unique_ptr<TRowWatcher> watcher_;
    TLineHistory history_;
    bool keepsHistory_ = true;
    // The rows read the old store only below here; an undone load leaves bytes beyond.
    std::size_t storeEnd_ = 0;
    std::size_t storeAtStart_ = 0;  // the store's size as the action began
    TRowsState start_;              // the rows as the outermost bracket began
    bool rowsTouched_ = false;      // rows that stood then have changed
    // The action has only edited single rows so far, in place; patches_ holds each edited
    // row's reference before, in the order of the edits.
    bool patching_ = false;
    std::vector<TRowPatch> patches_;
    bool movingThroughHistory_ = false;
    TWorkMeter* meter_ = nullptr;
    bool cancelled_ = false;  // a check-in of this action was told to stop
    // Replays: of the live rows, of the action under way, of the next action.
    std::shared_ptr<const TReplay> liveReplay_;
    std::shared_ptr<const TReplay> actionReplay_;
    std::shared_ptr<const TReplay> nextReplay_;
    // Replays run to make rows again: they record no step, touch no history, cannot stop.
    bool replaying_ = false;
    static constexpr std::size_t kReplayFloor = std::size_t{256} << 20;
    std::size_t replayFloor_ = kReplayFloor;
    std::size_t takenBack_ = 0;
};

/// Hands `list` the replay of the action about to run, for the outermost update bracket
/// that opens while it lives; brackets nested in another take none.
class TActionReplay {
  public:
    TActionReplay(TLineList& list, std::shared_ptr<const TReplay> replay) : list_(list) {
        list_.SetNextActionReplay(std::move(replay));
    }
    ~TActionReplay() { list_.SetNextActionReplay(nullptr); }
    TActionReplay(const TActionReplay&) = delete;
    TActionReplay& operator=(const TActionReplay&) = delete;

  private:
    TLineList& list_;
};

/// The failure of a conversion to Windows-1252: a row holds a character it lacks.
class TRowDoesNotFit : public std::runtime_error {
  public:
    explicit TRowDoesNotFit(std::uint32_t index);
    /// The row, counting from 0.
    std::uint32_t Index() const { return index_; }

  private:
    std::uint32_t index_;
};

/// A removal's answer for a stretch of rows: whether the row asked about and the `rows` - 1
/// after it go.
struct TRowRun {
    bool remove = false;
    std::uint32_t rows = 1;
};

/// Keeps an update bracket open for its lifetime, so it closes on every path out.
class TUpdateGuard {
  public:
    explicit TUpdateGuard(TLineList& list) : list_(list) { list_.OpenUpdate(); }
    ~TUpdateGuard() { list_.CloseUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

  private:
    TLineList& list_;
};

/// Runs `work`, which changes nothing when it fails; while it fails for want of memory and
/// `list` has undo steps, the oldest give way (GiveUpOldestSteps), `again()` readies the
/// work once more, and it runs again.
template <class Work, class Again>
void RunGivingWay(TLineList& list, Work&& work, Again&& again) {
    for (;;) {
        try {
            work();
            return;
        } catch (const std::bad_alloc&) {
            if (!list.GiveUpOldestSteps()) throw;
        }
        again();
    }
}

/// Lets `meter` watch the list's long passes for its lifetime, then the one before again.
class TMeterScope {
  public:
    TMeterScope(TLineList& list, TWorkMeter& meter) : list_(list), before_(list.WorkMeter()) {
        list_.SetWorkMeter(&meter);
    }
    ~TMeterScope() { list_.SetWorkMeter(before_); }
    TMeterScope(const TMeterScope&) = delete;
    TMeterScope& operator=(const TMeterScope&) = delete;

  private:
    TLineList& list_;
    TWorkMeter* before_;
};

template <class Predicate>
void TLineList::RemoveLinesIf(Predicate&& remove) {
    TUpdateGuard guard(*this);
    SettleStart();
    // Watched rows are few: note where each ends up while compacting.
    std::vector<std::uint32_t> marks;
    if (watcher_) {
        marks = watcher_->WatchedRows();
    }
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;
    std::size_t nextMark = 0;
    const TTextRef* fromOld = OldRefs();
    const TTextRef* fromNew = newRefs_ ? NewRefs() : nullptr;
    // Rows are written back only from the first removed one on, and into arrays that no kept
    // state reads from there: the list's own, or copies made at that point.
    std::shared_ptr<TRefArray> toOldArray;
    std::shared_ptr<TRefArray> toNewArray;
    TTextRef* toOld = nullptr;
    TTextRef* toNew = nullptr;
    std::uint32_t kept = 0;
    std::uint32_t changedGone = 0;
    std::uint32_t nextCheckIn = 0;
    for (std::uint32_t i = 0; i < count_;) {
        // A stop leaves the list's rows as they were: rows that stood as the action began are
        // only ever written into copies, and the stopped action drops the rest.
        if (i >= nextCheckIn) {
            CheckIn(i, count_);
            nextCheckIn = (i / kRowsPerCheckIn + 1) * kRowsPerCheckIn;
        }
        bool gone = false;
        std::uint32_t rows = 1;
        if constexpr (std::is_same_v<std::decay_t<std::invoke_result_t<Predicate&, std::uint32_t>>,
                                     TRowRun>) {
            const TRowRun run = remove(i);
            gone = run.remove;
            rows = std::clamp<std::uint32_t>(run.rows, 1, count_ - i);
        } else {
            gone = remove(i);
        }
        const std::uint32_t end = i + rows;
        for (; nextMark < marks.size() && marks[nextMark] < end; ++nextMark) {
            moves.emplace_back(marks[nextMark], gone ? kMaxLines : kept + (marks[nextMark] - i));
        }
        if (gone && toOld == nullptr) {
            // Room only for the rows that may stay: a removal of every row takes no memory.
            const std::uint32_t staying = count_ - rows;
            toOldArray = oldRefs_;
            Unshare(toOldArray, i, i, staying);  // may throw: nothing has changed yet
            toOld = toOldArray->Refs();
            if (fromNew != nullptr) {
                toNewArray = newRefs_;
                Unshare(toNewArray, i, i, staying);
                toNew = toNewArray->Refs();
            }
        }
        if (!gone) {
            if (toOld != nullptr) {  // written only below where it is read: kept < i
                std::copy(fromOld + i, fromOld + end, toOld + kept);
                if (toNew != nullptr) std::copy(fromNew + i, fromNew + end, toNew + kept);
            }
            kept += rows;
        } else {
            NoteRowsTouched(i);
            if (fromNew != nullptr) {
                for (std::uint32_t j = i; j < end; ++j) changedGone += !fromNew[j].IsSameAsOld();
            }
        }
        i = end;
    }
    if (kept == count_) return;
    oldRefs_ = std::move(toOldArray);
    if (toNewArray) {
        newRefs_ = std::move(toNewArray);
    }
    count_ = kept;
    changedCount_ -= changedGone;
    oldRefs_->refs.SetSize(std::size_t{kept} * sizeof(TTextRef));
    if (newRefs_) {
        newRefs_->refs.SetSize(std::size_t{kept} * sizeof(TTextRef));
    }
    ++removalGeneration_;
    if (watcher_ && !moves.empty()) watcher_->RowsMoved(moves);
}

}  // namespace stravo
