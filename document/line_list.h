#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/text_encoding.h"
#include "document/text_sink.h"
#include "document/virtual_buffer.h"

namespace stravo {

class TLineList;

/// A handle to one row of a TLineList. It keeps pointing at the same row, whatever is
/// appended or removed elsewhere, for as long as that row is in the list; once the row is
/// removed the handle is none. A default-constructed handle is none.
class TLineData {
  public:
    TLineData() = default;
    TLineData(const TLineData& other);
    TLineData& operator=(const TLineData& other);
    ~TLineData();

    explicit operator bool() const { return list_ != nullptr; }
    /// Same list, same row.
    bool operator==(const TLineData& other) const {
        return list_ == other.list_ && (list_ == nullptr || index_ == other.index_);
    }

    /// The line as loaded; never changes.
    std::string_view OldLine() const;
    /// The line as edited.
    std::string_view NewLine() const;
    void SetNewLine(std::string_view text);
    /// The row's position in the list, counting from 0.
    std::uint32_t Index() const { return index_; }
    /// OldLine and NewLine differ in length or in a byte.
    bool IsChanged() const;

  private:
    friend class TLineList;
    TLineData(TLineList* list, std::uint32_t index);
    void Attach(TLineList* list, std::uint32_t index);
    void Detach();

    TLineList* list_ = nullptr;
    std::uint32_t index_ = 0;
    TLineData* prev_ = nullptr;
    TLineData* next_ = nullptr;
};

/// The ordered rows of the document, each with the text it was loaded with (OldLine) and its
/// edited text (NewLine).
///
/// Storage is built for files of millions of lines: a loaded row is 8 bytes, an edited one 16;
/// OldLine texts are the loaded file's bytes, read once into one store; a NewLine equal to its
/// OldLine takes no space; edited texts live in two large blocks that whole-list rewrites use in
/// turn, so the memory of one command is reused by the next.
class TLineList {
  public:
    static constexpr std::uint32_t kMaxLines = 0xFFFFFFFFu;

    TLineList();
    ~TLineList();
    TLineList(const TLineList&) = delete;
    TLineList& operator=(const TLineList&) = delete;

    /// A new last row with the given texts and Index equal to the former row count.
    TLineData AppendLine(std::string_view oldText, std::string_view newText);
    TLineData FirstLine();
    TLineData NextLine(const TLineData& row);
    TLineData LastLine();
    TLineData PreviousLine(const TLineData& row);
    /// Removes the row; later rows move up and their Index drops by one. `row` becomes none.
    void RemoveLine(TLineData& row);
    std::uint32_t LineCount() const { return count_; }

    /// Opens an update bracket; brackets nest.
    void OpenUpdate() { ++updateDepth_; }
    /// Closes the innermost bracket; closing the outermost one notifies the listener.
    void CloseUpdate() noexcept;
    int UpdateDepth() const { return updateDepth_; }
    /// Called once each time the outermost update bracket closes. Must not throw.
    void SetUpdateListener(std::function<void()> listener) { listener_ = std::move(listener); }
    /// Whether an update listener is set.
    bool HasUpdateListener() const noexcept { return static_cast<bool>(listener_); }
    /// How the rows' bytes stand for characters; Windows-1252 until a load chooses.
    TTextEncoding Encoding() const { return encoding_; }
    /// Changes how the bytes are read, not a byte of them; notifies the listener once.
    void SetEncoding(TTextEncoding encoding);
    /// Whether a load into the empty list chooses the encoding (on unless a caller fixes it).
    void SetDetectsEncoding(bool detects) { detectsEncoding_ = detects; }
    /// Called by a loader before it adds rows: true when what it reads decides the encoding,
    /// that is when the list was empty as the outermost update bracket's action began (a
    /// drop of several files is one action).
    bool BeginEncodingDetection();
    /// Called by a loader that detects, once its bytes are read: UTF-8 while every byte the
    /// action read into rows is well-formed UTF-8, else Windows-1252.
    void NoteLoadedBytes(bool wellFormedUtf8);
    /// Grows by one whenever rows are removed, so that a view can tell a removal from edits.
    std::uint64_t RemovalGeneration() const { return removalGeneration_; }

    std::string_view OldLineAt(std::uint32_t index) const { return OldText(OldRefs()[index]); }
    std::string_view NewLineAt(std::uint32_t index) const {
        const std::uint64_t ref = NewRefAt(index);
        return ref == kSameAsOld ? OldText(OldRefs()[index]) : NewText(ref);
    }
    /// A NewLine equal to its OldLine is always stored as "same as old", so this is O(1).
    bool IsChangedAt(std::uint32_t index) const { return NewRefAt(index) != kSameAsOld; }
    /// The rows whose NewLine differs from their OldLine, kept as rows change: O(1).
    std::uint32_t ChangedCount() const { return changedCount_; }
    void SetNewLineAt(std::uint32_t index, std::string_view text);

    /// "&Reset": every NewLine back to its OldLine, in one update bracket.
    void Reset();

    /// Rewrites every NewLine in list order, in one update bracket. `rule(text, index, out)`
    /// writes the row's new text into `out`, given its current NewLine. The rows change only
    /// once every rule call has succeeded: if one throws, no row has changed.
    template <class Rule>
    void RewriteNewLines(Rule&& rule);

    /// Removes, in one update bracket and one pass, each row for which `remove(index)` is
    /// true; `remove` is asked once per row, first to last, with the row's Index before the
    /// removal, and may read that row (earlier rows may already have moved). The rows left
    /// are those a last-to-first walk removing the same rows leaves, in the same order, with
    /// Index renumbered from 0.
    template <class Predicate>
    void RemoveLinesIf(Predicate&& remove);

    /// The store that holds OldLine texts. Loaders read a file's bytes into it and then add
    /// rows over those bytes with AppendStoredLine, so that a loaded text is never copied.
    VirtualBuffer& OldTextStore() { return oldStore_; }
    const VirtualBuffer& OldTextStore() const { return oldStore_; }
    /// A new last row whose OldLine and NewLine are `length` bytes of the old text store,
    /// starting at `offset`.
    void AppendStoredLine(std::size_t offset, std::size_t length) {
        // Inline: a large file adds millions of rows through here.
        if (length < kLongLength && count_ != kMaxLines && !hasNewRefs_ &&
            oldRefs_.Committed() - oldRefs_.Size() >= sizeof(std::uint64_t)) {
            const std::uint64_t ref = std::uint64_t{offset} << kLengthBits | length;
            std::memcpy(oldRefs_.Extend(sizeof ref), &ref, sizeof ref);
            ++count_;
            return;
        }
        AppendStoredLineSlowly(offset, length);
    }

  private:
    friend class TLineData;
    friend class TNewTextPass;

    // A row is two references: its OldLine's, offset in the old store << 24 | length (or
    // kLongLength), and its NewLine's, kSameAsOld or slot offset << 24 | length (or
    // kLongLength). They stand in two arrays, and the second is made only when a row is
    // first edited: until then every NewLine is the same as its OldLine, and a loaded row
    // takes 8 bytes.
    static constexpr std::uint64_t kSameAsOld = ~std::uint64_t{0};
    static constexpr std::uint64_t kLengthBits = 24;
    static constexpr std::uint64_t kLongLength = (std::uint64_t{1} << kLengthBits) - 1;
    static constexpr std::uint64_t kSlotBits = 39;  // offsets below 2^40; bit 39 picks the slot

    std::uint64_t* OldRefs() { return reinterpret_cast<std::uint64_t*>(oldRefs_.Data()); }
    const std::uint64_t* OldRefs() const {
        return reinterpret_cast<const std::uint64_t*>(oldRefs_.Data());
    }
    /// The NewLine references; meaningful only while hasNewRefs_ (or inside a pass).
    std::uint64_t* NewRefs() { return reinterpret_cast<std::uint64_t*>(newRefs_.Data()); }
    const std::uint64_t* NewRefs() const {
        return reinterpret_cast<const std::uint64_t*>(newRefs_.Data());
    }
    std::uint64_t NewRefAt(std::uint32_t index) const {
        return hasNewRefs_ ? NewRefs()[index] : kSameAsOld;
    }
    /// The NewLine references, made first (all "same as old") if there were none; throws
    /// std::bad_alloc, with nothing changed, when there is no memory for them.
    std::uint64_t* EditableNewRefs();
    /// The NewLine references for a pass that writes every row's. When there are none, room
    /// for them is made but left unwritten, and they stay unused (every NewLine still reads
    /// as its OldLine) until the pass commits.
    std::uint64_t* NewRefsForPass();
    std::string_view OldText(std::uint64_t ref) const {
        const std::uint64_t offset = ref >> kLengthBits;
        std::uint64_t length = ref & kLongLength;
        if (length == kLongLength) length = longOld_.at(offset);
        return {oldStore_.Data() + offset, length};
    }
    std::string_view NewText(std::uint64_t ref) const {
        const std::uint64_t offset = ref >> kLengthBits;
        const std::size_t slot = offset >> kSlotBits;
        const std::uint64_t inSlot = offset & ((std::uint64_t{1} << kSlotBits) - 1);
        std::uint64_t length = ref & kLongLength;
        if (length == kLongLength) length = longNew_[slot].at(inSlot);
        return {newSlots_[slot].Data() + inSlot, length};
    }
    std::uint64_t OldRef(std::uint64_t offset, std::uint64_t length);
    std::uint64_t NewRef(std::size_t slot, std::uint64_t offset, std::uint64_t length);
    void PushRow(std::uint64_t oldRef);
    void AppendStoredLineSlowly(std::size_t offset, std::size_t length);
    void AttachHandle(TLineData* handle);
    void DetachHandle(TLineData* handle);
    /// Moves live handles after a removal: `newIndexOf(old)` gives the new index, or
    /// kMaxLines for a removed row.
    template <class Map>
    void RenumberHandles(Map&& newIndexOf);

    VirtualBuffer oldRefs_;
    VirtualBuffer newRefs_;
    bool hasNewRefs_ = false;
    VirtualBuffer oldStore_;
    std::array<VirtualBuffer, 2> newSlots_;
    // Rows refer to edited texts in slot currentSlot_ only; the other slot is free and takes
    // the next whole-list rewrite.
    std::size_t currentSlot_ = 0;
    bool currentSlotInUse_ = false;
    VirtualBuffer passUndo_;  // a rewrite pass's undo log
    std::unordered_map<std::uint64_t, std::uint64_t> longOld_;
    std::array<std::unordered_map<std::uint64_t, std::uint64_t>, 2> longNew_;
    std::uint32_t count_ = 0;
    std::uint32_t changedCount_ = 0;
    int updateDepth_ = 0;
    TTextEncoding encoding_ = TTextEncoding::Windows1252;
    bool detectsEncoding_ = true;
    bool detecting_ = false;  // this outermost bracket's loads decide the encoding
    bool allUtf8_ = true;
    std::uint64_t removalGeneration_ = 0;
    std::function<void()> listener_;
    TLineData* handles_ = nullptr;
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

/// One whole-list rewrite of the NewLine texts. New texts go to the free slot and each row
/// switches to its new text as soon as it is written; an abandoned pass puts every row it
/// switched back (to "same as old", or from an undo log where rows had edits before), so a
/// failing pass changes nothing.
class TNewTextPass {
  public:
    explicit TNewTextPass(TLineList& list);
    ~TNewTextPass();
    TNewTextPass(const TNewTextPass&) = delete;
    TNewTextPass& operator=(const TNewTextPass&) = delete;

    /// The sink for the next row's text, empty.
    TextSink& BeginRow() {
        sink_.Start(slot_.Size());
        return sink_;
    }
    /// Makes the text written since BeginRow row `index`'s new text; rows come in order.
    [[gnu::always_inline]] void EndRow(std::uint32_t index) {
        const std::size_t start = sink_.StartOffset();
        const std::string_view text = sink_.Text();
        std::uint64_t& newRef = newRefs_[index];
        if (undo_ != nullptr) PushUndo(newRef);
        if (SameText(text, list_.OldText(list_.OldRefs()[index]))) {
            slot_.SetSize(start);  // equal to the old text: stored as "same as old"
            newRef = TLineList::kSameAsOld;
        } else {
            if (text.size() >= TLineList::kLongLength) NoteLongText(start, text.size());
            newRef = (slotBase_ | start) << TLineList::kLengthBits |
                     std::min<std::uint64_t>(text.size(), TLineList::kLongLength);
            slot_.SetSize(start + text.size());
            ++changedRows_;
        }
        rowsDone_ = index + 1;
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
    void PushUndo(std::uint64_t ref) {
        undo_->EnsureRoom(sizeof ref);
        std::memcpy(undo_->Data() + undo_->Size(), &ref, sizeof ref);
        undo_->SetSize(undo_->Size() + sizeof ref);
    }
    void NoteLongText(std::size_t start, std::size_t length);

    class SlotSink final : public TextSink {
      public:
        explicit SlotSink(VirtualBuffer& slot) : slot_(slot) {}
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
        VirtualBuffer& slot_;
        std::size_t start_ = 0;
    };

    TLineList& list_;
    // No row had a NewLine reference before this pass: the list takes the array the pass
    // writes only when the pass commits.
    bool madeNewRefs_;
    std::uint64_t* newRefs_;  // the list's, made before the pass; no row comes or goes during it
    std::size_t slotIndex_;
    std::uint64_t slotBase_;
    VirtualBuffer& slot_;
    SlotSink sink_;
    // The rows' former references, kept only where rows had edits: otherwise every row was
    // "same as old" and that is what an abandoned pass puts back.
    VirtualBuffer* undo_;
    std::uint32_t rowsDone_ = 0;
    bool committed_ = false;
    std::uint32_t changedRows_ = 0;  // among the rows written so far
    std::size_t nextSizeCheck_ = kFirstSizeCheck;
    // A result this small fits without asking.
    static constexpr std::size_t kFirstSizeCheck = std::size_t{64} << 20;
};

template <class RowRule>
void TNewTextPass::CheckTheRestFits(std::uint32_t done, RowRule&& rowRule) {
    nextSizeCheck_ = slot_.Size() * 2;
    const std::uint32_t left = list_.count_ - done;
    const std::size_t undoBytes = undo_ != nullptr ? std::size_t{left} * sizeof(std::uint64_t) : 0;
    const std::size_t room = VirtualBuffer::CommitRoom() + (slot_.Committed() - slot_.Size());
    if (undoBytes > room) throw std::bad_alloc();
    const double foretold = static_cast<double>(slot_.Size()) / done * left;
    if (foretold <= static_cast<double>(room - undoBytes)) return;
    VirtualBuffer scratch(std::size_t{1} << 39);
    SlotSink sink(scratch);
    std::size_t needed = undoBytes;
    for (std::uint32_t row = done; row < list_.count_; ++row) {
        sink.Start(0);
        rowRule(row, static_cast<TextSink&>(sink));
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
        TextSink& out = pass.BeginRow();
        rule(NewLineAt(i), i, out);
        pass.EndRow(i);
        if (pass.SizeCheckDue()) [[unlikely]] {
            pass.CheckTheRestFits(
                i + 1, [&](std::uint32_t row, TextSink& sink) { rule(NewLineAt(row), row, sink); });
        }
    }
    pass.Commit();
}

template <class Map>
void TLineList::RenumberHandles(Map&& newIndexOf) {
    for (TLineData* h = handles_; h != nullptr;) {
        TLineData* next = h->next_;
        const std::uint32_t to = newIndexOf(h->index_);
        if (to == kMaxLines) {
            h->Detach();
        } else {
            h->index_ = to;
        }
        h = next;
    }
}

template <class Predicate>
void TLineList::RemoveLinesIf(Predicate&& remove) {
    TUpdateGuard guard(*this);
    std::uint64_t* olds = OldRefs();
    std::uint64_t* news = hasNewRefs_ ? NewRefs() : nullptr;
    std::uint32_t kept = 0;
    // Live handles are few: note where each of their rows ends up while compacting.
    std::vector<std::pair<std::uint32_t, TLineData*>> marks;
    for (TLineData* h = handles_; h != nullptr; h = h->next_) marks.emplace_back(h->index_, h);
    std::sort(marks.begin(), marks.end());
    std::vector<std::pair<TLineData*, std::uint32_t>> moves;
    std::size_t nextMark = 0;
    std::uint32_t changedGone = 0;
    for (std::uint32_t i = 0; i < count_; ++i) {
        const bool gone = remove(i);
        for (; nextMark < marks.size() && marks[nextMark].first == i; ++nextMark) {
            moves.emplace_back(marks[nextMark].second, gone ? kMaxLines : kept);
        }
        if (!gone) {
            olds[kept] = olds[i];
            if (news != nullptr) news[kept] = news[i];
            ++kept;
        } else if (news != nullptr && news[i] != kSameAsOld) {
            ++changedGone;
        }
    }
    if (kept == count_) return;
    count_ = kept;
    changedCount_ -= changedGone;
    oldRefs_.SetSize(std::size_t{kept} * sizeof(std::uint64_t));
    if (hasNewRefs_) newRefs_.SetSize(std::size_t{kept} * sizeof(std::uint64_t));
    ++removalGeneration_;
    for (auto& [handle, to] : moves) {
        if (to == kMaxLines) {
            handle->Detach();
        } else {
            handle->index_ = to;
        }
    }
}

}  // namespace stravo
