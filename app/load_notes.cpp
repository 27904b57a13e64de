/*
 * Turns the findings of one load into a single status-bar note: each finding adds a clause, in a
 * fixed order, and the clauses are joined by semicolons behind the file name.
 */
#include "app/load_notes.h"

#include <QLocale>
#include <QStringList>

#include "app/status_panel.h"

namespace stravo {

QString LoadNote(const QString& fileName, const TLoadNotes& notes, TTextEncoding listEncoding) {
    const auto count = [](std::size_t n) { return QLocale().toString(static_cast<qulonglong>(n)); };
    QStringList said;
    if (notes.looksBinary) said << QStringLiteral("looks like a binary file; every byte is kept");
    // One stray byte reads "1 byte is not UTF-8, kept as it is", three read "3 bytes are not
    // UTF-8, kept as they are".
    if (notes.strayBytes != 0) {
        said << QStringLiteral("%1 %2 not UTF-8, kept as %3 (shown as \uFFFD)")
                    .arg(count(notes.strayBytes),
                         notes.strayBytes == 1 ? QStringLiteral("byte is")
                                               : QStringLiteral("bytes are"),
                         notes.strayBytes == 1 ? QStringLiteral("it is")
                                               : QStringLiteral("they are"));
    }
    if (notes.replacedUnits != 0) {
        said << QStringLiteral("%1 UTF-16 %2 no character, replaced by U+FFFD")
                    .arg(count(notes.replacedUnits), notes.replacedUnits == 1
                                                         ? QStringLiteral("unit was")
                                                         : QStringLiteral("units were"));
    }
    // The target named is the plain file encoding that belongs to the list's own encoding, not the
    // one the file came in.
    if (notes.convertedFile) {
        said << QStringLiteral("converted from %1 to %2")
                    .arg(TStatusPanel::EncodingCaption(notes.encoding),
                         TStatusPanel::EncodingCaption(PlainFileEncoding(listEncoding)));
    }
    if (notes.convertedList) {
        said << QStringLiteral("its characters need UTF-8: every row was converted to UTF-8");
    }
    // Without findings not even the file name is returned, and TForm1::AddNote ignores an empty
    // note.
    if (said.isEmpty()) return {};
    return fileName + QStringLiteral(": ") + said.join(QStringLiteral("; "));
}

}  // namespace stravo
