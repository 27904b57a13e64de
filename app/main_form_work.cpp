// Long work of the window's actions: its progress on the status bar, and its stop.
#include <QApplication>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <new>

#include "app/field_mark.h"
#include "app/main_form.h"
#include "app/status_panel.h"
#include "operations/pattern_engine.h"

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
    const QScopedValueRollback<QLineEdit*> pattern(patternField_, nullptr);
    const QScopedValueRollback<QLineEdit*> replacement(replacementField_, nullptr);
    try {
        action();
    } catch (const TPatternFailure& failure) {
        ShowPatternFailure(failure);
    } catch (const TWorkCancelled&) {
        StatusBar1->ShowNote(QStringLiteral("Stopped: the rows are as they were."));
    } catch (const std::bad_alloc&) {
        // The undo steps have given up all they could: the action changed no row.
        StatusBar1->ShowNote(QStringLiteral("Not enough memory: nothing was changed."));
    }
    const std::size_t steps = lines_.TakeStepsGivenUp();
    if (const std::size_t back = lines_.TakeStepsTakenBack(); back != 0) {
        // The rows the action started from were kept as their commands, and there was no
        // memory to run those again: the rows are those of an earlier step, and the steps
        // after it are gone.
        for (std::size_t i = 0; i < back; ++i) recipeLog_.Undone();
        recipeLog_.ForgetUndone();
        StatusBar1->ShowNote(
            back == 1 ? QStringLiteral("Not enough memory: the rows are as they were one step "
                                       "before, and that step is lost.")
                      : QStringLiteral("Not enough memory: the rows are as they were %1 steps "
                                       "before, and those steps are lost.")
                            .arg(back));
    } else if (steps != 0) {
        AddNote(steps == 1 ? QStringLiteral("The oldest undo step was given up to make room.")
                           : QStringLiteral("The %1 oldest undo steps were given up to make room.")
                                 .arg(steps));
    }
}

void TForm1::WatchPatternFields(QLineEdit* pattern, QLineEdit* replacement) {
    StatusBar1->ShowNote({});  // a failure of the last run no longer holds
    patternField_ = pattern;
    replacementField_ = replacement;
    for (QLineEdit* field : {pattern, replacement}) {
        if (field != nullptr) ClearFieldMark(*field);
    }
}

void TForm1::ShowPatternFailure(const TPatternFailure& failure) {
    if (const auto* error = dynamic_cast<const TPatternError*>(&failure)) {
        QLineEdit* field =
            error->Field() == TPatternField::Pattern ? patternField_ : replacementField_;
        if (field != nullptr) MarkFieldWrong(*field);
        StatusBar1->ShowNote(QString::fromStdString(error->what()));
        return;
    }
    // A row that failed: its number counts from 1, as the grid's rows do.
    StatusBar1->ShowNote(
        QStringLiteral("Nothing changed: %1").arg(QString::fromStdString(failure.what())));
}

}  // namespace stravo
