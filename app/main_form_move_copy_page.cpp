// The handlers of the page "Move/Copy".
#include "app/main_form.h"
#include "operations/apply_button_ui.h"
#include "operations/command_words.h"
#include "operations/move_copy_page_ui.h"
#include "operations/number_field_ui.h"

namespace stravo {

// Wires the copy and move buttons. Both handlers send the same four arguments in the same order,
// and only the command name differs: start, stop, the word for the place mode, position.
void TForm1::ConnectMoveCopyPage() {
    Connect(TabSheet1()->SpeedButton3, &QAbstractButton::clicked, &TForm1::SpeedButton3Click);
    Connect(TabSheet1()->SpeedButton6, &QAbstractButton::clicked, &TForm1::SpeedButton6Click);
}

void TForm1::SpeedButton3Click() {
    const TMoveCopyPage& page = *TabSheet1();
    // The position is sent whatever the mode is, so the number of arguments stays at four.
    RunCommand("copy", {FieldBytes(page.edStart->Text()), FieldBytes(page.edStop->Text()),
                        std::string(PlaceModeWord(page.Mode())), FieldBytes(page.edIPos->Text())});
}

void TForm1::SpeedButton6Click() {
    const TMoveCopyPage& page = *TabSheet1();
    RunCommand("move", {FieldBytes(page.edStart->Text()), FieldBytes(page.edStop->Text()),
                        std::string(PlaceModeWord(page.Mode())), FieldBytes(page.edIPos->Text())});
}

}  // namespace stravo
