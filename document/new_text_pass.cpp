#include "document/new_text_pass.h"

#include <sys/resource.h>

#include <limits>

namespace stravo {

std::atomic<std::uint32_t> TNewTextPass::rowsForTwoThreads_{0};

TNewTextWriter::TNewTextWriter(const TLineList& list, TTextRef* newRefs, TTextBlock& block)
    : list_(list), newRefs_(newRefs), block_(block), slot_(block.bytes), sink_(slot_) {}

void TNewTextWriter::NoteLongText(std::size_t start, std::size_t length) {
    block_.longLengths[start] = length;
}

TNewTextPass::TNewTextPass(TLineList& list)
    : list_(list.MakeRoomForRewrite()),
      refArray_(list.TakeRefArray(list.count_)),  // may throw; nothing has changed yet
      newRefs_(refArray_->Refs()),
      block_(list.spareBlocks_.Take()) {}

void TNewTextPass::SetRowsForTwoThreads(std::uint32_t rows) { rowsForTwoThreads_ = rows; }

std::uint32_t TNewTextPass::RowsForTwoThreads() {
    // Below this a second thread saves a few tens of milliseconds, and its block's room
    // ahead and the gap before its half weigh more in the memory of a smaller list.
    constexpr std::uint32_t kDefault = 4'000'000;
    // Where the address space is limited, every block it holds is one of a few planned
    // shares of it (see TBlockUse): a second block of new text would not fit beside them.
    static const bool limited = [] {
        rlimit limit{};
        return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    }();
    if (limited) return std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t set = rowsForTwoThreads_.load(std::memory_order_relaxed);
    return set != 0 ? set : kDefault;
}

void TNewTextPass::JoinHalves(std::uint32_t half, TNewTextWriter& second, TTextBlock& block) {
    TVirtualBuffer& to = block_->bytes;
    TVirtualBuffer& from = block.bytes;
    // Pages move whole: the second half starts at the next page (huge page, for the large
    // blocks) after the first half's end, within what the first block has committed.
    auto roundUp = [](std::size_t n, std::size_t step) { return (n + step - 1) / step * step; };
    std::size_t at = roundUp(to.Size(), TVirtualBuffer::MoveAlignment(to.Size()));
    if (at > to.Committed()) at = roundUp(to.Size(), TVirtualBuffer::MoveAlignment(0));
    const std::size_t size = from.Size();
    if (from.Committed() != 0) {
        if (!from.MovePages(0, to, at)) throw std::bad_alloc();  // the pass is given up
        to.SetSize(at + size);
    }
    if (second.ChangedRows() == 0) return;
    for (const auto& [offset, length] : block.longLengths) {
        block_->longLengths[offset + at] = length;
    }
    if (at == 0) return;
    for (std::uint32_t i = half; i < list_.count_; ++i) {
        const TTextRef ref = newRefs_[i];
        if (ref.IsSameAsOld()) continue;
        newRefs_[i] = TTextRef::At(ref.Offset() + at,
                                   ref.IsLong() ? TTextRef::kLongLength : ref.ShortLength());
    }
}

void TNewTextPass::SpareTheTail() noexcept {
    // A block taken again after a longer result would hold the rest of its memory for as long
    // as a state keeps it, where the history counts only its text: the pages well past the
    // text go to a free block instead, for the next command to take.
    constexpr std::size_t kKeepAhead = std::size_t{8} << 20;
    TVirtualBuffer& bytes = block_->bytes;
    const std::size_t keep =
        (bytes.Size() + kKeepAhead + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    if (bytes.Committed() <= keep + kKeepAhead) return;
    try {
        const std::shared_ptr<TTextBlock> spare = list_.spareBlocks_.Take();
        bytes.MovePages(keep, spare->bytes, spare->bytes.Committed());
    } catch (const std::bad_alloc&) {
        // No block to take them: they stay where they are.
    }
}

void TNewTextPass::Commit() {
    if (changedRows_ != 0) SpareTheTail();
    list_.newRefs_ = std::move(refArray_);
    list_.texts_ = changedRows_ != 0 ? std::move(block_) : nullptr;
    list_.changedCount_ = changedRows_;
    // Whether a row really changed is worked out once, when the action ends.
    list_.rowsTouched_ = true;
}

}  // namespace stravo
