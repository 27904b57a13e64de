// Long work of the window's actions: its progress on the status bar, and its stop.
#include <QApplication>
#include <QScopedValueRollback>
#include <new>

#include "app/main_form.h"
#include "app/status_panel.h"

namespace stravo {

void TForm1::RunAction(const std::function<void()>& action) {
    if (work_ != nullptr) {
        if (work_->HandlingEvents()) {
            QApplication::beep();  // the rows are mid-work: no second action may start
            return;
        }
        action();
        return;
    }
    TWorkProgress progress(*StatusBar1, progressTiming_);
    const QScopedValueRollback<TWorkProgress*> running(work_, &progress);
    const TMeterScope meter(lines_, progress);
    try {
        action();
    } catch (const TWorkCancelled&) {
        StatusBar1->ShowNote(QStringLiteral("Stopped: the rows are as they were."));
    } catch (const std::bad_alloc&) {
        // The undo steps have given up all they could: the action changed no row.
        StatusBar1->ShowNote(QStringLiteral("Not enough memory: nothing was changed."));
    }
    if (const std::size_t steps = lines_.TakeStepsGivenUp(); steps != 0) {
        AddNote(steps == 1 ? QStringLiteral("The oldest undo step was given up to make room.")
                           : QStringLiteral("The %1 oldest undo steps were given up to make room.")
                                 .arg(steps));
    }
}

}  // namespace stravo
