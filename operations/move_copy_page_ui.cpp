/*
 * Builds a source range, a destination group and two command buttons, and stacks them in one
 * column. The constructor creates the widgets first and only then puts them into layouts. Nothing
 * is connected here: handlers reach the controls through the page's public pointers, and Mode
 * passes on the choice that the destination group holds.
 */
#include "operations/move_copy_page_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "operations/apply_button_ui.h"
#include "operations/number_field_ui.h"
#include "operations/page_layout_ui.h"
#include "operations/placement_group_ui.h"

namespace stravo {

namespace {
constexpr int kNumberWidth = 60;
constexpr int kCommandWidth = 188;
}  // namespace

TMoveCopyPage::TMoveCopyPage(QWidget* parent) : QWidget(parent) {
    // Created top to bottom, which is also the order of the Tab key.
    lblSourceFrom = new QLabel(QStringLiteral("Source From"), this);
    edStart = new TNumberField(1, 100, this);
    UpDown6 = edStart->UpDown();
    lblTo = new QLabel(QStringLiteral("To"), this);
    edStop = new TNumberField(1, 100, this);
    UpDown7 = edStop->UpDown();
    edStart->setFixedWidth(kNumberWidth);
    edStop->setFixedWidth(kNumberWidth);
    lblSourceFrom->setBuddy(edStart->Edit());
    lblTo->setBuddy(edStop->Edit());

    GroupBox3 = new TPlacementGroup(QStringLiteral("Destination"), this);
    // These pointers, down to UpDown9, are borrowed from GroupBox3, which owns the widgets, so
    // they are valid only as long as it lives.
    rb1 = GroupBox3->PrefixButton();
    rb2 = GroupBox3->SuffixButton();
    rb3 = GroupBox3->AtPositionButton();
    edIPos = GroupBox3->Position();
    UpDown9 = edIPos->UpDown();

    SpeedButton3 = MakeCaptionedApplyButton(QStringLiteral("Copy"), kCommandWidth, this);
    SpeedButton6 = MakeCaptionedApplyButton(QStringLiteral("Move"), kCommandWidth, this);

    auto* source = new QHBoxLayout;
    source->addWidget(lblSourceFrom);
    source->addWidget(edStart);
    source->addSpacing(8);
    source->addWidget(lblTo);
    source->addWidget(edStop);
    source->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->addLayout(source);
    column->addWidget(GroupBox3);
    column->addSpacing(4);
    column->addWidget(SpeedButton3);
    column->addWidget(SpeedButton6);
    // Takes the spare height, so the controls stay together at the top.
    column->addStretch(1);
}

PlaceMode TMoveCopyPage::Mode() const { return GroupBox3->Mode(); }

}  // namespace stravo
