#include "operations/other_page_ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace stravo {

namespace {

constexpr int kMargin = 8;
constexpr int kGroupPitch = 60;
constexpr int kCaptionGap = 3;
constexpr int kButtonWidth = 188;
constexpr int kButtonHeight = 22;

TApplyButton* MakeCommandButton(const char* caption, QWidget* parent) {
    // Unlike the apply buttons of the other pages, these have no hint.
    auto* button = new TApplyButton(QString::fromLatin1(caption), {}, parent);
    button->setMinimumSize(kButtonWidth, kButtonHeight);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

TOtherPage::TOtherPage(QWidget* parent) : QWidget(parent) {
    LabelMerge = new QLabel(QStringLiteral("Merge Lines:"), this);
    btnMerge = MakeCommandButton("Open txt file to append lines", this);
    LabelDup = new QLabel(QStringLiteral("Duplicate Lines"), this);
    btnDup = MakeCommandButton("Remove Duplicate Lines ", this);
    LabelEmpty = new QLabel(QStringLiteral("Empty Lines"), this);
    btnEmpty = MakeCommandButton("Remove Empty Lines", this);

    // One grid row per command, at least kGroupPitch high, its caption and button at the top:
    // the commands start 60 pixels apart, and a taller font only spreads them.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setSpacing(0);
    const std::pair<QLabel*, TApplyButton*> commands[] = {
        {LabelMerge, btnMerge}, {LabelDup, btnDup}, {LabelEmpty, btnEmpty}};
    int row = 0;
    for (const auto& [caption, button] : commands) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(kCaptionGap);
        stack->addWidget(caption);
        stack->addWidget(button, 0, Qt::AlignLeft);
        grid->addLayout(stack, row, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->setRowMinimumHeight(row, kGroupPitch);
        ++row;
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(0, 1);
}

}  // namespace stravo
