#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/line_list.h"

namespace stravo {

class TNoCaseReplacer;

/// The text of a row that a search reads.
enum class TSearchColumn : std::uint8_t { NewLine, OldLine };

/// The rows whose text in one column holds a pattern, letter case ignored exactly as Replace
/// ignores it, found in one pass over the rows. Stepping from match to match and counting
/// them afterwards reads only the kept marks, one bit per row.
class TRowMatches {
  public:
    /// No rows, no matches.
    TRowMatches() = default;
    /// One pass over every row of `list`; an empty pattern matches no row. The pattern is
    /// bytes of the list's encoding.
    TRowMatches(const TLineList& list, TSearchColumn column, std::string_view pattern);

    /// The rows there were when the pass ran.
    std::uint32_t RowCount() const { return rows_; }
    /// How many rows matched.
    std::uint32_t Count() const { return count_; }
    bool Matches(std::uint32_t row) const {
        return row < rows_ && (bits_[row / kWordBits] >> (row % kWordBits) & 1) != 0;
    }
    /// The first matching row from `row` on, `row` itself included, going on from the first
    /// row after the last; none when no row matches. A `row` past the last counts as the first.
    std::optional<std::uint32_t> FirstFrom(std::uint32_t row) const;
    /// The first matching row after `row`, wrapping as FirstFrom does.
    std::optional<std::uint32_t> After(std::uint32_t row) const;
    /// The last matching row before `row`, going on from the last row before the first.
    std::optional<std::uint32_t> Before(std::uint32_t row) const;
    /// How many matching rows stand before `row`, plus one: a matching row's place among
    /// the matches, counting from 1.
    std::uint32_t Ordinal(std::uint32_t row) const;

  private:
    static constexpr std::uint32_t kWordBits = 64;
    /// Marks in `bits` the rows in [from, to) in whose NewLine `matcher` finds its pattern
    /// (the OldLine, the same bytes or the column searched, where `allOld`); returns how many.
    static std::uint32_t MarkRows(const TLineList& list, const TNoCaseReplacer& matcher,
                                  bool allOld, std::uint32_t from, std::uint32_t to,
                                  std::vector<std::uint64_t>& bits);
    /// The first matching row in [from, rows_), or none.
    std::optional<std::uint32_t> FirstIn(std::uint32_t from) const;
    /// The last matching row in [0, end), or none.
    std::optional<std::uint32_t> LastBefore(std::uint32_t end) const;

    std::vector<std::uint64_t> bits_;  // bit r % 64 of word r / 64: row r matches
    std::uint32_t rows_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace stravo
