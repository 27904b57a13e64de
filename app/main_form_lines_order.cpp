// The handlers of the groups "Order", "Trim" and "Duplicates" of the page "Lines".
#include <QAbstractButton>
#include <QLineEdit>
#include <random>

#include "app/main_form.h"
#include "app/status_panel.h"
#include "operations/lines_order.h"
#include "operations/lines_order_ui.h"
#include "operations/lines_page_ui.h"
#include "operations/new_line_duplicates.h"
#include "operations/number_field.h"
#include "operations/number_field_ui.h"
#include "operations/trim_lines.h"

namespace stravo {

void TForm1::ConnectLinesOrder() {
    TLinesPage& page = *TabSheet7();
    Connect(page.GroupBoxSort->btnSortLines, &QAbstractButton::clicked, &TForm1::btnSortLinesClick);
    Connect(page.GroupBoxSort->btnReverseLines, &QAbstractButton::clicked,
            &TForm1::btnReverseLinesClick);
    Connect(page.GroupBoxSort->btnShuffleLines, &QAbstractButton::clicked,
            &TForm1::btnShuffleLinesClick);
    Connect(page.GroupBoxTrim->btnTrim, &QAbstractButton::clicked, &TForm1::btnTrimClick);
    Connect(page.GroupBoxDuplicates->btnRemoveDuplicates, &QAbstractButton::clicked,
            &TForm1::btnRemoveDuplicatesClick);
    Connect(page.GroupBoxDuplicates->btnCountDuplicates, &QAbstractButton::clicked,
            &TForm1::btnCountDuplicatesClick);
}

// A field that cannot be read, or a language without collation, is said on the status bar;
// no row changes.
void TForm1::btnSortLinesClick() {
    const TSortGroup& group = *TabSheet7()->GroupBoxSort;
    StatusBar1->ShowNote({});
    try {
        TSortRequest request;
        request.order = group.Order();
        request.descending = group.Descending();
        if (group.ByField()) {
            request.key = ReadSortKey(FieldBytes(group.edSortField->Text()),
                                      FieldBytes(group.edSeparator->text()));
        }
        SortLines(lines_, request);
    } catch (const TConvertError& e) {
        StatusBar1->ShowNote(QStringLiteral("Cannot sort: %1").arg(QString::fromUtf8(e.what())));
    } catch (const TCollationError& e) {
        StatusBar1->ShowNote(QStringLiteral("Cannot sort: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TForm1::btnReverseLinesClick() { ReverseLines(lines_); }

void TForm1::btnShuffleLinesClick() { ShuffleLines(lines_, std::random_device()()); }

void TForm1::btnTrimClick() { TrimLines(lines_, TabSheet7()->GroupBoxTrim->Ends()); }

void TForm1::btnRemoveDuplicatesClick() {
    const TDuplicatesGroup& group = *TabSheet7()->GroupBoxDuplicates;
    RemoveDuplicatesByNewLine(lines_, group.Kept(), group.Match());
}

void TForm1::btnCountDuplicatesClick() { CountDuplicates(lines_); }

}  // namespace stravo
