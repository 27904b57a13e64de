#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/line_list.h"

namespace stravo {

/// Which rows of each group of equal lines "Remove Duplicates" keeps.
enum class TDuplicatesKept : std::uint8_t {
    First,     // the first of each group
    Last,      // the last of each group
    Unique,    // only the lines that occur once: every copy of a repeated line goes
    Adjacent,  // the first of each run of equal lines next to each other
};

/// When two NewLines count as the same line.
struct TDuplicateMatch {
    bool ignoreCase = false;    // by simple case folding; the code page's upper case
    bool ignoreBlanks = false;  // the blanks that "Trim" takes off both ends do not count
};

/// For each row, the first row whose NewLine is the same line as its own by `match`.
std::vector<std::uint32_t> FirstOfSameLines(const TLineList& list, const TDuplicateMatch& match);

/// "Remove Duplicates": removes, by NewLine, the rows that `kept` does not keep, as one step.
void RemoveDuplicatesByNewLine(TLineList& list, TDuplicatesKept kept, const TDuplicateMatch& match);

/// "Count Duplicates": keeps the first row of each group of equal NewLines and puts the
/// group's size in front of it, as `uniq -c` does ("%7d " then the text), as one step.
void CountDuplicates(TLineList& list);

}  // namespace stravo
