#pragma once

#include <QFrame>

#include "operations/row_search.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace stravo {

class TLineGridModel;
class TLineGridView;

/// The bar under the grid that finds rows: a field for the text, the column it is looked for
/// in, buttons to the previous and the next matching row, a label with the current match's
/// place among them and a close button. A search reads every row once, after typing pauses;
/// stepping from match to match then reads only what that pass found. Matching ignores
/// letter case exactly as Replace does.
class TFindBar : public QFrame {
    Q_OBJECT

  public:
    /// How long typing must pause before a search runs, in milliseconds.
    static constexpr int kTypingPause = 150;

    /// Searches `lines` and makes the rows it finds current in `grid`; searches again after
    /// the pause whenever `model` is brought up to changed rows.
    TFindBar(TLineList& lines, TLineGridModel& model, TLineGridView& grid,
             QWidget* parent = nullptr);

    /// Shows the bar with the focus in its field and the field's text selected.
    void Open();
    /// Hides the bar and gives the focus back to the grid.
    void Close();
    /// The search as typed: the first matching row from the current row on becomes current.
    void Search();
    /// Shows the bar; the next matching row after the current one becomes current, after the
    /// last the first (Enter, F3). A search still waiting for typing to pause runs instead,
    /// and with no text the bar opens.
    void FindNext();
    /// As FindNext, to the matching row before the current one, before the first the last
    /// (Shift+Enter, Shift+F3).
    void FindPrevious();

    QLineEdit* edtFind = nullptr;
    QComboBox* cmbColumn = nullptr;  // "New Line" or "Old Line"
    QToolButton* btnPrevious = nullptr;
    QToolButton* btnNext = nullptr;
    QLabel* lblMatches = nullptr;
    QToolButton* btnClose = nullptr;

  private:
    /// Connects the controls, the keys of the bar and the model to the handlers.
    void ConnectHandlers(TLineGridModel& model);
    /// The rows changed, or the text or the column: what was found no longer holds.
    void ForgetMatches();
    /// One pass over the rows for the field's text, unless its result still holds; false,
    /// with the reason on the label, when it could not run.
    bool Match();
    /// Before a step: an empty field opens the bar, a search still waiting for typing to
    /// pause runs in the step's place; then the rows are matched. True when the step is due.
    bool ReadyToStep();
    /// Makes `row` current, if there is one, and shows its place.
    void GoTo(std::optional<std::uint32_t> row);
    void ShowPlace();

    TLineList& lines_;
    TLineGridView& grid_;
    QTimer* typingPause_ = nullptr;
    TRowMatches matches_;
    bool matched_ = false;  // matches_ holds for the rows and the field as they now stand
};

}  // namespace stravo
