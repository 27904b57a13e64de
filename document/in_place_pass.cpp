#include "document/in_place_pass.h"

#include <cstring>
#include <new>

namespace stravo {

std::atomic<std::size_t> TInPlacePass::runs_{0};

bool TInPlacePass::Applies(TLineList& list) {
    if ((list.keepsHistory_ && !list.replaying_) || !list.texts_ || !list.newRefs_ ||
        list.UpdateDepth() == 0) {
        return false;
    }
    list.SettleStart();  // may copy the references: asked about after
    return OwnsRows(list);
}

bool TInPlacePass::OwnsRows(const TLineList& list, long holders) {
    if (!list.texts_ || !list.newRefs_) return false;
    // Held by the list and its spares alone: no state and no step reads them.
    if (list.texts_.use_count() != holders || list.newRefs_.use_count() != holders) return false;
    // The texts must lie in the order of their rows, none over another, for every text to
    // be read before a new one can reach it.
    const TTextRef* refs = list.NewRefs();
    std::uint64_t end = 0;
    for (std::uint32_t i = 0; i < list.count_; ++i) {
        const TTextRef ref = refs[i];
        if (ref.IsSameAsOld()) continue;
        if (ref.Offset() < end) return false;
        end = ref.Offset() + TLineList::TextIn(*list.texts_, ref).size();
    }
    return true;
}

TTextRef TInPlacePass::Place(std::string_view text, std::uint64_t limit) {
    const std::size_t n = text.size();
    if (!fresh_ && written_ + n > limit) {
        // What is done moves to a free block, and the rest follows it there.
        fresh_ = list_.spareBlocks_.Take();
        TVirtualBuffer& bytes = fresh_->bytes;
        bytes.EnsureRoom(written_);
        std::memcpy(bytes.Data(), to_->Data(), written_);
        bytes.SetSize(written_);
        to_ = &bytes;
    }
    if (written_ + n > to_->Size()) {
        // Past every text still to be read.
        to_->SetSize(written_);
        to_->EnsureRoom(n);
    }
    CopyBytes(to_->Data() + written_, text.data(), n);
    if (n >= TTextRef::kLongLength) longLengths_[written_] = n;
    const TTextRef ref = TTextRef::At(written_, n);
    written_ += n;
    return ref;
}

void TInPlacePass::Finish(std::uint32_t changed) {
    to_->SetSize(written_);
    if (fresh_) list_.texts_ = std::move(fresh_);
    list_.texts_->longLengths = std::move(longLengths_);
    if (changed == 0) list_.texts_ = nullptr;
    list_.changedCount_ = changed;
    list_.rowsTouched_ = true;
    runs_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace stravo
