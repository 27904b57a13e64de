#pragma once

#include "document/line_list.h"

namespace stravo {

/// "Lower Case": 'A'..'Z' to 'a'..'z' in every NewLine; every other byte stays.
void LowerCase(TLineList& list);
/// "Upper Case": 'a'..'z' to 'A'..'Z' in every NewLine; every other byte stays.
void UpperCase(TLineList& list);
/// "Title Case": the first byte of each non-blank NewLine in ASCII upper case, the rest in
/// ASCII lower case; blank rows stay.
void TitleCase(TLineList& list);

}  // namespace stravo
