// The handlers of the page "Add".
#include <QComboBox>
#include <QLineEdit>

#include "app/main_form.h"
#include "operations/add_page_ui.h"
#include "operations/apply_button_ui.h"
#include "operations/command_words.h"
#include "operations/number_field_ui.h"

namespace stravo {

// Wires three buttons to handlers that turn the page's fields into text arguments and hand them to
// RunCommand under a fixed command name. The place goes out as two arguments, first the word for
// the mode and then the position field. The fields are read at the click, so nothing is cached
// between clicks.
void TForm1::ConnectAddPage() {
    Connect(TabSheet2()->SpeedButton4, &QAbstractButton::clicked, &TForm1::SpeedButton4Click);
    Connect(TabSheet2()->SpeedButton5, &QAbstractButton::clicked, &TForm1::SpeedButton5Click);
    Connect(TabSheet2()->SpeedButton9, &QAbstractButton::clicked, &TForm1::SpeedButton9Click);
}

void TForm1::SpeedButton4Click() {
    const TAddPage& page = *TabSheet2();
    RunCommand("add", {FieldBytes(page.edAddChar->text()), std::string(PlaceModeWord(page.Mode())),
                       FieldBytes(page.edAddPos->Text())});
}

void TForm1::SpeedButton5Click() {
    const TAddPage& page = *TabSheet2();
    // The arguments are told apart by position alone, and they are all strings, so the compiler
    // would not notice two of them swapped.
    RunCommand("serial",
               {FieldBytes(page.edNumStart->Text()), FieldBytes(page.edNumMask->text()),
                std::string(PlaceModeWord(page.Mode())), FieldBytes(page.edAddPos->Text())});
}

// "Type" offers only "Current Time", so the moment is always the clock's reading.
void TForm1::SpeedButton9Click() {
    const TAddPage& page = *TabSheet2();
    RunCommand("date",
               {FieldBytes(page.cbDateFormat->currentText()),
                std::string(PlaceModeWord(page.Mode())), FieldBytes(page.edAddPos->Text())});
}

}  // namespace stravo
