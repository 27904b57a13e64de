// Long work of the window's actions: its progress on the status bar, and its stop.
#include <QApplication>
#include <QScopedValueRollback>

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
    }
}

}  // namespace stravo
