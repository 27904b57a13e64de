#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "document/background_task.h"
#include "document/cache_line.h"
#include "document/in_place_pass.h"
#include "document/line_list.h"
#include "document/memory_pages.h"
#include "document/text_ref.h"
#include "document/text_sink.h"
#include "document/virtual_buffer.h"
#include "document/work_meter.h"

namespace stravo {

/// Writes the new texts of a run of rows into one block, and their references into the
/// pass's array: one thread's share of a whole-list rewrite. Two of them stand side by side
/// while their threads write each row's counts into them.
class alignas(kThreadApart) TNewTextWriter {
  public:
    TNewTextWriter(const TLineList& list, TTextRef* newRefs, TTextBlock& block);
    TNewTextWriter(const TNewTextWriter&) = delete;
    TNewTextWriter& operator=(const TNewTextWriter&) = delete;

    /// The sink for the next row's text, empty.
    TTextSink& BeginRow() {
        sink_.Start(slot_.Size());
        return sink_;
    }
    /// Makes the text written since BeginRow row `index`'s new text; rows come in order.
    [[gnu::always_inline]] void EndRow(std::uint32_t index) {
        const std::size_t start = sink_.StartOffset();
        const std::string_view text = sink_.Text();
        TTextRef& newRef = newRefs_[index];
        if (SameText(text, list_.OldText(list_.OldRefs()[index]))) {
            slot_.SetSize(start);  // equal to the old text: stored as "same as old"
            newRef = TTextRef::SameAsOld();
        } else {
            if (text.size() >= TTextRef::kLongLength) NoteLongText(start, text.size());
            newRef = TTextRef::At(start, text.size());
            slot_.SetSize(start + text.size());
            ++changedRows_;
        }
    }
    std::uint32_t ChangedRows() const { return changedRows_; }

    /// Writes rows `from` to `to` (not included) with `rule(text, index, out)`, calling
    /// `checkIn(row)` every kRowsPerCheckIn rows.
    template <class Rule, class CheckIn>
    void WriteRows(std::uint32_t from, std::uint32_t to, Rule& rule, CheckIn&& checkIn);

  private:
    void NoteLongText(std::size_t start, std::size_t length);
    /// Throws std::bad_alloc, before memory runs out, when the rows from `done` to `end`
    /// cannot fit in what is left: when the texts so far, per row, foretell more than there
    /// is room for, `rowRule(row, sink)` writes each remaining row once more into scratch
    /// memory to count their size exactly, stopping as soon as they are too much.
    template <class RowRule, class CheckIn>
    void CheckTheRestFits(std::uint32_t begin, std::uint32_t done, std::uint32_t end,
                          RowRule&& rowRule, CheckIn& checkIn);

    class TSlotSink final : public TTextSink {
      public:
        explicit TSlotSink(TVirtualBuffer& slot) : slot_(slot) {}
        void Start(std::size_t at) {
            start_ = at;
            begin_ = slot_.Data() + at;
            size_ = 0;
            capacity_ = slot_.Committed() - at;
        }
        std::size_t StartOffset() const { return start_; }

      private:
        void Grow(std::size_t extra) override {
            slot_.SetSize(start_ + size_);
            slot_.EnsureRoom(extra);
            capacity_ = slot_.Committed() - start_;
        }
        TVirtualBuffer& slot_;
        std::size_t start_ = 0;
    };

    const TLineList& list_;
    TTextRef* newRefs_;
    TTextBlock& block_;
    TVirtualBuffer& slot_;
    TSlotSink sink_;
    std::uint32_t changedRows_ = 0;  // among the rows written so far
    std::size_t nextSizeCheck_ = kFirstSizeCheck;
    // A result this small fits without asking.
    static constexpr std::size_t kFirstSizeCheck = std::size_t{64} << 20;
};

/// One whole-list rewrite of the NewLine texts. The new references go to an array of their
/// own and the new texts to a free block; the list takes both only when the pass commits, so
/// an abandoned pass changes nothing, and the rows before stay intact for the history.
///
/// Many rows (millions) are written by two threads, each half into a block of its own, the second
/// thread with its own copy of the rule; the second half's pages then move, uncopied, to
/// the end of the first's. A rule that cannot be copied runs on one thread.
class TNewTextPass {
  public:
    explicit TNewTextPass(TLineList& list);
    TNewTextPass(const TNewTextPass&) = delete;
    TNewTextPass& operator=(const TNewTextPass&) = delete;

    /// Writes every row with `rule`.
    template <class Rule>
    void Run(Rule& rule);
    /// Makes every row's new text current; every row must have been written.
    void Commit();

    /// From this many rows on, rows are written on two threads (never where the address
    /// space is limited); 0 restores the default (for tests).
    static void SetRowsForTwoThreads(std::uint32_t rows);

  private:
    template <class Rule>
    void RunOnTwoThreads(Rule& rule);
    /// The rows of the second half, written by `second` into `block`, put after the first's.
    void JoinHalves(std::uint32_t half, TNewTextWriter& second, TTextBlock& block);
    static std::uint32_t RowsForTwoThreads();
    /// Moves the pages of the new block well past its text to a free block.
    void SpareTheTail() noexcept;

    TLineList& list_;
    std::shared_ptr<TRefArray> refArray_;  // the pass's own, every row's room made
    TTextRef* newRefs_;
    std::shared_ptr<TTextBlock> block_;  // a free block, emptied
    std::uint32_t changedRows_ = 0;
    static std::atomic<std::uint32_t> rowsForTwoThreads_;
};

/// A rule that must see its rows first to last on one thread, such as one that reads a clock
/// for each row: it cannot be copied, so a whole-list rewrite never splits its rows.
template <class Rule>
class TInOrder {
  public:
    explicit TInOrder(Rule rule) : rule_(std::move(rule)) {}
    TInOrder(TInOrder&&) noexcept = default;
    TInOrder(const TInOrder&) = delete;
    TInOrder& operator=(const TInOrder&) = delete;
    TInOrder& operator=(TInOrder&&) noexcept = default;
    ~TInOrder() = default;

    void operator()(std::string_view text, std::uint32_t index, TTextSink& out) {
        rule_(text, index, out);
    }

  private:
    Rule rule_;
};

template <class RowRule, class CheckIn>
void TNewTextWriter::CheckTheRestFits(std::uint32_t begin, std::uint32_t done, std::uint32_t end,
                                      RowRule&& rowRule, CheckIn& checkIn) {
    nextSizeCheck_ = slot_.Size() * 2;
    const std::uint32_t left = end - done;
    const std::size_t room = TVirtualBuffer::CommitRoom() + (slot_.Committed() - slot_.Size());
    const double foretold = static_cast<double>(slot_.Size()) / (done - begin) * left;
    if (foretold <= static_cast<double>(room)) return;
    TVirtualBuffer scratch(std::size_t{1} << 39);
    TSlotSink sink(scratch);
    std::size_t needed = 0;
    for (std::uint32_t row = done; row < end; ++row) {
        if ((row - begin) % kRowsPerCheckIn == 0) checkIn(row);
        sink.Start(0);
        rowRule(row, static_cast<TTextSink&>(sink));
        if (!SameText(sink.Text(), list_.OldText(list_.OldRefs()[row]))) needed += sink.Size();
        if (needed > room) throw std::bad_alloc();
    }
    nextSizeCheck_ = ~std::size_t{0};  // counted: it fits
}

template <class Rule, class CheckIn>
void TNewTextWriter::WriteRows(std::uint32_t from, std::uint32_t to, Rule& rule,
                               CheckIn&& checkIn) {
    for (std::uint32_t i = from; i < to; ++i) {
        if ((i - from) % kRowsPerCheckIn == 0) checkIn(i);
        TTextSink& out = BeginRow();
        rule(list_.NewLineAt(i), i, out);
        EndRow(i);
        if (slot_.Size() >= nextSizeCheck_) [[unlikely]] {
            CheckTheRestFits(
                from, i + 1, to,
                [&](std::uint32_t row, TTextSink& sink) { rule(list_.NewLineAt(row), row, sink); },
                checkIn);
        }
    }
}

template <class Rule>
void TNewTextPass::Run(Rule& rule) {
    using TRule = std::decay_t<Rule>;
    if constexpr (std::is_copy_constructible_v<TRule>) {
        if (list_.count_ >= RowsForTwoThreads()) {
            RunOnTwoThreads(rule);
            return;
        }
    }
    TNewTextWriter writer(list_, newRefs_, *block_);
    writer.WriteRows(0, list_.count_, rule,
                     [&](std::uint32_t row) { list_.CheckIn(row, list_.count_); });
    changedRows_ = writer.ChangedRows();
}

template <class Rule>
void TNewTextPass::RunOnTwoThreads(Rule& rule) {
    const std::uint32_t count = list_.count_;
    const std::uint32_t half = count / 2;
    std::decay_t<Rule> secondRule(rule);  // may throw: nothing has changed yet
    std::shared_ptr<TTextBlock> secondBlock = list_.spareBlocks_.Take();
    // Memory the first block already touched serves the second half too.
    TVirtualBuffer& bytes = block_->bytes;
    if (bytes.Committed() > 4 * kHugePageBytes &&
        secondBlock->Committed() < bytes.Committed() / 2) {
        const std::size_t from = bytes.Committed() / 2;
        bytes.MovePages(from - from % TVirtualBuffer::MoveAlignment(from), secondBlock->bytes,
                        secondBlock->bytes.Committed());
    }
    TNewTextWriter first(list_, newRefs_, *block_);
    TNewTextWriter second(list_, newRefs_, *secondBlock);
    TProgress secondDone;  // rows of the second half written
    TBackgroundTask task;  // after what it uses, so that it is joined first on every path
    const bool started = task.Start([&](const std::stop_token& stop) {
        TFinalOnExit final(secondDone);
        second.WriteRows(half, count, secondRule, [&](std::uint32_t row) {
            if (stop.stop_requested()) throw TWorkCancelled();
            secondDone.Publish(row - half);
        });
    });
    if (!started) {
        first.WriteRows(0, count, rule, [&](std::uint32_t row) { list_.CheckIn(row, count); });
        changedRows_ = first.ChangedRows();
        return;
    }
    // Only this thread checks in: a stop or a failure here stops the other thread too, as
    // the task ends.
    first.WriteRows(0, half, rule, [&](std::uint32_t row) {
        list_.CheckIn(row + secondDone.Peek().count, count);
    });
    for (TProgress::TSeen seen = secondDone.Peek(); !seen.final;
         seen = secondDone.WaitBeyond(seen.count)) {
        list_.CheckIn(half + seen.count, count);
    }
    task.Join();  // rethrows what the second half threw
    changedRows_ = first.ChangedRows() + second.ChangedRows();
    JoinHalves(half, second, *secondBlock);
}

template <class Rule>
void TLineList::RewriteNewLines(Rule&& rule) {
    TUpdateGuard guard(*this);
    if (count_ == 0) return;
    bool inPlace = TInPlacePass::Applies(*this);
    bool startAsReplay = false;
    if (!inPlace) inPlace = startAsReplay = KeepStartAsReplay();
    if (inPlace) {
        TInPlacePass pass(*this);
        pass.Run(rule);
        // Rows the rewrite left as they were need no replay to be had again.
        if (startAsReplay && !pass.ChangedAny()) TakeStartBack();
        return;
    }
    TNewTextPass pass(*this);
    pass.Run(rule);
    pass.Commit();
}

}  // namespace stravo
