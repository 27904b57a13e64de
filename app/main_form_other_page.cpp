// The handlers of the page "Other".
#include <QAbstractButton>

#include "app/main_form.h"
#include "operations/other_page.h"
#include "operations/other_page_ui.h"

namespace stravo {

void TForm1::ConnectOtherPage() {
    Connect(TabSheet6()->btnMerge, &QAbstractButton::clicked, &TForm1::btnMergeClick);
    Connect(TabSheet6()->btnDup, &QAbstractButton::clicked, &TForm1::btnDupClick);
    Connect(TabSheet6()->btnEmpty, &QAbstractButton::clicked, &TForm1::btnEmptyClick);
}

// The same open dialog as "&Load File"; cancelling it changes nothing.
void TForm1::btnMergeClick() {
    if (const auto path = Shell().OpenFile(kOpenFileFilters, lastFolder_)) {
        MergeLines(lines_, LocalPath(*path));
    }
}

void TForm1::btnDupClick() { RemoveDuplicateLines(lines_); }

void TForm1::btnEmptyClick() { RemoveEmptyLines(lines_); }

}  // namespace stravo
