#include "operations/lines_order.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <random>
#include <span>
#include <string>

#include "document/background_task.h"
#include "operations/number_field.h"

namespace stravo {
namespace {

// Below this many rows a second thread costs more than it saves.
constexpr std::uint32_t kTwoThreadsFrom = std::uint32_t{1} << 16;

/// The order of rows to sort, each packed in one word so that the sort works in the memory
/// its result takes afterwards. The first part of a row's key is a 96-bit number: from the
/// highest bit down, as many of its bits as the row number leaves go in the word, above one
/// bit set where the number tells the key apart from every unequal one and the row; the next
/// 32 stand by row in an array of their own, which the order takes over once sorted. Words
/// whose parts differ are in order as numbers; equal keys go by row, so that no two words
/// are equal and any sort of them is stable. One per thread.
class TEntryOrder {
  public:
    TEntryOrder(const TLineList& list, const TSortRequest& request, std::uint32_t* more)
        : list_(list),
          key_(request.key),
          keys_(request.order, list.Encoding()),
          descending_(request.descending),
          more_(more),
          rowBits_(static_cast<unsigned>(std::bit_width(list.LineCount() - 1u))),
          wholeBit_(std::uint64_t{1} << rowBits_),
          keptBits_(~std::uint64_t{0} << (rowBits_ + 1)) {}

    /// The word of `row`; puts the next bits of its key's part in the array.
    std::uint64_t EntryOf(std::uint32_t row) const {
        __extension__ using TWide = unsigned __int128;  // the 96-bit number, room to shift it
        const TKeyOrder::TPrefix prefix = keys_.Prefix(KeyOf(row));
        const TWide number = TWide{prefix.value} << 32 | prefix.more;
        const unsigned lost = rowBits_ + 1;  // the low bits that neither place keeps
        // Only a number with nothing cut off still tells the key apart.
        const bool whole = prefix.whole && (number & ((TWide{1} << lost) - 1)) == 0;
        // Descending turns the numbers around; equal keys still go by row.
        const TWide placed = descending_ ? ~number : number;
        more_[row] = static_cast<std::uint32_t>(placed >> lost);
        const auto top = static_cast<std::uint64_t>(placed >> (lost + 32)) << lost;
        return top | (whole ? wholeBit_ : 0) | row;
    }
    std::uint32_t RowOf(std::uint64_t entry) const {
        return static_cast<std::uint32_t>(entry & (wholeBit_ - 1));
    }
    bool operator()(std::uint64_t a, std::uint64_t b) const {
        if (((a ^ b) & keptBits_) != 0) return a < b;
        const std::uint32_t rowA = RowOf(a);
        const std::uint32_t rowB = RowOf(b);
        if (more_[rowA] != more_[rowB]) return more_[rowA] < more_[rowB];
        if ((a & b & wholeBit_) == 0) {  // unless both numbers are whole keys, they may differ
            const int byKey = keys_.Compare(KeyOf(rowA), KeyOf(rowB));
            if (byKey != 0) return (byKey < 0) != descending_;
        }
        return rowA < rowB;  // equal keys keep their order, descending too
    }

  private:
    std::string_view KeyOf(std::uint32_t row) const {
        return SortKeyOf(list_.NewLineAt(row), key_);
    }

    const TLineList& list_;
    const TSortKey& key_;
    TKeyOrder keys_;
    bool descending_;
    std::uint32_t* more_;
    unsigned rowBits_;
    std::uint64_t wholeBit_;
    std::uint64_t keptBits_;
};

/// Makes the entries of rows `from` to `to`.
void MakeEntries(TLineList& list, const TEntryOrder& order, std::uint64_t* entries,
                 std::uint32_t from, std::uint32_t to, bool checksIn) {
    for (std::uint32_t row = from; row < to; ++row) {
        if (checksIn && row % kRowsPerCheckIn == 0) list.CheckIn(row - from, 2ull * (to - from));
        entries[row] = order.EntryOf(row);
    }
}

void SortEntries(const TEntryOrder& order, std::uint64_t* from, std::uint64_t* to) {
    std::sort(from, to, [&order](std::uint64_t a, std::uint64_t b) { return order(a, b); });
}

/// An entry near the middle of the order, from a sample spread over all of them.
std::uint64_t MiddleEntry(const TEntryOrder& order, const std::uint64_t* entries,
                          std::uint32_t count) {
    constexpr std::uint32_t kSample = 1023;
    std::vector<std::uint64_t> sample(kSample);
    for (std::uint32_t i = 0; i < kSample; ++i) {
        sample[i] = entries[std::uint64_t{i} * count / kSample];
    }
    const auto middle = sample.begin() + kSample / 2;
    std::nth_element(sample.begin(), middle, sample.end(),
                     [&order](std::uint64_t a, std::uint64_t b) { return order(a, b); });
    return *middle;
}

/// Writes the sorted order of the rows (two or more) into `result`, working in `entries`,
/// one word per row, and in `result` itself.
void SortInto(TLineList& list, const TSortRequest& request, std::span<std::uint64_t> entries,
              std::span<std::uint32_t> result) {
    const std::uint32_t count = list.LineCount();
    std::uint64_t* const e = entries.data();
    const TEntryOrder first(list, request, result.data());  // a locale without collation fails
    if (count < kTwoThreadsFrom) {
        MakeEntries(list, first, e, 0, count, true);
        SortEntries(first, e, e + count);
    } else {
        // Each thread makes the entries of half the rows; the entries are split around one
        // near the middle of the order, and each thread sorts one side in place.
        const TEntryOrder second(list, request, result.data());
        const std::uint32_t middle = count / 2;
        {
            TBackgroundTask task;
            const bool started = task.Start([&](const std::stop_token&) {
                MakeEntries(list, second, e, middle, count, false);
            });
            MakeEntries(list, first, e, 0, middle, true);
            if (!started) MakeEntries(list, first, e, middle, count, true);
            task.Join();
        }
        const std::uint64_t pivot = MiddleEntry(first, e, count);
        std::uint64_t* const split = std::partition(
            e, e + count, [&first, pivot](std::uint64_t x) { return first(x, pivot); });
        list.CheckIn(count, 2ull * count);
        TBackgroundTask task;
        const bool started =
            task.Start([&](const std::stop_token&) { SortEntries(second, split, e + count); });
        SortEntries(first, e, split);
        if (!started) SortEntries(first, split, e + count);
        task.Join();
    }
    // The next bits of the keys are read no more: the order takes their place.
    for (std::uint32_t i = 0; i < count; ++i) result[i] = first.RowOf(e[i]);
}

/// An unbiased number below `bound`.
std::uint64_t Below(std::mt19937_64& random, std::uint64_t bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t r = random();
        if (r >= threshold) return r % bound;
    }
}

void PutInOrder(TLineList& list, const std::vector<std::uint32_t>& order) {
    RunGivingWay(
        list, [&] { list.ReorderLines(order); }, [] {});
}

}  // namespace

TSortKey ReadSortKey(std::string_view fieldNumber, std::string_view separator) {
    const std::int32_t field = ReadNumberField(fieldNumber);
    if (field < 1) throw TConvertError("The field number must be 1 or more");
    TSortKey key;
    key.field = static_cast<std::uint32_t>(field);
    key.separator.clear();
    for (std::size_t i = 0; i < separator.size(); ++i) {
        if (separator.substr(i, 2) == "\\t") {
            key.separator += '\t';
            ++i;
        } else {
            key.separator += separator[i];
        }
    }
    if (key.separator.empty()) throw TConvertError("The field separator is empty");
    return key;
}

std::vector<std::uint32_t> SortedOrder(TLineList& list, const TSortRequest& request) {
    const std::uint32_t count = list.LineCount();
    std::vector<std::uint32_t> result(count);
    if (count < 2) {
        std::iota(result.begin(), result.end(), 0u);
        return result;
    }
    std::vector<std::uint64_t> entries(count);
    SortInto(list, request, entries, result);
    return result;
}

void SortLines(TLineList& list, const TSortRequest& request) {
    TUpdateGuard guard(list);
    if (list.LineCount() < 2) return;
    // The sort works in the arrays the rows then go to.
    RunGivingWay(
        list,
        [&] {
            list.ReorderLines(
                [&](std::span<std::uint64_t> entries, std::span<std::uint32_t> order) {
                    SortInto(list, request, entries, order);
                });
        },
        [] {});
}

void ReverseLines(TLineList& list) {
    TUpdateGuard guard(list);
    const std::uint32_t count = list.LineCount();
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i) order[i] = count - 1 - i;
    PutInOrder(list, order);
}

void ShuffleLines(TLineList& list, std::uint64_t seed) {
    TUpdateGuard guard(list);
    const std::uint32_t count = list.LineCount();
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::mt19937_64 random(seed);
    for (std::uint32_t i = count; i > 1; --i) std::swap(order[i - 1], order[Below(random, i)]);
    PutInOrder(list, order);
}

}  // namespace stravo
