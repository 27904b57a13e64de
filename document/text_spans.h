#pragma once

#include <cstddef>
#include <string_view>

#include "document/text_sink.h"

namespace stravo {

/// Bytes [begin, end) of a text; empty when end is not above begin.
struct TSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// Appends the spans of `s` (each within it) one after another: for a short text in one
/// rearrangement of its bytes, with no branch on the spans' lengths. Spans may repeat bytes.
void AppendSpans(std::string_view s, const TSpan* spans, std::size_t count, TTextSink& out);

}  // namespace stravo
