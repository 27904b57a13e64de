#pragma once

// A list that keeps no history (a batch's, which drops a list whose command failed) needs
// no texts before a rewrite once the rewrite has read them: each row's new text may go
// over the texts already read, in the block they are in, so that two rewrites in a row
// hold two texts at the peak instead of three.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "document/line_list.h"
#include "document/text_ref.h"
#include "document/text_sink.h"
#include "document/work_meter.h"

namespace stravo {

/// A whole-list rewrite that writes its texts and references over the ones it reads. A row's
/// new text is built aside, then put where the texts already read end, when it fits before
/// the next text still to be read; the first that does not fit moves what is done to a free
/// block, where the rest is written as an ordinary rewrite would. Whatever fails part way
/// makes the action no step, so that the rows are put back as it found them.
class TInPlacePass {
  public:
    /// Whether `list` may be rewritten in place: it keeps no history (or makes rows again
    /// from their replays, none of which other than the live ones any step holds), and
    /// OwnsRows.
    static bool Applies(TLineList& list);
    /// Whether the list's texts and references are its own alone, in the order of its rows:
    /// each held `holders` times, by the list, its spares and whatever else is named.
    static bool OwnsRows(const TLineList& list, long holders = 2);
    explicit TInPlacePass(TLineList& list) : list_(list) {}
    TInPlacePass(const TInPlacePass&) = delete;
    TInPlacePass& operator=(const TInPlacePass&) = delete;

    /// Writes every row with `rule(text, index, out)`.
    template <class Rule>
    void Run(Rule& rule);

    /// Whether any row's new text differs from the text it was made from.
    bool ChangedAny() const { return changedAny_; }

    /// How many rewrites ran in place so far, in all lists (for tests).
    static std::size_t RunsSoFar() { return runs_.load(std::memory_order_relaxed); }

  private:
    /// Puts `text` at the end of what is written, moving to a free block first when it would
    /// reach `limit`, the next text still to be read; returns its reference.
    TTextRef Place(std::string_view text, std::uint64_t limit);
    /// The list takes the rows as written.
    void Finish(std::uint32_t changed);

    TLineList& list_;
    TVirtualBuffer* to_ = nullptr;       // where new texts go: the list's block, or fresh_
    std::shared_ptr<TTextBlock> fresh_;  // a free block, once a text no longer fits
    std::unordered_map<std::uint64_t, std::uint64_t> longLengths_;  // of the new texts
    std::size_t written_ = 0;
    bool changedAny_ = false;
    static std::atomic<std::size_t> runs_;
};

template <class Rule>
void TInPlacePass::Run(Rule& rule) {
    TLineList& list = list_;
    const std::uint32_t count = list.count_;
    TTextRef* refs = list.NewRefs();
    const TTextBlock& block = *list.texts_;
    to_ = &list.texts_->bytes;
    TStringSink out;         // each row's new text, in the room the row before it used
    std::uint32_t next = 0;  // the next row whose text is in the block, once past the row
    std::uint32_t changed = 0;
    try {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i % kRowsPerCheckIn == 0) list.CheckIn(i, count);
            const TTextRef ref = refs[i];
            const std::string_view old = list.OldText(list.OldRefs()[i]);
            out.Clear();
            const std::string_view input = ref.IsSameAsOld() ? old : TLineList::TextIn(block, ref);
            rule(input, i, out);
            const std::string_view text = out.Text();
            if (!changedAny_) changedAny_ = text != input;
            if (SameText(text, old)) {
                refs[i] = TTextRef::SameAsOld();
                continue;
            }
            if (next <= i) {
                next = i + 1;
                while (next < count && refs[next].IsSameAsOld()) ++next;
            }
            refs[i] = Place(text, next < count ? refs[next].Offset() : ~std::uint64_t{0});
            ++changed;
        }
    } catch (...) {
        // The texts and references read are gone: only the rows as the action found them
        // can stand.
        list.AbandonAction();
        throw;
    }
    Finish(changed);
}

}  // namespace stravo
