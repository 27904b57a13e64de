// The handlers of the page "Delete".
#include <QAbstractButton>
#include <QLineEdit>

#include "app/main_form.h"
#include "operations/delete_page_ui.h"

namespace stravo {

// Maps each button of the page to one removal command. The handlers differ only in what they send:
// one number field, two of them for a range, one text field, or nothing for the commands that need
// no input. They keep no state and catch nothing, so an exception from RunCommand leaves the
// handler.
void TForm1::ConnectDeletePage() {
    Connect(TabSheet3()->btnDeleteFirst, &QAbstractButton::clicked, &TForm1::btnDeleteFirstClick);
    Connect(TabSheet3()->btnDeletelast, &QAbstractButton::clicked, &TForm1::btnDeletelastClick);
    Connect(TabSheet3()->btnDeleteFrom, &QAbstractButton::clicked, &TForm1::btnDeleteFromClick);
    Connect(TabSheet3()->SpeedButton7, &QAbstractButton::clicked, &TForm1::SpeedButton7Click);
    Connect(TabSheet3()->SpeedButton16, &QAbstractButton::clicked, &TForm1::SpeedButton16Click);
    Connect(TabSheet3()->SpeedButton17, &QAbstractButton::clicked, &TForm1::SpeedButton17Click);
    Connect(TabSheet3()->SpeedButton8, &QAbstractButton::clicked, &TForm1::SpeedButton8Click);
    Connect(TabSheet3()->SpeedButton11, &QAbstractButton::clicked, &TForm1::SpeedButton11Click);
    Connect(TabSheet3()->SpeedButton12, &QAbstractButton::clicked, &TForm1::SpeedButton12Click);
    Connect(TabSheet3()->SpeedButton15, &QAbstractButton::clicked, &TForm1::SpeedButton15Click);
}

void TForm1::btnDeleteFirstClick() {
    // The number travels as the field's text and is not parsed here; an empty or unreadable field
    // is left to RunCommand and what it calls.
    RunCommand("remove-first", {FieldBytes(TabSheet3()->edFirst->Text())});
}

void TForm1::btnDeletelastClick() {
    RunCommand("remove-last", {FieldBytes(TabSheet3()->edLast->Text())});
}

void TForm1::btnDeleteFromClick() {
    // The start goes first and the end second. The two are not compared here, so a start beyond
    // the end is sent as it stands.
    RunCommand("remove-range",
               {FieldBytes(TabSheet3()->edFrom->Text()), FieldBytes(TabSheet3()->edTo->Text())});
}

void TForm1::SpeedButton7Click() {
    RunCommand("remove-chars", {FieldBytes(TabSheet3()->edRemChar->text())});
}

void TForm1::SpeedButton16Click() {
    RunCommand("remove-from", {FieldBytes(TabSheet3()->edfromChar->text())});
}

void TForm1::SpeedButton17Click() {
    RunCommand("remove-to", {FieldBytes(TabSheet3()->edtoChar->text())});
}

void TForm1::SpeedButton8Click() { RunCommand("remove-numbers", {}); }

void TForm1::SpeedButton11Click() { RunCommand("remove-symbols", {}); }

void TForm1::SpeedButton12Click() { RunCommand("remove-non-chars", {}); }

void TForm1::SpeedButton15Click() { RunCommand("remove-blank", {}); }

}  // namespace stravo
