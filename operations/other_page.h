#pragma once

#include <string>

namespace stravo {

class TLineList;

/// "Merge Lines:": reads the file at `path` whole, then appends its line i to the NewLine of
/// the row with Index i. A file that cannot be read throws TFileError and changes no row.
void MergeLines(TLineList& list, const std::string& path);
/// "Remove Duplicate Lines ": keeps only the first row of each group of equal OldLine.
void RemoveDuplicateLines(TLineList& list);
/// "Remove Empty Lines": removes each row whose NewLine is blank.
void RemoveEmptyLines(TLineList& list);

}  // namespace stravo
