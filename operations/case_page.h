#pragma once

namespace stravo {

class TLineList;

// In Windows-1252 the commands change the ASCII letters only. In UTF-8 they use Unicode's
// full case mappings of the root locale, which may make a text longer («ß» becomes «SS»);
// bytes outside every well-formed sequence stay as they are.

/// "Lower Case": every NewLine in lower case ('A'..'Z' to 'a'..'z' in Windows-1252).
void LowerCase(TLineList& list);
/// "Upper Case": every NewLine in upper case ('a'..'z' to 'A'..'Z' in Windows-1252).
void UpperCase(TLineList& list);
/// "Title Case": the first character of each non-blank NewLine in title case (ASCII upper
/// case in Windows-1252), even when it is a space, the rest in lower case; blank rows stay.
void TitleCase(TLineList& list);

}  // namespace stravo
