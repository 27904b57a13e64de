#pragma once

#include <string>
#include <string_view>

namespace stravo::batch {

/// One side of a comparison: its label line ("name\tdate") and its bytes.
struct TDiffSide {
    std::string label;
    std::string_view bytes;
};

/// The unified diff of two texts with three lines of context, as `diff -u` prints it: lines
/// end at LF and keep it, a last line without one is marked "\ No newline at end of file".
/// Empty when the texts are the same.
std::string UnifiedDiff(const TDiffSide& from, const TDiffSide& to);

/// A label for a file, as `diff -u` prints one: its name, a tab, and its time of change in
/// local time with nanoseconds and zone ("2027-01-02 17:20:05.123456789 +0000").
std::string DiffLabel(const std::string& name, long long seconds, long nanoseconds);

}  // namespace stravo::batch
