/*
 * Finds out whether text needs shaping and supplies fonts that do it. NeedsShaping stops at the
 * first joiner or character outside a short list of scripts, so an unlisted script counts as
 * needing it. ShapeTyping switches shaping on beforehand, without looking at any text.
 */
#include "app/text_shaping.h"

#include <QChar>
#include <QLineEdit>

namespace stravo {

bool NeedsShaping(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x300) continue;  // Latin letters and their accented forms
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // The pair becomes one code point, and i skips its second half so that it is not
            // looked up alone.
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        // Joiners change the letters beside them.
        if (c == 0x200C || c == 0x200D) return true;
        switch (QChar::script(c)) {
            case QChar::Script_Common:
            case QChar::Script_Latin:
            case QChar::Script_Greek:
            case QChar::Script_Cyrillic:
            case QChar::Script_Han:
            case QChar::Script_Hiragana:
            case QChar::Script_Katakana:
            case QChar::Script_Hangul:
                continue;
            default:
                return true;  // combining marks (Inherited) and every script that joins
        }
    }
    return false;
}

QFont ShapingFont(QFont font) {
    // Clears this one flag and keeps the font's other strategy flags.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    return font;
}

void ShapeTyping(QLineEdit& edit) { edit.setFont(ShapingFont(edit.font())); }

}  // namespace stravo
