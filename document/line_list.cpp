#include "document/line_list.h"

#include <cassert>
#include <stdexcept>

namespace stravo {
namespace {

constexpr std::size_t kOldStoreReserve = std::size_t{1} << 40;
constexpr std::size_t kSlotReserve = std::size_t{1} << 39;
constexpr std::size_t kUndoReserve = std::size_t{40} << 30;

}  // namespace

// ---- TLineData ----

TLineData::TLineData(TLineList* list, std::uint32_t index) { Attach(list, index); }

TLineData::TLineData(const TLineData& other) {
    if (other.list_ != nullptr) Attach(other.list_, other.index_);
}

TLineData& TLineData::operator=(const TLineData& other) {
    if (this != &other) {
        Detach();
        if (other.list_ != nullptr) Attach(other.list_, other.index_);
    }
    return *this;
}

TLineData::~TLineData() { Detach(); }

void TLineData::Attach(TLineList* list, std::uint32_t index) {
    list_ = list;
    index_ = index;
    list_->AttachHandle(this);
}

void TLineData::Detach() {
    if (list_ == nullptr) return;
    list_->DetachHandle(this);
    list_ = nullptr;
    index_ = 0;
}

namespace {
void RequireRow(const TLineList* list) {
    if (list == nullptr) throw std::logic_error("no row");
}
}  // namespace

std::string_view TLineData::OldLine() const {
    RequireRow(list_);
    return list_->OldLineAt(index_);
}

std::string_view TLineData::NewLine() const {
    RequireRow(list_);
    return list_->NewLineAt(index_);
}

void TLineData::SetNewLine(std::string_view text) {
    RequireRow(list_);
    list_->SetNewLineAt(index_, text);
}

bool TLineData::IsChanged() const {
    RequireRow(list_);
    return list_->IsChangedAt(index_);
}

// ---- TLineList ----

TLineList::TLineList()
    : oldRefs_((std::size_t{kMaxLines} + 1) * sizeof(std::uint64_t)),
      newRefs_((std::size_t{kMaxLines} + 1) * sizeof(std::uint64_t)),
      oldStore_(kOldStoreReserve),
      newSlots_{VirtualBuffer(kSlotReserve), VirtualBuffer(kSlotReserve)},
      passUndo_(kUndoReserve) {}

TLineList::~TLineList() {
    while (handles_ != nullptr) handles_->Detach();
}

void TLineList::AttachHandle(TLineData* handle) {
    handle->prev_ = nullptr;
    handle->next_ = handles_;
    if (handles_ != nullptr) handles_->prev_ = handle;
    handles_ = handle;
}

void TLineList::DetachHandle(TLineData* handle) {
    if (handle->prev_ != nullptr) {
        handle->prev_->next_ = handle->next_;
    } else {
        handles_ = handle->next_;
    }
    if (handle->next_ != nullptr) handle->next_->prev_ = handle->prev_;
    handle->prev_ = handle->next_ = nullptr;
}

std::uint64_t TLineList::OldRef(std::uint64_t offset, std::uint64_t length) {
    if (length >= kLongLength) {
        longOld_[offset] = length;
        length = kLongLength;
    }
    return offset << kLengthBits | length;
}

std::uint64_t TLineList::NewRef(std::size_t slot, std::uint64_t offset, std::uint64_t length) {
    if (length >= kLongLength) {
        longNew_[slot][offset] = length;
        length = kLongLength;
    }
    return (std::uint64_t{slot} << kSlotBits | offset) << kLengthBits | length;
}

void TLineList::PushRow(std::uint64_t oldRef) {
    if (count_ == kMaxLines) throw std::length_error("too many lines");
    // Room in both arrays first, so that a failure adds nothing.
    oldRefs_.EnsureRoom(sizeof oldRef);
    if (hasNewRefs_) newRefs_.EnsureRoom(sizeof oldRef);
    std::memcpy(oldRefs_.Extend(sizeof oldRef), &oldRef, sizeof oldRef);
    if (hasNewRefs_) {
        std::memcpy(newRefs_.Extend(sizeof kSameAsOld), &kSameAsOld, sizeof kSameAsOld);
    }
    ++count_;
}

std::uint64_t* TLineList::NewRefsForPass() {
    if (!hasNewRefs_) {
        const std::size_t bytes = std::size_t{count_} * sizeof(std::uint64_t);
        newRefs_.Clear();
        newRefs_.Extend(bytes);  // may throw; nothing has changed yet
    }
    return NewRefs();
}

std::uint64_t* TLineList::EditableNewRefs() {
    if (!hasNewRefs_) {
        std::uint64_t* refs = NewRefsForPass();
        static_assert(kSameAsOld == ~std::uint64_t{0}, "every byte of \"same as old\" is 0xFF");
        std::memset(refs, 0xFF, std::size_t{count_} * sizeof(std::uint64_t));
        hasNewRefs_ = true;
    }
    return NewRefs();
}

TLineData TLineList::AppendLine(std::string_view oldText, std::string_view newText) {
    const std::size_t offset = oldStore_.Size();
    CopyBytes(oldStore_.Extend(oldText.size()), oldText.data(), oldText.size());
    PushRow(OldRef(offset, oldText.size()));
    const std::uint32_t index = count_ - 1;
    if (newText != oldText) SetNewLineAt(index, newText);
    return TLineData(this, index);
}

void TLineList::AppendStoredLineSlowly(std::size_t offset, std::size_t length) {
    PushRow(OldRef(offset, length));
}

TLineData TLineList::FirstLine() { return count_ == 0 ? TLineData() : TLineData(this, 0); }

TLineData TLineList::LastLine() { return count_ == 0 ? TLineData() : TLineData(this, count_ - 1); }

TLineData TLineList::NextLine(const TLineData& row) {
    if (row.list_ != this || row.index_ + 1 >= count_) return {};
    return TLineData(this, row.index_ + 1);
}

TLineData TLineList::PreviousLine(const TLineData& row) {
    if (row.list_ != this || row.index_ == 0) return {};
    return TLineData(this, row.index_ - 1);
}

void TLineList::RemoveLine(TLineData& row) {
    if (row.list_ != this) throw std::invalid_argument("not a row of this list");
    const std::uint32_t gone = row.index_;
    TUpdateGuard guard(*this);
    if (IsChangedAt(gone)) --changedCount_;
    const std::size_t after = std::size_t{count_ - gone - 1} * sizeof(std::uint64_t);
    std::memmove(OldRefs() + gone, OldRefs() + gone + 1, after);
    if (hasNewRefs_) std::memmove(NewRefs() + gone, NewRefs() + gone + 1, after);
    --count_;
    oldRefs_.SetSize(std::size_t{count_} * sizeof(std::uint64_t));
    if (hasNewRefs_) newRefs_.SetSize(std::size_t{count_} * sizeof(std::uint64_t));
    ++removalGeneration_;
    RenumberHandles([gone](std::uint32_t index) {
        return index == gone ? kMaxLines : index > gone ? index - 1 : index;
    });
}

void TLineList::CloseUpdate() noexcept {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) detecting_ = false;
    if (updateDepth_ == 0 && listener_) {
        try {
            listener_();
        } catch (...) {
            // A view that fails to refresh must not take the document down with it.
        }
    }
}

void TLineList::SetEncoding(TTextEncoding encoding) {
    TUpdateGuard guard(*this);
    encoding_ = encoding;
}

bool TLineList::BeginEncodingDetection() {
    if (!detectsEncoding_) return false;
    if (!detecting_ && count_ == 0) {
        detecting_ = updateDepth_ > 0;  // ends when the outermost bracket closes
        allUtf8_ = true;
        return detecting_;
    }
    return detecting_;
}

void TLineList::NoteLoadedBytes(bool wellFormedUtf8) {
    if (!detecting_) return;
    allUtf8_ = allUtf8_ && wellFormedUtf8;
    encoding_ = allUtf8_ ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

void TLineList::SetNewLineAt(std::uint32_t index, std::string_view text) {
    const bool wasChanged = IsChangedAt(index);
    if (text == OldText(OldRefs()[index])) {
        if (wasChanged) {
            NewRefs()[index] = kSameAsOld;
            --changedCount_;
        }
        return;
    }
    std::uint64_t* news = EditableNewRefs();  // may throw; the row is still untouched
    VirtualBuffer& slot = newSlots_[currentSlot_];
    const std::size_t offset = slot.Size();
    slot.EnsureRoom(text.size());  // may throw; the row is still untouched
    const std::uint64_t ref = NewRef(currentSlot_, offset, text.size());
    if (!text.empty()) std::memcpy(slot.Extend(text.size()), text.data(), text.size());
    news[index] = ref;
    currentSlotInUse_ = true;
    if (!wasChanged) ++changedCount_;
}

void TLineList::Reset() {
    TUpdateGuard guard(*this);
    // Without the second array every NewLine is "same as old"; its memory stays for reuse.
    newRefs_.Clear();
    hasNewRefs_ = false;
    changedCount_ = 0;
    currentSlotInUse_ = false;
    longNew_[0].clear();
    longNew_[1].clear();
}

// ---- TNewTextPass ----

namespace {
std::size_t PickFreeSlot(std::size_t current, bool currentInUse,
                         const std::array<VirtualBuffer, 2>& slots) {
    // When no row uses the current slot, prefer whichever slot has more memory already
    // touched: reusing it is much cheaper than touching fresh pages.
    if (!currentInUse && slots[current].Committed() >= slots[1 - current].Committed()) {
        return current;
    }
    return 1 - current;
}
}  // namespace

TNewTextPass::TNewTextPass(TLineList& list)
    : list_(list),
      madeNewRefs_(!list.hasNewRefs_),
      newRefs_(list.NewRefsForPass()),
      slotIndex_(PickFreeSlot(list.currentSlot_, list.currentSlotInUse_, list.newSlots_)),
      slotBase_(std::uint64_t{slotIndex_} << TLineList::kSlotBits),
      slot_(list.newSlots_[slotIndex_]),
      sink_(slot_),
      undo_(list.currentSlotInUse_ ? &list.passUndo_ : nullptr) {
    slot_.Clear();
    list_.longNew_[slotIndex_].clear();
    list_.passUndo_.Clear();
}

TNewTextPass::~TNewTextPass() {
    if (committed_) return;
    if (madeNewRefs_) {
        list_.newRefs_.Clear();  // never used: every row is still "same as old"
    } else {
        const auto* undo = reinterpret_cast<const std::uint64_t*>(list_.passUndo_.Data());
        for (std::uint32_t i = 0; i < rowsDone_; ++i) {
            newRefs_[i] = undo_ != nullptr ? undo[i] : TLineList::kSameAsOld;
        }
    }
    list_.passUndo_.Clear();
    slot_.Clear();
    list_.longNew_[slotIndex_].clear();
}

void TNewTextPass::NoteLongText(std::size_t start, std::size_t length) {
    list_.longNew_[slotIndex_][start] = length;
}

void TNewTextPass::Commit() {
    assert(rowsDone_ == list_.count_ && "the changed-row count needs every row's text");
    if (slotIndex_ != list_.currentSlot_) list_.longNew_[list_.currentSlot_].clear();
    list_.currentSlot_ = slotIndex_;
    list_.currentSlotInUse_ = changedRows_ != 0;
    list_.changedCount_ = changedRows_;
    list_.passUndo_.Clear();
    if (madeNewRefs_) list_.hasNewRefs_ = true;
    committed_ = true;
}

}  // namespace stravo
