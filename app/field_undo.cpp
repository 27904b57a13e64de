#include "app/field_undo.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace stravo {
namespace {

/// Declines a field's claim on the undo and redo keys when it has nothing to take back or
/// do again, so that they reach the window's shortcuts.
class TUndoKeysFilter final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (edit == nullptr) return false;
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo) ||
                          key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
        if ((undo && !edit->isUndoAvailable()) || (redo && !edit->isRedoAvailable())) {
            event->ignore();
            return true;  // the field does not see it; the shortcut runs
        }
        return false;
    }
};

}  // namespace

void PassUndoKeysWhenDone(QLineEdit& edit) { edit.installEventFilter(new TUndoKeysFilter(&edit)); }

void EndFieldUndoHistories(QWidget& window) {
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (!edit->isUndoAvailable() && !edit->isRedoAvailable()) continue;
        const int cursor = edit->cursorPosition();
        const int selectionStart = edit->selectionStart();
        const int selectionLength = edit->selectionLength();
        const bool blocked = edit->blockSignals(true);  // the text stays what it is
        edit->setText(edit->text());                    // setText drops the undo history
        edit->blockSignals(blocked);
        if (selectionStart >= 0) {
            edit->setSelection(selectionStart, selectionLength);
        } else {
            edit->setCursorPosition(cursor);
        }
    }
}

}  // namespace stravo
