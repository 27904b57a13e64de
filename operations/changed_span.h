#pragma once

#include <cstddef>
#include <string_view>

#include "document/text_encoding.h"

namespace stravo {

/// The bytes of an edited text that differ from the text before: [begin, end) of the new
/// text. An empty span (begin == end) marks where text was only taken out.
struct TChangedSpan {
    std::size_t begin = 0;
    std::size_t end = 0;

    bool operator==(const TChangedSpan&) const = default;
};

/// At most this many bytes are compared at each end of two texts; a longer common start or
/// end counts as this long, so that two huge texts cost no more than two long ones.
inline constexpr std::size_t kMaxComparedBytes = std::size_t{1} << 20;

/// The part of `newText` between its longest common start and longest common end with
/// `oldText` (the end never overlapping the start), widened to whole characters as the
/// user sees them. In UTF-8 those are grapheme clusters within the first
/// kExactCharacterBytes of the text, where the grid shows it, and code points beyond.
TChangedSpan ChangedSpan(std::string_view oldText, std::string_view newText,
                         TTextEncoding encoding);

/// How far into a text ChangedSpan keeps to grapheme clusters.
inline constexpr std::size_t kExactCharacterBytes = 16384;

}  // namespace stravo
