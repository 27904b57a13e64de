#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "document/line_list.h"
#include "document/text_ref.h"
#include "document/text_sink.h"
#include "document/virtual_buffer.h"
#include "document/work_meter.h"

namespace stravo {

/// One whole-list rewrite of the NewLine texts. The new references go to an array of their
/// own and the new texts to a free block; the list takes both only when the pass commits, so
/// an abandoned pass changes nothing, and the rows before stay intact for the history.
class TNewTextPass {
  public:
    explicit TNewTextPass(TLineList& list);
    TNewTextPass(const TNewTextPass&) = delete;
    TNewTextPass& operator=(const TNewTextPass&) = delete;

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
    /// Makes every row's new text current; every row must have been written.
    void Commit();

    /// True once the new texts have grown enough since the last check to look again
    /// whether the whole result will fit in memory.
    bool SizeCheckDue() const { return slot_.Size() >= nextSizeCheck_; }
    /// Throws std::bad_alloc, before memory runs out, when the rows from `done` on cannot
    /// fit in what is left: when the texts so far, per row, foretell more than there is
    /// room for, `rowRule(row, sink)` writes each remaining row once more into scratch
    /// memory to count their size exactly, stopping as soon as they are too much.
    template <class RowRule>
    void CheckTheRestFits(std::uint32_t done, RowRule&& rowRule);

  private:
    void NoteLongText(std::size_t start, std::size_t length);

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

    TLineList& list_;
    std::shared_ptr<TRefArray> refArray_;  // the pass's own, every row's room made
    TTextRef* newRefs_;
    std::shared_ptr<TTextBlock> block_;  // a free block, emptied
    TVirtualBuffer& slot_;
    TSlotSink sink_;
    std::uint32_t changedRows_ = 0;  // among the rows written so far
    std::size_t nextSizeCheck_ = kFirstSizeCheck;
    // A result this small fits without asking.
    static constexpr std::size_t kFirstSizeCheck = std::size_t{64} << 20;
};

template <class RowRule>
void TNewTextPass::CheckTheRestFits(std::uint32_t done, RowRule&& rowRule) {
    nextSizeCheck_ = slot_.Size() * 2;
    const std::uint32_t left = list_.count_ - done;
    const std::size_t room = TVirtualBuffer::CommitRoom() + (slot_.Committed() - slot_.Size());
    const double foretold = static_cast<double>(slot_.Size()) / done * left;
    if (foretold <= static_cast<double>(room)) return;
    TVirtualBuffer scratch(std::size_t{1} << 39);
    TSlotSink sink(scratch);
    std::size_t needed = 0;
    for (std::uint32_t row = done; row < list_.count_; ++row) {
        if (row % kRowsPerCheckIn == 0) list_.CheckIn(row, list_.count_);
        sink.Start(0);
        rowRule(row, static_cast<TTextSink&>(sink));
        if (!SameText(sink.Text(), list_.OldText(list_.OldRefs()[row]))) needed += sink.Size();
        if (needed > room) throw std::bad_alloc();
    }
    nextSizeCheck_ = ~std::size_t{0};  // counted: it fits
}

template <class Rule>
void TLineList::RewriteNewLines(Rule&& rule) {
    TUpdateGuard guard(*this);
    if (count_ == 0) return;
    TNewTextPass pass(*this);
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (i % kRowsPerCheckIn == 0) CheckIn(i, count_);
        TTextSink& out = pass.BeginRow();
        rule(NewLineAt(i), i, out);
        pass.EndRow(i);
        if (pass.SizeCheckDue()) [[unlikely]] {
            pass.CheckTheRestFits(i + 1, [&](std::uint32_t row, TTextSink& sink) {
                rule(NewLineAt(row), row, sink);
            });
        }
    }
    pass.Commit();
}

}  // namespace stravo
