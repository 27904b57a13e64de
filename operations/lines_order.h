#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "document/line_list.h"
#include "operations/sort_keys.h"

namespace stravo {

/// What "Sort Lines" is asked for.
struct TSortRequest {
    TSortOrder order = TSortOrder::Text;
    bool descending = false;
    TSortKey key;
};

/// The key of field `fieldNumber` (ReadNumberField, from 1) split at `separator`, in which
/// «\t» stands for a tab. Throws TConvertError, in words, for a field below 1 or an empty
/// separator.
TSortKey ReadSortKey(std::string_view fieldNumber, std::string_view separator);

/// The order of the rows that "Sort Lines" makes: new row i is the row at the i-th place.
/// Stable: rows with equal keys keep their order, descending too. Many rows are sorted on
/// two threads; the rows are only read. Throws TCollationError for a "Language" order whose
/// collator cannot be opened.
std::vector<std::uint32_t> SortedOrder(TLineList& list, const TSortRequest& request);

/// "Sort Lines": the rows by the key of their NewLine, as one step.
void SortLines(TLineList& list, const TSortRequest& request);
/// "Reverse Lines": the last row first, as one step.
void ReverseLines(TLineList& list);
/// "Shuffle Lines": the rows in a random order that `seed` decides, as one step.
void ShuffleLines(TLineList& list, std::uint64_t seed);

}  // namespace stravo
