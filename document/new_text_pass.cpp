#include "document/new_text_pass.h"

namespace stravo {

TNewTextPass::TNewTextPass(TLineList& list)
    : list_(list.MakeRoomForRewrite()),
      refArray_(list.TakeRefArray(list.count_)),  // may throw; nothing has changed yet
      newRefs_(refArray_->Refs()),
      block_(list.spareBlocks_.Take()),
      slot_(block_->bytes),
      sink_(slot_) {}

void TNewTextPass::NoteLongText(std::size_t start, std::size_t length) {
    block_->longLengths[start] = length;
}

void TNewTextPass::Commit() {
    list_.newRefs_ = std::move(refArray_);
    list_.texts_ = changedRows_ != 0 ? std::move(block_) : nullptr;
    list_.changedCount_ = changedRows_;
    // Whether a row really changed is worked out once, when the action ends.
    list_.rowsTouched_ = true;
}

}  // namespace stravo
