#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "document/line_list.h"

namespace stravo {

class TLineGridView;

/// The most characters a row may have to be edited in its cell; a longer one is viewed.
inline constexpr std::uint64_t kMaxEditChars = 100000;

/// A row's own actions in the grid: its New Line edited in place, in a field over the cell,
/// and both its texts viewed whole. Enter takes the edit as one step (a row back at its Old
/// Line is unchanged again), Escape drops it, and so does a text the row cannot take, which
/// is said; leaving the field for another control takes it too. The grid has the focus
/// again after either.
class TRowEditor final : public QObject {
    Q_OBJECT

  public:
    /// Sets a row's New Line to bytes of the document's encoding, as one step.
    using TSetRow = std::function<void(std::uint32_t row, const std::string& text)>;
    /// Serves `view`'s requests over `lines`; `setRow` takes an edit, `note` shows a note on
    /// the status bar, and `refused` hears a character the document's encoding cannot hold.
    TRowEditor(TLineGridView& view, TLineList& lines, TSetRow setRow,
               std::function<void(const QString&)> note,
               std::function<void(const QString&)> refused, QObject* parent = nullptr);

    /// Opens the field over `row`'s New Line. A row that is too long, or whose bytes an edit
    /// would change (bytes that are not text), is viewed instead, with a note.
    void Edit(int row);
    /// Opens the viewer over `row`.
    void View(int row);
    /// The open field, or null.
    QLineEdit* Editor() const { return editor_; }
    /// Takes the field's text as the row's New Line, in one step, and closes the field; true
    /// when taken (or nothing was open). A text the row cannot take is said and kept open.
    bool Commit();
    /// Closes the field, changing nothing.
    void Drop();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Why the row cannot take `text`, or nothing when it can.
    QString Refusal(const QString& text) const;
    /// Takes the field's text as the row's New Line, in one step; says why not and returns
    /// false when the row cannot take it.
    bool Take();
    /// Closes the field; with `refocus` the grid takes the focus.
    void Close(bool refocus);

    TLineGridView& view_;
    TLineList& lines_;
    TSetRow setRow_;
    std::function<void(const QString&)> note_;
    std::function<void(const QString&)> refused_;
    QPointer<QLineEdit> editor_;
    std::uint32_t row_ = 0;
};

}  // namespace stravo
