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
/// its result takes afterwards. From the highest bit down a word holds the first part of the
/// row's key (as many bits as the row leaves), one bit set where that part tells the key
/// apart from every unequal one, and the row. Words whose key parts differ are in order as
/// numbers; equal keys go by row, so that no two words are equal and a sort of them is
/// stable whichever way it runs. One per thread.
class TEntryOrder {
  public:
    TEntryOrder(const TLineList& list, const TSortRequest& request)
        : list_(list),
          key_(request.key),
          keys_(request.order, list.Encoding()),
          descending_(request.descending),
          rowBits_(static_cast<unsigned>(std::bit_width(list.LineCount() - 1u))),
          wholeBit_(std::uint64_t{1} << rowBits_),
          keptBits_(~std::uint64_t{0} << (rowBits_ + 1)) {}

    std::uint64_t EntryOf(std::uint32_t row) const {
        const TKeyOrder::TPrefix prefix = keys_.Prefix(KeyOf(row));
        // Only a part with nothing cut off still tells the key apart.
        const bool whole = prefix.whole && (prefix.value & ~keptBits_) == 0;
        // Descending turns the parts around; equal keys still go by row.
        const std::uint64_t value = descending_ ? ~prefix.value : prefix.value;
        return (value & keptBits_) | (whole ? wholeBit_ : 0) | row;
    }
    std::uint32_t RowOf(std::uint64_t entry) const {
        return static_cast<std::uint32_t>(entry & (wholeBit_ - 1));
    }
    bool operator()(std::uint64_t a, std::uint64_t b) const {
        if (((a ^ b) & keptBits_) != 0) return a < b;
        if ((a & b & wholeBit_) == 0) {  // unless both parts are whole keys, they may differ
            const int byKey = keys_.Compare(KeyOf(RowOf(a)), KeyOf(RowOf(b)));
            if (byKey != 0) return (byKey < 0) != descending_;
        }
        return RowOf(a) < RowOf(b);  // equal keys keep their order, descending too
    }

  private:
    std::string_view KeyOf(std::uint32_t row) const {
        return SortKeyOf(list_.NewLineAt(row), key_);
    }

    const TLineList& list_;
    const TSortKey& key_;
    TKeyOrder keys_;
    bool descending_;
    unsigned rowBits_;
    std::uint64_t wholeBit_;
    std::uint64_t keptBits_;
};

/// Makes the entries of rows `from` to `to` and sorts them.
void SortPart(TLineList& list, const TEntryOrder& order, std::uint64_t* entries, std::uint32_t from,
              std::uint32_t to, bool checksIn) {
    for (std::uint32_t row = from; row < to; ++row) {
        if (checksIn && row % kRowsPerCheckIn == 0) list.CheckIn(row - from, 2ull * (to - from));
        entries[row] = order.EntryOf(row);
    }
    std::sort(entries + from, entries + to,
              [&order](std::uint64_t a, std::uint64_t b) { return order(a, b); });
}

/// The first `count` rows of the merge of two sorted runs, from their fronts.
void MergeFront(const TEntryOrder& order, const std::uint64_t* a, const std::uint64_t* aEnd,
                const std::uint64_t* b, const std::uint64_t* bEnd, std::uint32_t* out,
                std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const bool takeB = a == aEnd || (b != bEnd && order(*b, *a));
        out[k] = order.RowOf(*(takeB ? b++ : a++));
    }
}

/// The last `count` rows of the merge of two sorted runs, from their backs; `out` is the
/// end of the result.
void MergeBack(const TEntryOrder& order, const std::uint64_t* aBegin, const std::uint64_t* a,
               const std::uint64_t* bBegin, const std::uint64_t* b, std::uint32_t* out,
               std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const bool takeA = b == bBegin || (a != aBegin && order(*(b - 1), *(a - 1)));
        *--out = order.RowOf(*(takeA ? --a : --b));
    }
}

/// Writes the sorted order of the rows (two or more) into `result`, working in `entries`,
/// one word per row.
void SortInto(TLineList& list, const TSortRequest& request, std::span<std::uint64_t> entries,
              std::span<std::uint32_t> result) {
    const std::uint32_t count = list.LineCount();
    const TEntryOrder first(list, request);  // a locale without collation fails here
    std::uint64_t* e = entries.data();
    if (count < kTwoThreadsFrom) {
        SortPart(list, first, e, 0, count, true);
        for (std::uint32_t i = 0; i < count; ++i) result[i] = first.RowOf(e[i]);
        return;
    }
    // Each thread sorts half the rows, then each merges half the result: one from the
    // front, the other from the back.
    const std::uint32_t middle = count / 2;
    const TEntryOrder second(list, request);
    TProgress firstSorted;
    TProgress secondSorted;
    TBackgroundTask task;
    const bool started = task.Start([&](const std::stop_token& stop) {
        {
            const TFinalOnExit sorted(secondSorted);
            SortPart(list, second, e, middle, count, false);
        }
        firstSorted.WaitBeyond(0);
        if (stop.stop_requested()) return;  // the first half failed or was stopped
        MergeBack(second, e, e + middle, e + middle, e + count, result.data() + count,
                  count - middle);
    });
    {
        const TFinalOnExit sorted(firstSorted);
        SortPart(list, first, e, 0, middle, true);
        if (!started) SortPart(list, first, e, middle, count, true);
    }
    if (started) secondSorted.WaitBeyond(0);
    list.CheckIn(count, 2ull * count);
    MergeFront(first, e, e + middle, e + middle, e + count, result.data(),
               started ? middle : count);
    task.Join();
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
