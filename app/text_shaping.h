#pragma once

#include <QFont>
#include <QStringView>

class QLineEdit;

namespace stravo {

// Latin, Greek, Cyrillic and CJK text is drawn glyph by glyph, which is what keeps the
// program's start fast (see SetUpApplication); scripts whose letters join, reorder or
// stack (Arabic, Hebrew, the Indic scripts, Thai, combining marks) must be shaped.

/// True when `text` has a character that is wrong without shaping.
bool NeedsShaping(QStringView text);

/// `font` with shaping on.
QFont ShapingFont(QFont font);

/// Shapes what is typed into `edit`, whatever its script.
void ShapeTyping(QLineEdit& edit);

}  // namespace stravo
