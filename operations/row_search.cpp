#include "operations/row_search.h"

#include <algorithm>
#include <bit>

#include "operations/text_primitives.h"

namespace stravo {

namespace {

// Texts searched together: up to this many rows, none further than this after the one before.
constexpr std::size_t kRunRows = 4096;
constexpr std::ptrdiff_t kMaxGap = 256;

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
    const bool old = column == TSearchColumn::OldLine;
    // Rows whose texts stand one after the other in the same store are searched as one run.
    std::vector<std::string_view> run;
    run.reserve(kRunRows);
    std::uint32_t runStart = 0;
    bool runInOldStore = true;
    const auto searchRun = [&] {
        matcher.ForEachContaining(run, [this, runStart](std::size_t i) {
            const auto row = static_cast<std::uint32_t>(runStart + i);
            bits_[row / kWordBits] |= std::uint64_t{1} << (row % kWordBits);
            ++count_;
        });
        run.clear();
    };
    for (std::uint32_t row = 0; row < rows_; ++row) {
        const bool inOldStore = old || !list.IsChangedAt(row);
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
