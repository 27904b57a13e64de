// The handlers of the groups "Order", "Trim" and "Duplicates" of the page "Lines".
#include <QAbstractButton>
#include <QLineEdit>
#include <random>
#include <string>

#include "app/main_form.h"
#include "app/status_panel.h"
#include "operations/command_table.h"
#include "operations/command_words.h"
#include "operations/lines_order_ui.h"
#include "operations/lines_page_ui.h"
#include "operations/number_field_ui.h"

namespace stravo {

// Wires the sorting, trimming and duplicate buttons to commands whose options travel as words. A
// handler with options reads its group at the click, turns each choice into a word and passes the
// words to RunCommand. Sorting alone catches errors of its own, while the other handlers let
// exceptions out. ConnectLinesPage calls this method, so one call wires the whole page.
void TForm1::ConnectLinesOrder() {
    TLinesPage& page = *TabSheet7();
    Connect(page.GroupBoxSort->btnSortLines, &QAbstractButton::clicked, &TForm1::btnSortLinesClick);
    Connect(page.GroupBoxSort->btnReverseLines, &QAbstractButton::clicked,
            &TForm1::btnReverseLinesClick);
    Connect(page.GroupBoxSort->btnShuffleLines, &QAbstractButton::clicked,
            &TForm1::btnShuffleLinesClick);
    Connect(page.GroupBoxTrim->btnTrim, &QAbstractButton::clicked, &TForm1::btnTrimClick);
    Connect(page.GroupBoxDuplicates->btnRemoveDuplicates, &QAbstractButton::clicked,
            &TForm1::btnRemoveDuplicatesClick);
    Connect(page.GroupBoxDuplicates->btnCountDuplicates, &QAbstractButton::clicked,
            &TForm1::btnCountDuplicatesClick);
}

// A field that cannot be read, or a language without collation, is said on the status bar;
// no row changes.
void TForm1::btnSortLinesClick() {
    const TSortGroup& group = *TabSheet7()->GroupBoxSort;
    // Clears the note of an earlier attempt first, so that an old failure does not stay beside a
    // sort that went through.
    StatusBar1->ShowNote({});
    const std::string order(SortOrderWord(group.Order()));
    const std::string direction(DirectionWord(group.Descending()));
    try {
        if (group.ByField()) {
            // The field and the separator come before the order and direction, which both sort
            // commands take in the same sequence at the end.
            RunCommand("sort-field", {FieldBytes(group.edSortField->Text()),
                                      FieldBytes(group.edSeparator->text()), order, direction});
        } else {
            RunCommand("sort", {order, direction});
        }
    } catch (const TCommandArgumentError& e) {
        StatusBar1->ShowNote(QStringLiteral("Cannot sort: %1").arg(QString::fromUtf8(e.what())));
    } catch (const TCollationError& e) {
        StatusBar1->ShowNote(QStringLiteral("Cannot sort: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TForm1::btnReverseLinesClick() { RunCommand("reverse", {}); }

// The seed is drawn here, so that a recipe shuffles the same way again.
void TForm1::btnShuffleLinesClick() {
    // std::random_device yields an unsigned number, so the argument is plain decimal digits
    // without a sign. RunCommand records it together with the command.
    RunCommand("shuffle", {std::to_string(std::random_device()())});
}

void TForm1::btnTrimClick() {
    RunCommand("trim", {std::string(TrimEndsWord(TabSheet7()->GroupBoxTrim->Ends()))});
}

void TForm1::btnRemoveDuplicatesClick() {
    const TDuplicatesGroup& group = *TabSheet7()->GroupBoxDuplicates;
    // One choice covers both letter case and blanks, so it is read once and split into two words
    // for the command.
    const TDuplicateMatch match = group.Match();
    RunCommand("dedupe-new",
               {std::string(DuplicatesKeptWord(group.Kept())),
                std::string(DuplicateCaseWord(match)), std::string(DuplicateBlanksWord(match))});
}

void TForm1::btnCountDuplicatesClick() { RunCommand("count-duplicates", {}); }

}  // namespace stravo
