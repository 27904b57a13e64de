/*
 * Keeps each row as two references: one to its old text in a store that grows at its end, one to
 * its new text in a separate block, or a marker when both texts are equal. Reference arrays and
 * blocks are shared with the history's kept states, so an edit appends its text and then either
 * copies an array that such a state still reads or records the reference it overwrites as a patch.
 * SettleStart runs before any row change that is not a patch. Closing the outermost update bracket
 * finishes the action and then calls the listener. Arrays and blocks that nobody else holds are
 * used again through the spares.
 */
#include "document/line_list.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace stravo {
namespace {

// Reserves of address space, not memory in use: 1 TiB for the old texts and 512 GiB for each block
// of new ones.
constexpr std::size_t kOldStoreReserve = std::size_t{1} << 40;
constexpr std::size_t kTextBlockReserve = std::size_t{1} << 39;

}  // namespace

// ---- TLineList ----

TRefArray::TRefArray() : refs((std::size_t{TLineList::kMaxLines} + 1) * sizeof(TTextRef)) {}

// Only for an array that no list or state holds any more: with no reader left, nothing in it is
// frozen.
void TRefArray::Reuse() {
    refs.Clear();
    frozen = 0;
}

TTextBlock::TTextBlock() : bytes(kTextBlockReserve, TBlockUse::Text) {}

void TTextBlock::Reuse() {
    bytes.Clear();
    longLengths.clear();
}

// A spare is free when its use count is 1, the spares' own pointer. Of the free ones, the one with
// the most committed memory is taken, so that memory already touched serves again.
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
    // The use count is tested first, so those in use are neither counted nor erased. With keep 1
    // and two free ones, the larger raises the count to 1 and stays, the smaller raises it to 2
    // and goes.
    std::erase_if(
        all_, [&](const std::shared_ptr<T>& one) { return one.use_count() == 1 && ++free > keep; });
}

// The first array comes out of spareArrays_, so that member must be declared before oldRefs_.
TLineList::TLineList()
    : oldRefs_(spareArrays_.Take()),
      oldStore_(kOldStoreReserve, TBlockUse::Text),
      sources_(std::make_shared<const std::vector<std::string>>()) {}

TLineList::~TLineList() = default;

// A length of kLongLength or more is also noted by offset, and has to be in the map before the
// text is read through the reference.
TTextRef TLineList::OldRef(std::uint64_t offset, std::uint64_t length) {
    if (length >= TTextRef::kLongLength) longOld_[offset] = length;
    return TTextRef::At(offset, length);
}

// Sizes the array for the rows but writes no references: the caller must fill all of them.
std::shared_ptr<TRefArray> TLineList::TakeRefArray(std::uint32_t rows) {
    std::shared_ptr<TRefArray> array = spareArrays_.Take();
    array->refs.Extend(std::size_t{rows} * sizeof(TTextRef));
    return array;
}

void TLineList::TrimSpares() {
    spareArrays_.Trim(2);  // a removal replaces both reference arrays
    spareBlocks_.Trim(1);
}

// Gives the list its own copy of an array when a kept state reads row `from` or a later one;
// otherwise the array stays shared.
void TLineList::Unshare(std::shared_ptr<TRefArray>& array, std::uint32_t from, std::uint32_t copied,
                        std::uint32_t rows) {
    // With 10 rows frozen, a write at row 10 or later needs no copy, since kept states read rows 0
    // to 9 only; a write at row 8 does.
    if (from >= array->frozen) return;
    MakeRoomForStep(std::size_t{rows} * sizeof(TTextRef));
    std::shared_ptr<TRefArray> copy = TakeRefArray(rows);
    CopyBytes(copy->refs.Data(), array->refs.Data(), std::size_t{copied} * sizeof(TTextRef));
    array = std::move(copy);
}

void TLineList::PushRow(TTextRef oldRef) {
    if (count_ == kMaxLines) throw std::length_error("too many lines");
    SettleStart();
    // Room in both arrays first, so that a failure adds nothing.
    Unshare(oldRefs_, count_);
    if (newRefs_) Unshare(newRefs_, count_);
    oldRefs_->refs.EnsureRoom(sizeof oldRef);
    if (newRefs_) newRefs_->refs.EnsureRoom(sizeof oldRef);
    std::memcpy(oldRefs_->refs.Extend(sizeof oldRef), &oldRef, sizeof oldRef);
    if (newRefs_) {
        const TTextRef same = TTextRef::SameAsOld();
        std::memcpy(newRefs_->refs.Extend(sizeof same), &same, sizeof same);
    }
    ++count_;
}

// Skips Unshare even where the array is frozen: the caller must keep the former reference as a
// patch, from which the earlier rows can be restored.
TTextRef* TLineList::PatchableNewRefs() {
    if (newRefs_) return NewRefs();
    return EditableNewRefs(0);
}

// The caller may write rows from `from` on, and no earlier ones, since those may still be shared
// with a kept state.
TTextRef* TLineList::EditableNewRefs(std::uint32_t from) {
    if (!newRefs_) {
        std::shared_ptr<TRefArray> made = TakeRefArray(count_);  // may throw
        // Every byte of a "same as old" reference has this one value, so filling bytes marks all
        // rows unchanged.
        std::memset(made->refs.Data(), TTextRef::kSameAsOldByte,
                    std::size_t{count_} * sizeof(TTextRef));
        newRefs_ = std::move(made);
    } else {
        Unshare(newRefs_, from);
    }
    return NewRefs();
}

std::uint32_t TLineList::AppendLine(std::string_view oldText, std::string_view newText) {
    const std::size_t offset = oldStore_.Size();
    CopyBytes(oldStore_.Extend(oldText.size()), oldText.data(), oldText.size());
    PushRow(OldRef(offset, oldText.size()));
    storeEnd_ = oldStore_.Size();  // also outside an update bracket
    const std::uint32_t index = count_ - 1;
    if (newText != oldText) SetNewLineAt(index, newText);
    return index;
}

void TLineList::AppendStoredLineSlowly(std::size_t offset, std::size_t length) {
    PushRow(OldRef(offset, length));
}

// Brackets nest, and only the close that brings the depth to zero does the work; a close without
// an open bracket is ignored.
void TLineList::CloseUpdate() noexcept {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ != 0) return;
    FinishAction();
    // The steps go first: that releases their arrays and blocks, which Thaw can then unfreeze and
    // TrimSpares can count as free.
    if (!keepsHistory_ && (history_.UndoCount() != 0 || history_.RedoCount() != 0)) {
        history_.Clear();
        Thaw();
        TrimSpares();
    }
    if (listener_) {
        try {
            listener_();
        } catch (...) {
            // A view that fails to refresh must not take the document down with it.
        }
    }
}

// Changes only the format, not the bytes of the rows; ConvertTo is what rewrites the texts.
void TLineList::SetFileEncoding(TFileEncoding encoding) {
    TUpdateGuard guard(*this);
    format_.encoding = encoding;
}

void TLineList::SetEncoding(TTextEncoding encoding) {
    if (encoding != Encoding()) SetFileEncoding(PlainFileEncoding(encoding));
}

void TLineList::SetLineEnd(TLineEnd lineEnd) {
    TUpdateGuard guard(*this);
    format_.lineEnd = lineEnd;
    format_.mixedLineEnds = false;
}

void TLineList::AddSourceFile(std::string path) {
    if (updateDepth_ == 0) throw std::logic_error("AddSourceFile outside an update bracket");
    SettleStart();
    // Kept states may share the current vector, so the path is added to a copy.
    auto sources = std::make_shared<std::vector<std::string>>(*sources_);
    sources->push_back(std::move(path));
    sources_ = std::move(sources);
    sourcesStepped_ = true;
}

void TLineList::TakeFileFormat(TFileEncoding encoding, const TLineEndsFound& lineEnds) {
    SettleStart();
    formatDecided_ = true;
    TTextFormat format;
    format.encoding = encoding;
    // With detection off, the rows keep their encoding: a file whose rows would need another one
    // gets the plain file form of the present encoding.
    if (!detectsEncoding_ && RowEncoding(encoding) != Encoding()) {
        format.encoding = PlainFileEncoding(Encoding());
    }
    format.lineEnd = lineEnds.Any() ? lineEnds.first : TLineEnd::CrLf;
    format.mixedLineEnds = lineEnds.Mixed();
    // Compared before the assignment below, so that a file of the same format does not count as a
    // format change.
    if (format != format_) formatStepped_ = true;
    format_ = format;
}

// The index is kept counted from zero, while the message counts from one: index 0 reads "row 1".
TRowDoesNotFit::TRowDoesNotFit(std::uint32_t index)
    : std::runtime_error("row " + std::to_string(index + 1) +
                         " holds a character that Windows-1252 lacks"),
      index_(index) {}

void TLineList::ConvertTo(TTextEncoding to) {
    if (to == Encoding()) return;
    TUpdateGuard guard(*this);
    SettleStart();
    if (to == TTextEncoding::Windows1252) {
        // All rows are checked before any is converted, so a character that does not fit stops the
        // action with the rows untouched.
        for (std::uint32_t i = 0; i < count_; ++i) {
            if (i % kRowsPerCheckIn == 0) CheckIn(i, count_);
            if (!FitsWindows1252(OldLineAt(i)) || !FitsWindows1252(NewLineAt(i))) {
                throw TRowDoesNotFit(i);
            }
        }
    }
    // The converted old texts go after the store's bytes and the new ones to a free block;
    // the list takes them only once every row is done.
    const std::size_t storeBefore = oldStore_.Size();
    try {
        std::shared_ptr<TRefArray> olds = TakeRefArray(count_);
        std::shared_ptr<TRefArray> news = newRefs_ ? TakeRefArray(count_) : nullptr;
        // With no changed row every reference is "same as old", so the loop never reaches for the
        // missing block. This relies on changedCount_ being exact.
        std::shared_ptr<TTextBlock> block = changedCount_ != 0 ? spareBlocks_.Take() : nullptr;
        TTextRef* toOld = olds->Refs();
        TTextRef* toNew = news ? news->Refs() : nullptr;
        for (std::uint32_t i = 0; i < count_; ++i) {
            if (i % kRowsPerCheckIn == 0) CheckIn(i, count_);
            const std::string_view old = OldLineAt(i);
            // Makes room for the largest possible result, then SetSize keeps only what was
            // written. `old` points into this same store and is read after the call, so growing
            // must not move the bytes.
            oldStore_.EnsureRoom(MaxConvertedSize(old.size(), to));
            const std::size_t at = oldStore_.Size();
            const std::size_t length = ConvertText(old, to, oldStore_.Data() + at);
            toOld[i] = OldRef(at, length);
            oldStore_.SetSize(at + length);
            if (toNew == nullptr) continue;
            const TTextRef ref = NewRefs()[i];
            toNew[i] = ref;
            if (ref.IsSameAsOld()) continue;  // conversion keeps equal texts equal
            const std::string_view text = NewText(ref);
            TVirtualBuffer& bytes = block->bytes;
            bytes.EnsureRoom(MaxConvertedSize(text.size(), to));
            const std::size_t start = bytes.Size();
            const std::uint64_t size = ConvertText(text, to, bytes.Data() + start);
            bytes.SetSize(start + size);
            if (size >= TTextRef::kLongLength) block->longLengths[start] = size;
            toNew[i] = TTextRef::At(start, size);
        }
        // Moving these pointers cannot throw, so the list has either all of the converted rows or
        // none of them.
        oldRefs_ = std::move(olds);
        newRefs_ = std::move(news);
        texts_ = std::move(block);
    } catch (...) {
        // The rows still use their former references, which lie below this size, so only converted
        // texts are cut off.
        oldStore_.SetSize(storeBefore);
        throw;
    }
    format_.encoding = PlainFileEncoding(to);
    formatStepped_ = true;
    rowsTouched_ = true;
}

// The new text is appended, never written over the former one, so the former reference stays
// readable for a patch or a kept state.
void TLineList::SetNewLineAt(std::uint32_t index, std::string_view text) {
    if (text == NewLineAt(index)) return;  // nothing changes
    // While an action only edits rows that stood as it began, it writes them in place and
    // keeps what it overwrites: a step as small as the edit.
    const bool patch = patching_ && count_ == start_.count;
    if (!patch) SettleStart();
    // Room for the patch is made before the row is written, so the push_back afterwards cannot
    // fail and leave an edit unrecorded. The capacity grows 8, 16, 32 and so on.
    if (patch && patches_.size() == patches_.capacity()) {
        patches_.reserve(std::max<std::size_t>(8, 2 * patches_.size()));
    }
    // Room first, so that a failure leaves the row untouched.
    TTextRef* news = patch ? PatchableNewRefs() : EditableNewRefs(index);
    const TTextRef former = news[index];
    if (text == OldText(OldRefs()[index])) {
        news[index] = TTextRef::SameAsOld();
        // The row did count as changed: its text differed from `text`, which equals the old text.
        --changedCount_;
        NoteRowsTouched(index);
        if (patch) patches_.push_back({index, former});
        return;
    }
    // Read before the reference is overwritten, so that a second edit of a changed row does not
    // count it twice.
    const bool wasChanged = IsChangedAt(index);
    if (!texts_) texts_ = spareBlocks_.Take();
    TVirtualBuffer& block = texts_->bytes;
    const std::size_t offset = block.Size();
    block.EnsureRoom(text.size());
    if (text.size() >= TTextRef::kLongLength) texts_->longLengths[offset] = text.size();
    if (!text.empty()) std::memcpy(block.Extend(text.size()), text.data(), text.size());
    // An empty text gets a real reference of length 0, which differs from "same as old".
    news[index] = TTextRef::At(offset, text.size());
    if (!wasChanged) ++changedCount_;
    NoteRowsTouched(index);
    if (patch) patches_.push_back({index, former});
}

void TLineList::Reset() {
    TUpdateGuard guard(*this);
    SettleStart();
    // Tested before the count is cleared; with no changed row, the rows read the same afterwards.
    if (changedCount_ != 0) rowsTouched_ = true;
    // Without the second array every NewLine is "same as old"; its memory goes back to the
    // spares unless the history keeps it.
    newRefs_.reset();
    texts_.reset();
    changedCount_ = 0;
}

}  // namespace stravo
