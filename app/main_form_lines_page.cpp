// The handlers of the page "Lines".
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include "app/main_form.h"
#include "operations/command_words.h"
#include "operations/lines_page_ui.h"

namespace stravo {

// Wires the two buttons that keep or remove matching lines, then the page's other groups through
// ConnectLinesOrder. Both handlers get their three arguments from LineMatchArguments and differ
// only in the command name.
void TForm1::ConnectLinesPage() {
    Connect(TabSheet7()->btnKeepLines, &QAbstractButton::clicked, &TForm1::btnKeepLinesClick);
    Connect(TabSheet7()->btnRemoveLines, &QAbstractButton::clicked, &TForm1::btnRemoveLinesClick);
    ConnectLinesOrder();
}

namespace {

/// KIND TEXT CASE of what the page's field and check boxes look for; `text` holds the
/// field's bytes.
std::vector<std::string> LineMatchArguments(const TLinesPage& page, std::string text) {
    const TLineMatchKind kind =
        page.chkLinesRegex->isChecked() ? TLineMatchKind::Pattern : TLineMatchKind::Text;
    const TLetterCase letterCase =
        page.chkLinesMatchCase->isChecked() ? TLetterCase::Match : TLetterCase::Ignore;
    return {std::string(MatchKindWord(kind)), std::move(text),
            std::string(LetterCaseWord(letterCase))};
}

}  // namespace

void TForm1::btnKeepLinesClick() {
    TLinesPage& page = *TabSheet7();
    // Has to come before RunCommand: it clears the old note and mark, and it names the field that
    // ShowPatternFailure marks when the pattern is wrong. This page has no replacement field,
    // hence the null.
    WatchPatternFields(page.edLinesMatch, nullptr);
    RunCommand("keep-lines", LineMatchArguments(page, FieldBytes(page.edLinesMatch->text())));
}

void TForm1::btnRemoveLinesClick() {
    TLinesPage& page = *TabSheet7();
    WatchPatternFields(page.edLinesMatch, nullptr);
    RunCommand("remove-lines", LineMatchArguments(page, FieldBytes(page.edLinesMatch->text())));
}

}  // namespace stravo
