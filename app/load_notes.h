#pragma once

#include <QString>

#include "document/text_file.h"

namespace stravo {

/// What the status bar says of a load that found something the user should hear of: a file
/// that looks binary, stray bytes kept, UTF-16 units replaced, a conversion; empty otherwise.
QString LoadNote(const QString& fileName, const TLoadNotes& notes, TTextEncoding listEncoding);

}  // namespace stravo
