#pragma once

#include <cstdint>
#include <string_view>

#include "document/line_list.h"
#include "document/text_encoding.h"

namespace stravo {

/// Which ends of a line "Trim" takes the blanks off.
enum class TTrimEnds : std::uint8_t { Both, Leading, Trailing };

/// Whether the character at the start of `s` (non-empty) is a blank that a trim takes off:
/// space and tab, and in UTF-8 every White_Space character, in Windows-1252 byte 160; its
/// byte length goes to `length`.
bool BlankAtStart(std::string_view s, TTextEncoding encoding, std::size_t& length);

/// `s` without the blanks at the ends that `ends` names.
std::string_view TrimmedText(std::string_view s, TTrimEnds ends, TTextEncoding encoding);

/// "Trim": TrimmedText of every row's NewLine, as one step.
void TrimLines(TLineList& list, TTrimEnds ends);

}  // namespace stravo
