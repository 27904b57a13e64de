/*
 * Marks a text field as wrong with a dynamic property and a tinted base colour, and takes both
 * away again.
 */
#include "app/field_mark.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>

namespace stravo {

namespace {

const char* const kMarkedProperty = "stravoMarkedWrong";
const QColor kWrongFieldColour(255, 204, 204);

}  // namespace

void MarkFieldWrong(QLineEdit& field) {
    // A second mark would add another connection.
    if (IsFieldMarkedWrong(field)) return;
    field.setProperty(kMarkedProperty, true);
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, kWrongFieldColour);
    field.setPalette(palette);
    // textEdited fires for the user's typing, not for setText, so text set by the program keeps
    // the mark.
    QObject::connect(
        &field, &QLineEdit::textEdited, &field, [&field] { ClearFieldMark(field); },
        Qt::SingleShotConnection);
}

void ClearFieldMark(QLineEdit& field) {
    if (!IsFieldMarkedWrong(field)) return;
    field.setProperty(kMarkedProperty, false);
    field.setPalette(QPalette());
}

bool IsFieldMarkedWrong(const QLineEdit& field) { return field.property(kMarkedProperty).toBool(); }

}  // namespace stravo
