// The handlers of the page "Other".
#include <QAbstractButton>

#include "app/failure_text.h"
#include "app/main_form.h"
#include "app/status_panel.h"
#include "document/file_error.h"
#include "operations/other_page_ui.h"

namespace stravo {

void TForm1::ConnectOtherPage() {
    Connect(TabSheet6()->btnMerge, &QAbstractButton::clicked, &TForm1::btnMergeClick);
    Connect(TabSheet6()->btnDup, &QAbstractButton::clicked, &TForm1::btnDupClick);
    Connect(TabSheet6()->btnEmpty, &QAbstractButton::clicked, &TForm1::btnEmptyClick);
}

// The same open dialog as "&Load File"; cancelling it changes nothing, and a file that
// cannot be read is named on the status bar.
void TForm1::btnMergeClick() {
    const auto path = Shell().OpenFile(kOpenFileFilters, lastFolder_);
    if (!path) return;
    StatusBar1->ShowNote({});
    try {
        RunCommand("merge", {LocalPath(*path)});
    } catch (const TFileError&) {
        StatusBar1->ShowNote(
            QStringLiteral("Cannot merge %1: %2")
                .arg(QuotedFileName(*path), FailureReason(std::current_exception())));
    }
}

void TForm1::btnDupClick() { RunCommand("dedupe", {}); }

void TForm1::btnEmptyClick() { RunCommand("remove-empty", {}); }

}  // namespace stravo
