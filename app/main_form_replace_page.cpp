// The handlers of the page "Replace".
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include "app/main_form.h"
#include "operations/command_words.h"
#include "operations/replace_page_ui.h"

namespace stravo {

// Wires the page's replacement buttons. btnReplaceClick chooses among three commands by two check
// boxes, while the other two handlers each send their own pair of fields to the same command.
void TForm1::ConnectReplacePage() {
    Connect(TabSheet4()->btnReplace, &QAbstractButton::clicked, &TForm1::btnReplaceClick);
    Connect(TabSheet4()->SpeedButton13, &QAbstractButton::clicked, &TForm1::SpeedButton13Click);
    Connect(TabSheet4()->SpeedButton14, &QAbstractButton::clicked, &TForm1::SpeedButton14Click);
}

void TForm1::btnReplaceClick() {
    TReplacePage& page = *TabSheet4();
    const std::string match = FieldBytes(page.edmatch->text());
    const std::string replacement = FieldBytes(page.edReplace->text());
    const TLetterCase letterCase =
        page.chkMatchCase->isChecked() ? TLetterCase::Match : TLetterCase::Ignore;
    // The regex box is asked first, so with both boxes ticked the pattern command runs and takes
    // the case as its last argument. With only the case box ticked "replace-case" runs; with
    // neither, "replace" runs and gets no case word.
    if (page.chkRegex->isChecked()) {
        // Both fields are named because a failure can lie in the pattern or in the replacement,
        // and ShowPatternFailure marks the one concerned.
        WatchPatternFields(page.edmatch, page.edReplace);
        RunCommand("replace-regex", {match, replacement, std::string(LetterCaseWord(letterCase))});
    } else if (letterCase == TLetterCase::Match) {
        RunCommand("replace-case", {match, replacement, std::string(LetterCaseWord(letterCase))});
    } else {
        RunCommand("replace", {match, replacement});
    }
}

void TForm1::SpeedButton13Click() {
    RunCommand("replace-set", {FieldBytes(TabSheet4()->edmatchAll1->text()),
                               FieldBytes(TabSheet4()->edReplaceAll1->text())});
}

void TForm1::SpeedButton14Click() {
    RunCommand("replace-set", {FieldBytes(TabSheet4()->edmatchAll2->text()),
                               FieldBytes(TabSheet4()->edReplaceAll2->text())});
}

}  // namespace stravo
