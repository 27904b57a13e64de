/*
 * Sets up the apply button and lets Enter press it, both when the button has the focus and when a
 * field passed to RunOnEnter has it. RunOnEnter makes the button an event filter of the field, so
 * eventFilter sees the field's events first.
 */
#include "operations/apply_button_ui.h"

#include <QKeyEvent>

#include "operations/button_picture_ui.h"

namespace stravo {

namespace {

constexpr int kPictureSize = 16;

/// Enter on the keypad or Return on the main keys, with no other modifier.
bool IsEnter(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    // The cast relies on the type test above: a KeyPress event is a QKeyEvent.
    const auto& key = static_cast<const QKeyEvent&>(event);
    // Enter on the keypad carries KeypadModifier, so that bit is masked out first; Ctrl+Enter
    // still does not match.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

TApplyButton::TApplyButton(const QString& caption, const QString& hint, QWidget* parent)
    : QToolButton(parent) {
    setIcon(Picture());
    setIconSize(QSize(kPictureSize, kPictureSize));
    setText(caption);
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setToolTip(hint);
    setFocusPolicy(Qt::StrongFocus);
}

QIcon TApplyButton::Picture() { return ButtonPicture(TPicture::Apply); }

void TApplyButton::RunOnEnter(QWidget* field) { field->installEventFilter(this); }

bool TApplyButton::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the key press from the field. While the button is disabled, the field
    // gets Enter as usual.
    if (IsEnter(*event) && isEnabled()) {
        click();
        return true;
    }
    return QToolButton::eventFilter(watched, event);
}

void TApplyButton::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(*event)) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

}  // namespace stravo
