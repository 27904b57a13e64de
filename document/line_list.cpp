#include "document/line_list.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace stravo {
namespace {

constexpr std::size_t kOldStoreReserve = std::size_t{1} << 40;
constexpr std::size_t kTextBlockReserve = std::size_t{1} << 39;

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

TLineList::TRefArray::TRefArray() : refs((std::size_t{kMaxLines} + 1) * sizeof(std::uint64_t)) {}

void TLineList::TRefArray::Reuse() {
    refs.Clear();
    frozen = 0;
}

TLineList::TTextBlock::TTextBlock() : bytes(kTextBlockReserve) {}

void TLineList::TTextBlock::Reuse() {
    bytes.Clear();
    longLengths.clear();
}

template <class T>
std::shared_ptr<T> TLineList::TSpares<T>::Take() {
    std::shared_ptr<T>* best = nullptr;
    for (std::shared_ptr<T>& one : all_) {
        if (one.use_count() == 1 && (best == nullptr || one->Committed() > (*best)->Committed())) {
            best = &one;
        }
    }
    if (best != nullptr) {
        (*best)->Reuse();
        return *best;
    }
    all_.reserve(all_.size() + 1);  // may throw before anything is made
    all_.push_back(std::make_shared<T>());
    return all_.back();
}

template <class T>
void TLineList::TSpares<T>::Trim(std::size_t keep) {
    // The free ones with the most memory touched stay.
    std::stable_sort(all_.begin(), all_.end(),
                     [](const auto& a, const auto& b) { return a->Committed() > b->Committed(); });
    std::size_t free = 0;
    std::erase_if(
        all_, [&](const std::shared_ptr<T>& one) { return one.use_count() == 1 && ++free > keep; });
}

TLineList::TLineList() : oldRefs_(spareArrays_.Take()), oldStore_(kOldStoreReserve) {}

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

std::shared_ptr<TLineList::TRefArray> TLineList::TakeRefArray(std::uint32_t rows) {
    std::shared_ptr<TRefArray> array = spareArrays_.Take();
    array->refs.Extend(std::size_t{rows} * sizeof(std::uint64_t));
    return array;
}

void TLineList::Unshare(std::shared_ptr<TRefArray>& array, std::uint32_t from,
                        std::uint32_t copied) {
    if (from >= array->frozen) return;
    MakeRoomForStep(std::size_t{count_} * sizeof(std::uint64_t));
    std::shared_ptr<TRefArray> copy = TakeRefArray(count_);
    CopyBytes(copy->refs.Data(), array->refs.Data(), std::size_t{copied} * sizeof(std::uint64_t));
    array = std::move(copy);
}

void TLineList::PushRow(std::uint64_t oldRef) {
    if (count_ == kMaxLines) throw std::length_error("too many lines");
    // Room in both arrays first, so that a failure adds nothing.
    Unshare(oldRefs_, count_);
    if (newRefs_) Unshare(newRefs_, count_);
    oldRefs_->refs.EnsureRoom(sizeof oldRef);
    if (newRefs_) newRefs_->refs.EnsureRoom(sizeof oldRef);
    std::memcpy(oldRefs_->refs.Extend(sizeof oldRef), &oldRef, sizeof oldRef);
    if (newRefs_) {
        std::memcpy(newRefs_->refs.Extend(sizeof kSameAsOld), &kSameAsOld, sizeof kSameAsOld);
    }
    ++count_;
}

std::uint64_t* TLineList::EditableNewRefs(std::uint32_t from) {
    if (!newRefs_) {
        std::shared_ptr<TRefArray> made = TakeRefArray(count_);  // may throw
        static_assert(kSameAsOld == ~std::uint64_t{0}, "every byte of \"same as old\" is 0xFF");
        std::memset(made->refs.Data(), 0xFF, std::size_t{count_} * sizeof(std::uint64_t));
        newRefs_ = std::move(made);
    } else {
        Unshare(newRefs_, from);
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
    Unshare(oldRefs_, gone);  // may throw: nothing has changed yet
    if (newRefs_) Unshare(newRefs_, gone);
    NoteRowsTouched(gone);
    if (IsChangedAt(gone)) --changedCount_;
    const std::size_t after = std::size_t{count_ - gone - 1} * sizeof(std::uint64_t);
    std::memmove(OldRefs() + gone, OldRefs() + gone + 1, after);
    if (newRefs_) std::memmove(NewRefs() + gone, NewRefs() + gone + 1, after);
    --count_;
    oldRefs_->refs.SetSize(std::size_t{count_} * sizeof(std::uint64_t));
    if (newRefs_) newRefs_->refs.SetSize(std::size_t{count_} * sizeof(std::uint64_t));
    ++removalGeneration_;
    RenumberHandles([gone](std::uint32_t index) {
        return index == gone ? kMaxLines : index > gone ? index - 1 : index;
    });
}

void TLineList::CloseUpdate() noexcept {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ != 0) return;
    detecting_ = false;
    FinishAction();
    if (listener_) {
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
    if (text == NewLineAt(index)) return;  // nothing changes
    if (text == OldText(OldRefs()[index])) {
        EditableNewRefs(index)[index] = kSameAsOld;  // may throw; the row is still untouched
        --changedCount_;
        NoteRowsTouched(index);
        return;
    }
    const bool wasChanged = IsChangedAt(index);
    // Room first, so that a failure leaves the row untouched.
    std::uint64_t* news = EditableNewRefs(index);
    if (!texts_) texts_ = spareBlocks_.Take();
    VirtualBuffer& block = texts_->bytes;
    const std::size_t offset = block.Size();
    block.EnsureRoom(text.size());
    std::uint64_t length = text.size();
    if (length >= kLongLength) {
        texts_->longLengths[offset] = length;
        length = kLongLength;
    }
    if (!text.empty()) std::memcpy(block.Extend(text.size()), text.data(), text.size());
    news[index] = std::uint64_t{offset} << kLengthBits | length;
    if (!wasChanged) ++changedCount_;
    NoteRowsTouched(index);
}

void TLineList::Reset() {
    TUpdateGuard guard(*this);
    if (changedCount_ != 0) rowsTouched_ = true;
    // Without the second array every NewLine is "same as old"; its memory goes back to the
    // spares unless the history keeps it.
    newRefs_.reset();
    texts_.reset();
    changedCount_ = 0;
}

// ---- The history ----

TLineList::TRowsState TLineList::CurrentState() const {
    return {count_, changedCount_, oldRefs_, newRefs_, texts_};
}

void TLineList::PutState(TRowsState&& state) {
    count_ = state.count;
    changedCount_ = state.changedCount;
    oldRefs_ = std::move(state.oldRefs);
    newRefs_ = std::move(state.newRefs);
    texts_ = std::move(state.texts);
    // Appending goes on after the rows in use, whatever a later state had there.
    oldRefs_->refs.SetSize(std::size_t{count_} * sizeof(std::uint64_t));
    if (newRefs_) newRefs_->refs.SetSize(std::size_t{count_} * sizeof(std::uint64_t));
}

void TLineList::Freeze(const TRowsState& state) {
    state.oldRefs->frozen = std::max(state.oldRefs->frozen, state.count);
    if (state.newRefs) state.newRefs->frozen = std::max(state.newRefs->frozen, state.count);
}

void TLineList::Thaw() {
    oldRefs_->frozen = 0;
    if (newRefs_) newRefs_->frozen = 0;
    auto freezeShared = [&](const TRowsState& state) {
        if (state.oldRefs == oldRefs_ || (newRefs_ && state.newRefs == newRefs_)) Freeze(state);
    };
    for (const auto* steps : {&undo_, &redo_}) {
        for (const TRowsState& state : *steps) freezeShared(state);
    }
    if (start_.oldRefs) freezeShared(start_);
}

bool TLineList::DiffersFrom(const TRowsState& state) const {
    if (count_ != state.count) return true;
    const auto* olds = reinterpret_cast<const std::uint64_t*>(state.oldRefs->refs.Data());
    const auto* news = state.newRefs
                           ? reinterpret_cast<const std::uint64_t*>(state.newRefs->refs.Data())
                           : nullptr;
    for (std::uint32_t i = 0; i < count_; ++i) {
        const std::string_view old = OldText(olds[i]);
        if (olds[i] != OldRefs()[i] && old != OldLineAt(i)) return true;
        const std::uint64_t ref = news != nullptr ? news[i] : kSameAsOld;
        if ((ref == kSameAsOld ? old : TextIn(*state.texts, ref)) != NewLineAt(i)) return true;
    }
    return false;
}

void TLineList::BeginAction() noexcept {
    if (movingThroughHistory_) return;
    start_ = CurrentState();
    Freeze(start_);
    rowsTouched_ = false;
}

void TLineList::FinishAction() noexcept {
    if (movingThroughHistory_) return;
    TRowsState before = std::move(start_);
    start_ = {};
    try {
        // Touched rows may have been changed back within the action: then it is no step.
        if (count_ != before.count || (rowsTouched_ && DiffersFrom(before))) {
            redo_.clear();
            undo_.push_back(std::move(before));
            FitHistory();
        }
    } catch (...) {
        // No room to keep the step: the history starts again from here.
        undo_.clear();
        redo_.clear();
    }
    before = {};
    Thaw();
    spareArrays_.Trim(2);
    spareBlocks_.Trim(1);
}

std::size_t TLineList::HistoryBytes() const {
    // What only kept states hold: the list's own arrays and block are not the history's.
    std::unordered_map<const void*, std::size_t> held;
    auto note = [&](const void* what, std::size_t bytes) {
        if (what == oldRefs_.get() || what == newRefs_.get() || what == texts_.get()) return;
        std::size_t& most = held[what];
        most = std::max(most, bytes);
    };
    for (const auto* steps : {&undo_, &redo_}) {
        for (const TRowsState& state : *steps) {
            const std::size_t refBytes = std::size_t{state.count} * sizeof(std::uint64_t);
            note(state.oldRefs.get(), refBytes);
            if (state.newRefs) note(state.newRefs.get(), refBytes);
            if (state.texts) note(state.texts.get(), state.texts->bytes.Size());
        }
    }
    std::size_t bytes = 0;
    for (const auto& [what, size] : held) bytes += size;
    return bytes;
}

std::size_t TLineList::Budget() const {
    if (historyBudget_ != 0) return historyBudget_;
    const std::size_t physical = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) *
                                 static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE));
    return std::min(std::max(std::size_t{256} << 20, 2 * oldStore_.Size()), physical / 4);
}

void TLineList::FitHistory() {
    while (undo_.size() + redo_.size() > MaxSteps() && !undo_.empty()) undo_.pop_front();
    const std::size_t budget = Budget();
    while (!undo_.empty() && HistoryBytes() > budget) undo_.pop_front();
}

void TLineList::MakeRoomForStep(std::size_t bytes) {
    const std::size_t budget = Budget();
    while (!undo_.empty() && HistoryBytes() + bytes > budget) undo_.pop_front();
}

TLineList& TLineList::MakeRoomForRewrite() {
    // The references and texts a rewrite replaces go to the history.
    MakeRoomForStep((newRefs_ ? std::size_t{count_} * sizeof(std::uint64_t) : 0) +
                    (texts_ ? texts_->bytes.Size() : 0));
    return *this;
}

bool TLineList::MoveThroughHistory(std::deque<TRowsState>& from, std::deque<TRowsState>& to) {
    if (updateDepth_ != 0) throw std::logic_error("undo or redo inside an update bracket");
    if (from.empty()) return false;
    to.emplace_back();             // room first, so that a failure changes nothing
    movingThroughHistory_ = true;  // the bracket below notifies but makes no step
    {
        TUpdateGuard guard(*this);
        to.back() = CurrentState();
        PutState(std::move(from.back()));
        from.pop_back();
        while (handles_ != nullptr) handles_->Detach();
        ++removalGeneration_;
        Thaw();
    }
    movingThroughHistory_ = false;
    return true;
}

bool TLineList::Undo() { return MoveThroughHistory(undo_, redo_); }

bool TLineList::Redo() { return MoveThroughHistory(redo_, undo_); }

// ---- TNewTextPass ----

TNewTextPass::TNewTextPass(TLineList& list)
    : list_(list.MakeRoomForRewrite()),
      refArray_(list.TakeRefArray(list.count_)),  // may throw; nothing has changed yet
      newRefs_(reinterpret_cast<std::uint64_t*>(refArray_->refs.Data())),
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
    if (differs_) list_.rowsTouched_ = true;
}

}  // namespace stravo
