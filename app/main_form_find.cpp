// The window's keys for finding rows and its "Go to row" question.
#include <QAction>
#include <QKeySequence>
#include <QLocale>

#include "app/find_bar.h"
#include "app/line_grid_view.h"
#include "app/main_form.h"
#include "app/status_panel.h"

namespace stravo {

namespace {

// Groups digits by the user's locale, so 12345 may show as 12,345.
QString Number(int n) { return QLocale().toString(n); }

}  // namespace

void TForm1::ConnectFind() {
    // The action is in no menu, so without addAction its shortcut would never fire.
    auto addKey = [this](const QKeySequence& key, auto handler) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        addAction(action);
        Connect(action, &QAction::triggered, handler);
    };
    addKey(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FindBar->Open(); });
    addKey(QKeySequence(Qt::Key_F3), [this] { FindBar->FindNext(); });
    addKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindBar->FindPrevious(); });
    addKey(QKeySequence(Qt::CTRL | Qt::Key_G), &TForm1::GoToRowClick);
    // Reads FindBar at once, unlike the lambdas above, so the bar must exist before this function
    // runs.
    GuardTyping(*FindBar);
}

void TForm1::GoToRowClick() {
    const int rows = gridModel_.rowCount();
    if (rows == 0) {
        StatusBar1->ShowNote(QStringLiteral("No row to go to: the list is empty"));
        return;
    }
    // Rows count from 0 here and from 1 for the user: current row 4 is offered as 5, and no
    // current row (negative) as 1.
    const int current = VT->currentRow();
    const auto number = shell_->AskNumber(QStringLiteral("Go to row (1 to %1):").arg(Number(rows)),
                                          current < 0 ? 1 : current + 1);
    if (!number) return;
    // AskNumber is given no limits, so the answer is checked here: with 10 rows, 0 and 11 are
    // refused and 10 becomes index 9.
    if (*number < 1 || *number > rows) {
        StatusBar1->ShowNote(
            QStringLiteral("No row %1: the rows are 1 to %2").arg(Number(*number), Number(rows)));
        return;
    }
    StatusBar1->ShowNote({});
    VT->setCurrentRow(*number - 1);
    VT->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace stravo
