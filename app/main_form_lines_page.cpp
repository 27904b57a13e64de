// The handlers of the page "Lines".
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include "app/main_form.h"
#include "operations/lines_page.h"
#include "operations/lines_page_ui.h"

namespace stravo {

void TForm1::ConnectLinesPage() {
    Connect(TabSheet7()->btnKeepLines, &QAbstractButton::clicked, &TForm1::btnKeepLinesClick);
    Connect(TabSheet7()->btnRemoveLines, &QAbstractButton::clicked, &TForm1::btnRemoveLinesClick);
    ConnectLinesOrder();
}

namespace {

/// What the page's field and check boxes look for; `text` holds the field's bytes.
TLineMatch ReadLineMatch(const TLinesPage& page, const std::string& text) {
    return {page.chkLinesRegex->isChecked() ? TLineMatchKind::Pattern : TLineMatchKind::Text, text,
            page.chkLinesMatchCase->isChecked() ? TLetterCase::Match : TLetterCase::Ignore};
}

}  // namespace

void TForm1::btnKeepLinesClick() {
    TLinesPage& page = *TabSheet7();
    WatchPatternFields(page.edLinesMatch, nullptr);
    const std::string text = FieldBytes(page.edLinesMatch->text());
    KeepMatchingLines(lines_, ReadLineMatch(page, text));
}

void TForm1::btnRemoveLinesClick() {
    TLinesPage& page = *TabSheet7();
    WatchPatternFields(page.edLinesMatch, nullptr);
    const std::string text = FieldBytes(page.edLinesMatch->text());
    RemoveMatchingLines(lines_, ReadLineMatch(page, text));
}

}  // namespace stravo
