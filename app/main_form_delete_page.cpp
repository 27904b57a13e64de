// The handlers of the page "Delete".
#include <QAbstractButton>
#include <QLineEdit>

#include "app/main_form.h"
#include "operations/delete_page.h"
#include "operations/delete_page_ui.h"

namespace stravo {

// TabSheet3() is the page just built here; the handlers below ask for it again at each click, so
// they read the fields as they stand then.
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

// The field is passed as typed, in the list's encoding: an empty or odd entry is left to
// RemoveFirst.
void TForm1::btnDeleteFirstClick() {
    RemoveFirst(lines_, FieldBytes(TabSheet3()->edFirst->Text()));
}

void TForm1::btnDeletelastClick() { RemoveLast(lines_, FieldBytes(TabSheet3()->edLast->Text())); }

// Both ends go over unparsed, and their order is not compared here.
void TForm1::btnDeleteFromClick() {
    RemoveRange(lines_, FieldBytes(TabSheet3()->edFrom->Text()),
                FieldBytes(TabSheet3()->edTo->Text()));
}

// The encoding decides the bytes: "é" is the one byte E9 in Windows-1252 but C3 A9 in UTF-8, so
// the text must be encoded as the rows are.
void TForm1::SpeedButton7Click() {
    RemoveChars(lines_, FieldBytes(TabSheet3()->edRemChar->text()));
}

void TForm1::SpeedButton16Click() {
    RemoveFromMarker(lines_, FieldBytes(TabSheet3()->edfromChar->text()));
}

void TForm1::SpeedButton17Click() {
    RemoveToMarker(lines_, FieldBytes(TabSheet3()->edtoChar->text()));
}

// This handler and the three below it read no field, so what is typed on the page has no effect on
// them.
void TForm1::SpeedButton8Click() { RemoveAllNumbers(lines_); }

void TForm1::SpeedButton11Click() { RemoveAllSymbols(lines_); }

void TForm1::SpeedButton12Click() { RemoveAllNonCharacters(lines_); }

void TForm1::SpeedButton15Click() { RemoveBlankLines(lines_); }

}  // namespace stravo
