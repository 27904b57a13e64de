#pragma once

#include <cstdint>
#include <string_view>

#include "document/line_list.h"
#include "document/virtual_buffer.h"

namespace stravo {

/// One byte per row, first to last: 1 where the row's OldLine equals the OldLine of an
/// earlier row, 0 elsewhere. Many rows are searched on two threads, each taking the texts
/// whose hash falls in its half; the rows are only read.
TVirtualBuffer FlagRepeatedOldLines(const TLineList& list);

/// The half of that search (0 or 1) that a text falls in.
unsigned RepeatedSearchHalf(std::string_view text);

}  // namespace stravo
