/*
 * Lays a one-line text field over a cell of the grid and writes the typed text back to the row
 * through setRow_. Edit opens the field, or hands the row to View when the row is too long or its
 * bytes would not survive the field. Commit stores the text and closes, Drop closes without
 * storing, and a lost focus stores if it can and closes either way. The methods share editor_,
 * which is null while no edit is open, and row_, the row of the latest edit.
 */
#include "app/row_editor.h"

#include <QAbstractItemModel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <limits>

#include "app/encodable_text.h"
#include "app/failure_text.h"
#include "app/handler_guard.h"
#include "app/line_grid_view.h"
#include "app/line_viewer.h"
#include "app/main_form.h"
#include "app/text_shaping.h"
#include "document/file_encoding.h"
#include "operations/text_excerpt.h"

namespace stravo {

namespace {

constexpr int kNewLineColumn = 1;

QString RowNumber(std::uint32_t row) {
    // Rows count from 0 in the list and from 1 on the screen, so row 0 reads as 1. The widening
    // comes before the addition, so that the largest 32-bit row does not wrap to 0.
    return QLocale().toString(static_cast<qulonglong>(row) + 1);
}

QString EncodingCaption(TTextEncoding encoding) {
    const std::string_view name = EncodingName(encoding);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

TRowEditor::TRowEditor(TLineGridView& view, TLineList& lines, TSetRow setRow,
                       std::function<void(const QString&)> note,
                       std::function<void(const QString&)> refused, QObject* parent)
    : QObject(parent),
      view_(view),
      lines_(lines),
      setRow_(std::move(setRow)),
      note_(std::move(note)),
      refused_(std::move(refused)) {
    connect(&view, &TLineGridView::editRequested, this,
            [this](int row) { RunHandler(this, [this, row] { Edit(row); }); });
    connect(&view, &TLineGridView::viewRequested, this,
            [this](int row) { RunHandler(this, [this, row] { View(row); }); });
    // Rows removed or put back by the history: the row edited may be another now.
    if (view.model() != nullptr) {
        // Bound to the model the view has now, so the view needs its model before this object is
        // made.
        connect(view.model(), &QAbstractItemModel::modelReset, this, [this] {
            if (editor_ == nullptr) return;
            // Close leaves row_ as it was, so the note can still name the row after the field is
            // gone.
            Drop();
            RunHandler(this, [this] {
                note_(QStringLiteral("The edit of row %1 was dropped: the rows changed under it")
                          .arg(RowNumber(row_)));
            });
        });
    }
}

void TRowEditor::Edit(int row) {
    // A request while a field is open is ignored and the open edit stays. The test for a negative
    // row stands before the cast, which would turn -1 into a huge row number.
    if (editor_ != nullptr || row < 0 || static_cast<std::uint32_t>(row) >= lines_.LineCount()) {
        return;
    }
    const auto at = static_cast<std::uint32_t>(row);
    const std::string_view bytes = lines_.NewLineAt(at);
    const TTextEncoding encoding = lines_.Encoding();
    const std::uint64_t chars = CodePointCount(bytes, encoding);
    // The limit counts characters, not bytes, and is checked before decoding, so a huge row is not
    // decoded only to be turned away.
    if (chars > kMaxEditChars) {
        note_(QStringLiteral("Row %1 is too long to edit here (%2 characters)")
                  .arg(RowNumber(at), QLocale().toString(static_cast<qulonglong>(chars))));
        View(row);
        return;
    }
    const QString text = QString::fromStdU16String(DecodeText(bytes, encoding));
    // A byte 0, or in UTF-8 a byte of no character, shows as a sign that typing would store.
    if (FieldBytes(text, encoding) != bytes) {
        note_(QStringLiteral("Row %1 holds bytes that are not %2 text: an edit would change them")
                  .arg(RowNumber(at), EncodingCaption(encoding)));
        View(row);
        return;
    }
    auto* editor = new QLineEdit(view_.viewport());
    editor->setObjectName(QStringLiteral("RowEditor"));
    editor->setFrame(false);
    // QLineEdit holds 32767 characters by default and cuts what is longer, so the limit is raised
    // before setText; otherwise the end of a long row could be lost on storing.
    editor->setMaxLength(std::numeric_limits<int>::max());
    editor->setFont(view_.font());
    ShapeTyping(*editor);
    editor->setText(text);
    RefuseUnencodableTyping(
        *editor, [this] { return lines_.Encoding(); }, refused_);
    editor->installEventFilter(this);
    // Set before the field is shown and focused, because eventFilter passes over events of a field
    // that is not editor_.
    editor_ = editor;
    row_ = at;
    view_.setCurrentRow(row);
    view_.setCellEditor(editor, row, kNewLineColumn);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

void TRowEditor::View(int row) {
    if (row < 0 || static_cast<std::uint32_t>(row) >= lines_.LineCount()) return;
    ShowRow(*view_.window(), lines_, static_cast<std::uint32_t>(row));
}

// Gives the reason why the text cannot go into the row, or an empty string when there is none. The
// row is checked again because the list can have become shorter since Edit.
QString TRowEditor::Refusal(const QString& text) const {
    if (row_ >= lines_.LineCount()) return QStringLiteral("the row is gone");
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        return QStringLiteral("a row holds one line, without line breaks");
    }
    // The euro sign has a place in Windows-1252 and the Greek alpha has none, so a text with an
    // alpha is refused for such rows.
    if (lines_.Encoding() == TTextEncoding::Windows1252 &&
        !FitsWindows1252(text.toStdU16String())) {
        return QStringLiteral("Windows-1252 lacks a character of the text");
    }
    return {};
}

// True means that no edit stands in the way, also when none was open. False means that the row
// refused the text; the field then stays open with what was typed.
bool TRowEditor::Commit() {
    if (editor_ == nullptr) return true;
    if (!Take()) return false;
    Close(true);
    return true;
}

// Needs an open field and does not close it itself: Commit closes it and gives the focus back to
// the grid, while a lost focus must not pull it back.
bool TRowEditor::Take() {
    const QString text = editor_->text();
    QString refusal = Refusal(text);
    if (refusal.isEmpty()) {
        try {
            setRow_(row_, FieldBytes(text, lines_.Encoding()));
        } catch (...) {
            // An exception from setRow_ becomes a refusal like the others, so callers have only
            // the false result to handle.
            refusal = FailureReason(std::current_exception());
        }
    }
    if (!refusal.isEmpty()) {
        note_(QStringLiteral("Row %1 not changed: %2").arg(RowNumber(row_), refusal));
        return false;
    }
    note_({});
    return true;
}

void TRowEditor::Drop() {
    if (editor_ != nullptr) Close(true);
}

void TRowEditor::Close(bool refocus) {
    QLineEdit* editor = editor_;
    // Emptied first because the calls below can move the focus. A FocusOut that still found
    // editor_ set would store the text, even after Escape.
    editor_ = nullptr;
    editor->removeEventFilter(this);
    view_.setCellEditor(nullptr, -1, -1);
    if (refocus) view_.setFocus(Qt::OtherFocusReason);
    editor->hide();
    // Deleted later, not at once, because Close can run from eventFilter while Qt is still
    // delivering an event to this field.
    editor->deleteLater();
}

bool TRowEditor::eventFilter(QObject* watched, QEvent* event) {
    // Null while the field is being destroyed with its parent (the focus leaves it then):
    // nothing of it may be read any more.
    const auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr || editor_.isNull() || field != editor_.data()) return false;
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // The key is consumed even when the row refuses the text, so it does not reach the
                // field or the grid as well.
                RunHandler(this, [this] { Commit(); });
                return true;
            case Qt::Key_Escape:
                Drop();
                return true;
            // Keys the grid would take to move its rows under the field.
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_F2:
                return true;
            default:
                return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Another control of the window takes the focus: the edit is taken, as in a table,
        // or, when the row cannot take it, dropped. Another window leaves the field open.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The field's own context menu is such a popup; closing on it would take the field away as
        // the menu opens.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            RunHandler(this, [this] { Take(); });
            // The result of Take does not matter here, since the field goes either way. The test
            // is needed because Take calls out through setRow_ and note_, and a model reset on the
            // way would already have closed the field.
            if (editor_ != nullptr) Close(false);
        }
    }
    return false;
}

}  // namespace stravo
