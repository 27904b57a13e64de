// The handlers of the page "Case".
#include <QAbstractButton>

#include "app/main_form.h"
#include "operations/case_page_ui.h"

namespace stravo {

// Wires three buttons to commands that take no arguments. Each click goes through RunCommand,
// which runs the command on the form's rows and then hands it to the recipe log.
void TForm1::ConnectCasePage() {
    Connect(TabSheet5()->SpeedButton1, &QAbstractButton::clicked, &TForm1::btnLowerClick);
    Connect(TabSheet5()->SpeedButton2, &QAbstractButton::clicked, &TForm1::btnUpperClick);
    Connect(TabSheet5()->SpeedButton10, &QAbstractButton::clicked, &TForm1::SpeedButton10Click);
}

void TForm1::btnLowerClick() { RunCommand("lower", {}); }

void TForm1::btnUpperClick() { RunCommand("upper", {}); }

void TForm1::SpeedButton10Click() { RunCommand("title", {}); }

}  // namespace stravo
