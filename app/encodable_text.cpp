/*
 * Keeps characters that Windows-1252 lacks out of a line edit. Qt calls validate on typed input
 * before accepting it; Invalid makes the edit take the change back and emit inputRejected, whose
 * handler passes on the character that validate recorded.
 */
#include "app/encodable_text.h"

#include <QApplication>
#include <QLineEdit>

#include "document/file_encoding.h"

namespace stravo {

TEncodableText::TEncodableText(std::function<TTextEncoding()> encoding, QObject* parent)
    : QValidator(parent), encoding_(std::move(encoding)) {}

QValidator::State TEncodableText::validate(QString& input, int& /*pos*/) const {
    // Asked anew at each call, so a changed encoding counts from the next keystroke.
    if (encoding_() != TTextEncoding::Windows1252) return Acceptable;
    const std::u16string text = input.toStdU16String();
    if (FitsWindows1252(text)) return Acceptable;
    // Name the first character the code page lacks, a surrogate pair as one.
    for (qsizetype i = 0; i < input.size(); ++i) {
        const qsizetype length = input[i].isHighSurrogate() && i + 1 < input.size() ? 2 : 1;
        const QString c = input.mid(i, length);
        if (!FitsWindows1252(c.toStdU16String())) {
            refused_ = c;
            break;
        }
        // The loop's own ++i adds the last step: a pair at 3 and 4 goes on at 5.
        i += length - 1;
    }
    return Invalid;
}

void RefuseUnencodableTyping(QLineEdit& edit, std::function<TTextEncoding()> encoding,
                             std::function<void(const QString&)> onRefused) {
    // The edit owns the validator, so the pointer captured below lasts as long as the edit does.
    auto* validator = new TEncodableText(std::move(encoding), &edit);
    edit.setValidator(validator);
    QObject::connect(&edit, &QLineEdit::inputRejected, &edit,
                     [validator, onRefused = std::move(onRefused)] {
                         if (validator->Refused().isEmpty()) return;
                         QApplication::beep();
                         onRefused(validator->Refused());
                     });
}

}  // namespace stravo
