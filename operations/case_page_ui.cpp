/*
 * Lays out the page "Case": three apply buttons of equal width in one column, each a child of the
 * page. The constructor only builds and places them and connects no command.
 */
#include "operations/case_page_ui.h"

#include <QVBoxLayout>

#include "operations/page_layout_ui.h"

namespace stravo {

namespace {

constexpr int kMargin = 8;
constexpr int kButtonGap = 8;
// As wide as the buttons of the page "Other".
constexpr int kButtonWidth = 188;

}  // namespace

TCasePage::TCasePage(QWidget* parent) : QWidget(parent) {
    SpeedButton1 = MakeCaptionedApplyButton(QStringLiteral("Lower Case"), kButtonWidth, this);
    SpeedButton2 = MakeCaptionedApplyButton(QStringLiteral("Upper Case"), kButtonWidth, this);
    SpeedButton10 = MakeCaptionedApplyButton(QStringLiteral("Title Case"), kButtonWidth, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kButtonGap);
    for (TApplyButton* button : {SpeedButton1, SpeedButton2, SpeedButton10}) {
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    // The stretch takes the spare height, so the buttons stay together at the top when the page
    // grows.
    column->addStretch(1);
}

}  // namespace stravo
