// Rows put in a new order as one step of the history.

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "document/line_list.h"

namespace stravo {
namespace {

/// Throws unless `order` names each of the `count` rows once. `scratch`, `count` words the
/// rows are written to later, holds the marks meanwhile: the check needs no memory of its own.
void RequirePermutation(std::span<const std::uint32_t> order, std::uint32_t count,
                        std::span<std::uint64_t> scratch) {
    if (order.size() != count) throw std::invalid_argument("a new order must name every row");
    std::fill(scratch.begin(), scratch.begin() + (count + 63) / 64, std::uint64_t{0});
    for (const std::uint32_t from : order) {
        const std::uint64_t bit = std::uint64_t{1} << (from % 64);
        if (from >= count || (scratch[from / 64] & bit) != 0) {
            throw std::invalid_argument("a new order must name every row once");
        }
        scratch[from / 64] |= bit;
    }
}

/// The array of `count` references as words, for a sort or a check to work in.
std::span<std::uint64_t> Words(TRefArray& array, std::uint32_t count) {
    static_assert(sizeof(TTextRef) == sizeof(std::uint64_t));
    return {reinterpret_cast<std::uint64_t*>(array.refs.Data()), count};
}

/// How many rows at the front the order leaves where they are.
std::uint32_t RowsInPlace(std::span<const std::uint32_t> order) {
    std::uint32_t first = 0;
    while (first < order.size() && order[first] == first) ++first;
    return first;
}

}  // namespace

std::size_t TLineList::ReorderStepBytes() const {
    const std::size_t bytes = std::size_t{count_} * sizeof(TTextRef);
    return newRefs_ ? 2 * bytes : bytes;
}

std::pair<std::shared_ptr<TRefArray>, std::shared_ptr<TRefArray>> TLineList::TakeReorderArrays() {
    // The new order goes to arrays of its own, and the arrays the rows stood in go to the
    // history as they are: undo then costs no pass over the rows.
    std::shared_ptr<TRefArray> olds = TakeRefArray(count_);
    std::shared_ptr<TRefArray> news = newRefs_ ? TakeRefArray(count_) : nullptr;
    return {std::move(olds), std::move(news)};
}

void TLineList::ReorderLines(std::span<const std::uint32_t> order) {
    if (order.size() != count_) throw std::invalid_argument("a new order must name every row");
    TUpdateGuard guard(*this);
    SettleStart();
    const std::uint32_t first = RowsInPlace(order);
    if (first == count_) return;
    auto [olds, news] = TakeReorderArrays();  // may throw: nothing has changed
    RequirePermutation(order, count_, Words(*olds, count_));
    MakeRoomForStep(ReorderStepBytes());
    PutRowsInOrder(order, first, std::move(olds), std::move(news));
}

void TLineList::ReorderLines(
    const std::function<void(std::span<std::uint64_t>, std::span<std::uint32_t>)>& makeOrder) {
    TUpdateGuard guard(*this);
    SettleStart();
    auto [olds, news] = TakeReorderArrays();  // may throw: nothing has changed
    std::vector<std::uint32_t> order(count_);
    makeOrder(Words(*olds, count_), order);
    RequirePermutation(order, count_, Words(*olds, count_));
    const std::uint32_t first = RowsInPlace(order);
    if (first == count_) return;  // no step: the history keeps every step it had
    MakeRoomForStep(ReorderStepBytes());
    PutRowsInOrder(order, first, std::move(olds), std::move(news));
}

void TLineList::PutRowsInOrder(std::span<const std::uint32_t> order, std::uint32_t first,
                               std::shared_ptr<TRefArray> olds, std::shared_ptr<TRefArray> news) {
    TTextRef* toOld = olds->Refs();
    TTextRef* toNew = news ? news->Refs() : nullptr;
    const TTextRef* fromOld = OldRefs();
    const TTextRef* fromNew = newRefs_ ? NewRefs() : nullptr;
    std::copy(fromOld, fromOld + first, toOld);
    if (toNew != nullptr) std::copy(fromNew, fromNew + first, toNew);
    for (std::uint32_t i = first; i < count_; ++i) {
        // A stop changes nothing: the list still has its own arrays.
        if (i % kRowsPerCheckIn == 0) CheckIn(i, count_);
        toOld[i] = fromOld[order[i]];
        if (toNew != nullptr) toNew[i] = fromNew[order[i]];
    }
    // Watched rows are few: each learns where it went in one pass over the order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;
    if (watcher_) {
        std::vector<std::uint32_t> marks = watcher_->WatchedRows();
        std::sort(marks.begin(), marks.end());
        marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
        for (std::uint32_t i = first; i < count_ && !marks.empty(); ++i) {
            if (order[i] != i && std::binary_search(marks.begin(), marks.end(), order[i])) {
                moves.emplace_back(order[i], i);
            }
        }
        std::sort(moves.begin(), moves.end());
    }
    NoteRowsTouched(first);
    oldRefs_ = std::move(olds);
    if (news) newRefs_ = std::move(news);
    // The view shows every row anew, as after a removal.
    ++removalGeneration_;
    if (watcher_ && !moves.empty()) watcher_->RowsMoved(moves);
}

}  // namespace stravo
