#pragma once

class QLineEdit;

namespace stravo {

/// Shows that a field's text cannot be used: the field turns pale red until the user
/// edits it or ClearFieldMark is called.
void MarkFieldWrong(QLineEdit& field);
/// The field in its usual colours again.
void ClearFieldMark(QLineEdit& field);
/// Whether the field shows that its text cannot be used.
bool IsFieldMarkedWrong(const QLineEdit& field);

}  // namespace stravo
