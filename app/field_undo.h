#pragma once

class QLineEdit;
class QWidget;

namespace stravo {

// A text field keeps its own undo for typing; the window's undo takes over where the field
// has nothing left to take back.

/// Lets the window's undo and redo keys through `edit` whenever it has nothing of its own to
/// undo or redo.
void PassUndoKeysWhenDone(QLineEdit& edit);

/// Ends the own undo history of every text field in `window`, keeping their text, cursor and
/// selection: after a change to the rows, the next undo is that change's.
void EndFieldUndoHistories(QWidget& window);

}  // namespace stravo
