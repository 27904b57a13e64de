/*
 * Turns the stored bytes of a row into text for people to read. ReadableText has TakeExcerpt cut
 * the bytes first, so only the parts that will be shown are decoded. RowToolTip sends both lines
 * of a row through it, and ToolTipParagraph then adds break points and HTML escaping.
 */
#include "app/row_text.h"

#include <QLocale>

#include "operations/text_excerpt.h"

namespace stravo {

namespace {

QString Decoded(std::string_view bytes, TTextEncoding encoding) {
    return QString::fromStdU16String(DecodeText(bytes, encoding));
}

/// A tooltip wraps only where a line may break: a long run without a space gets an
/// invisible break opportunity every so many characters.
constexpr int kLongestUnbrokenRun = 60;
constexpr QChar kZeroWidthSpace(0x200B);

QString Breakable(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / kLongestUnbrokenRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kLongestUnbrokenRun && !c.isLowSurrogate()) {
            // The break goes in before the 61st character of a run, which then counts as the first
            // of the next: 130 letters get two, before the 61st and the 121st. A low surrogate
            // puts it off by one character, so that no pair is split.
            result += kZeroWidthSpace;
            run = 1;
        }
        result += c;
    }
    return result;
}

/// A captioned paragraph of the tooltip; white space kept, long texts wrapped.
QString ToolTipParagraph(const QString& caption, const QString& text) {
    // Breaks go in before the escaping, or one could land inside an entity. Both texts go into a
    // single arg call, so a %2 in the caption or the row is not replaced.
    return QStringLiteral("<p style=\"white-space:pre-wrap\"><b>%1</b><br>%2</p>")
        .arg(caption, Breakable(text).toHtmlEscaped());
}

}  // namespace

QString ReadableText(std::string_view bytes, TTextEncoding encoding, std::size_t maxChars) {
    // An odd maxChars gives the extra character to the head: 5 splits into 3 and 2.
    const std::size_t tailChars = maxChars / 2;
    const TTextExcerpt excerpt = TakeExcerpt(bytes, encoding, maxChars - tailChars, tailChars);
    if (excerpt.hiddenChars == 0) return Decoded(excerpt.head, encoding);
    return Decoded(excerpt.head, encoding) +
           QStringLiteral("\n\u2026 %1 characters not shown \u2026\n")
               .arg(QLocale().toString(static_cast<qulonglong>(excerpt.hiddenChars))) +
           Decoded(excerpt.tail, encoding);
}

QString RowToolTip(const TLineList& lines, std::uint32_t row) {
    const TTextEncoding encoding = lines.Encoding();
    return QStringLiteral("<html>") +
           ToolTipParagraph(QStringLiteral("Old Line:"),
                            ReadableText(lines.OldLineAt(row), encoding, kToolTipChars)) +
           ToolTipParagraph(QStringLiteral("New Line:"),
                            ReadableText(lines.NewLineAt(row), encoding, kToolTipChars)) +
           QStringLiteral("</html>");
}

}  // namespace stravo
