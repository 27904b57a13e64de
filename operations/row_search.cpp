#include "operations/row_search.h"

#include <algorithm>
#include <bit>
#include <future>
#include <system_error>

#include "operations/replacers.h"
#include "operations/text_primitives.h"

namespace stravo {

namespace {

// Texts searched together: up to this many rows, none further than this after the one before.
constexpr std::size_t kRunRows = 4096;
constexpr std::ptrdiff_t kMaxGap = 256;
// From this many rows on, two threads search.
constexpr std::uint32_t kRowsForTwoThreads = std::uint32_t{1} << 16;

/// Whether `text` starts after the end of `before`, in the same buffer, at most kMaxGap
/// bytes on.
bool Follows(std::string_view text, std::string_view before) {
    const std::ptrdiff_t gap = text.data() - (before.data() + before.size());
    return gap >= 0 && gap <= kMaxGap;
}

}  // namespace

TRowMatches::TRowMatches(const TLineList& list, TSearchColumn column, std::string_view pattern)
    : bits_((std::size_t{list.LineCount()} + kWordBits - 1) / kWordBits), rows_(list.LineCount()) {
    if (pattern.empty()) return;
    // Replace's own matcher: a row matches exactly when Replace would change it.
    const TNoCaseReplacer matcher(pattern, {}, list.Encoding());
    // Every OldLine, and every NewLine while none is edited, lies in the old text store.
    const bool allOld = column == TSearchColumn::OldLine || list.ChangedCount() == 0;
    const auto mark = [&](std::uint32_t from, std::uint32_t to) {
        return MarkRows(list, matcher, allOld, from, to, bits_);
    };
    // A long list is searched in two halves at once, since reading the rows' texts is most
    // of the work and two cores read memory faster than one. Each half has whole words of
    // marks, so that the two never write the same word.
    const std::uint32_t half =
        rows_ < kRowsForTwoThreads ? rows_ : rows_ / 2 / kWordBits * kWordBits;
    std::future<std::uint32_t> secondHalf;
    if (half < rows_) {
        try {
            secondHalf = std::async(std::launch::async, mark, half, rows_);
        } catch (const std::system_error&) {
            // No second thread: this one searches both halves.
        }
    }
    count_ = mark(0, half);
    if (secondHalf.valid()) {
        count_ += secondHalf.get();
    } else if (half < rows_) {
        count_ += mark(half, rows_);
    }
}

std::uint32_t TRowMatches::MarkRows(const TLineList& list, const TNoCaseReplacer& matcher,
                                    bool allOld, std::uint32_t from, std::uint32_t to,
                                    std::vector<std::uint64_t>& bits) {
    std::uint32_t count = 0;
    // Rows whose texts stand one after the other in the same store are searched as one run.
    std::vector<std::string_view> run;
    run.reserve(kRunRows);
    std::uint32_t runStart = from;
    bool runInOldStore = true;
    const auto searchRun = [&] {
        matcher.ForEachContaining(run, [&bits, &count, runStart](std::size_t i) {
            const auto row = static_cast<std::uint32_t>(runStart + i);
            bits[row / kWordBits] |= std::uint64_t{1} << (row % kWordBits);
            ++count;
        });
        run.clear();
    };
    for (std::uint32_t row = from; row < to; ++row) {
        const bool inOldStore = allOld || !list.IsChangedAt(row);
        const std::string_view text = inOldStore ? list.OldLineAt(row) : list.NewLineAt(row);
        if (!run.empty() &&
            (run.size() == kRunRows || inOldStore != runInOldStore || !Follows(text, run.back()))) {
            searchRun();
        }
        if (run.empty()) {
            runStart = row;
            runInOldStore = inOldStore;
        }
        run.push_back(text);
    }
    if (!run.empty()) searchRun();
    return count;
}

std::optional<std::uint32_t> TRowMatches::FirstIn(std::uint32_t from) const {
    if (from >= rows_) return std::nullopt;
    std::size_t word = from / kWordBits;
    std::uint64_t bits = bits_[word] & ~std::uint64_t{0} << (from % kWordBits);
    while (bits == 0) {
        if (++word == bits_.size()) return std::nullopt;
        bits = bits_[word];
    }
    return static_cast<std::uint32_t>(word * kWordBits) +
           static_cast<std::uint32_t>(std::countr_zero(bits));
}

std::optional<std::uint32_t> TRowMatches::LastBefore(std::uint32_t end) const {
    end = std::min(end, rows_);
    if (end == 0) return std::nullopt;
    const std::uint32_t last = end - 1;
    std::size_t word = last / kWordBits;
    std::uint64_t bits = bits_[word] & ~std::uint64_t{0} >> (kWordBits - 1 - last % kWordBits);
    while (bits == 0) {
        if (word-- == 0) return std::nullopt;
        bits = bits_[word];
    }
    return static_cast<std::uint32_t>(word * kWordBits) + (kWordBits - 1) -
           static_cast<std::uint32_t>(std::countl_zero(bits));
}

std::optional<std::uint32_t> TRowMatches::FirstFrom(std::uint32_t row) const {
    if (row >= rows_) row = 0;
    if (const auto found = FirstIn(row)) return found;
    return row == 0 ? std::nullopt : FirstIn(0);
}

std::optional<std::uint32_t> TRowMatches::After(std::uint32_t row) const {
    return row >= rows_ ? FirstFrom(0) : FirstFrom(row + 1);
}

std::optional<std::uint32_t> TRowMatches::Before(std::uint32_t row) const {
    if (const auto found = LastBefore(row)) return found;
    return LastBefore(rows_);
}

std::uint32_t TRowMatches::Ordinal(std::uint32_t row) const {
    row = std::min(row, rows_);
    std::uint32_t before = 0;
    const std::size_t whole = row / kWordBits;
    for (std::size_t word = 0; word < whole; ++word) {
        before += static_cast<std::uint32_t>(std::popcount(bits_[word]));
    }
    if (row % kWordBits != 0) {
        const std::uint64_t below = (std::uint64_t{1} << (row % kWordBits)) - 1;
        before += static_cast<std::uint32_t>(std::popcount(bits_[whole] & below));
    }
    return before + 1;
}

}  // namespace stravo
