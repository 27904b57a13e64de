// Rows put in a new order as one step of the history.

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "document/line_list.h"

namespace stravo {
namespace {

void RequirePermutation(std::span<const std::uint32_t> order, std::uint32_t count) {
    if (order.size() != count) throw std::invalid_argument("a new order must name every row");
    std::vector<bool> named(count);
    for (const std::uint32_t from : order) {
        if (from >= count || named[from]) {
            throw std::invalid_argument("a new order must name every row once");
        }
        named[from] = true;
    }
}

}  // namespace

void TLineList::ReorderLines(std::span<const std::uint32_t> order) {
    RequirePermutation(order, count_);
    TUpdateGuard guard(*this);
    SettleStart();
    std::uint32_t first = 0;
    while (first < count_ && order[first] == first) ++first;
    if (first == count_) return;
    // The new order goes to arrays of its own, and the arrays the rows stood in go to the
    // history as they are: undo then costs no pass over the rows.
    const std::size_t bytes = std::size_t{count_} * sizeof(std::uint64_t);
    MakeRoomForStep(newRefs_ ? 2 * bytes : bytes);
    std::shared_ptr<TRefArray> olds = TakeRefArray(count_);  // may throw: nothing has changed
    std::shared_ptr<TRefArray> news = newRefs_ ? TakeRefArray(count_) : nullptr;
    auto* toOld = reinterpret_cast<std::uint64_t*>(olds->refs.Data());
    auto* toNew = news ? reinterpret_cast<std::uint64_t*>(news->refs.Data()) : nullptr;
    const std::uint64_t* fromOld = OldRefs();
    const std::uint64_t* fromNew = newRefs_ ? NewRefs() : nullptr;
    std::copy(fromOld, fromOld + first, toOld);
    if (toNew != nullptr) std::copy(fromNew, fromNew + first, toNew);
    for (std::uint32_t i = first; i < count_; ++i) {
        // A stop changes nothing: the list still has its own arrays.
        if (i % kRowsPerCheckIn == 0) CheckIn(i, count_);
        toOld[i] = fromOld[order[i]];
        if (toNew != nullptr) toNew[i] = fromNew[order[i]];
    }
    // Live handles are few: each learns where its row went in one pass over the order.
    std::vector<std::pair<std::uint32_t, TLineData*>> marks;
    for (TLineData* h = handles_; h != nullptr; h = h->next_) marks.emplace_back(h->index_, h);
    std::sort(marks.begin(), marks.end());
    if (!marks.empty()) {
        for (std::uint32_t i = first; i < count_; ++i) {
            auto at = std::lower_bound(marks.begin(), marks.end(),
                                       std::pair<std::uint32_t, TLineData*>{order[i], nullptr});
            for (; at != marks.end() && at->first == order[i]; ++at) at->second->index_ = i;
        }
    }
    NoteRowsTouched(first);
    oldRefs_ = std::move(olds);
    if (news) newRefs_ = std::move(news);
    // The view shows every row anew, as after a removal.
    ++removalGeneration_;
}

}  // namespace stravo
