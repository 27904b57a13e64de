#include "operations/move_copy_page_ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "operations/apply_button_ui.h"
#include "operations/number_field_ui.h"
#include "operations/page_layout_ui.h"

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

    GroupBox3 = new QGroupBox(QStringLiteral("Destination"), this);
    rb1 = new QRadioButton(QStringLiteral("Prefix"), GroupBox3);
    rb2 = new QRadioButton(QStringLiteral("Suffix"), GroupBox3);
    rb3 = new QRadioButton(QStringLiteral("At Position"), GroupBox3);
    edIPos = new TNumberField(1, 100, GroupBox3);
    UpDown9 = edIPos->UpDown();
    rb1->setChecked(true);
    edIPos->setFixedWidth(kNumberWidth);
    auto* destinations = new QGridLayout(GroupBox3);
    destinations->addWidget(rb1, 0, 0);
    destinations->addWidget(rb2, 1, 0);
    destinations->addWidget(rb3, 2, 0);
    destinations->addWidget(edIPos, 2, 1);
    destinations->setColumnStretch(2, 1);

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
    column->addStretch(1);
}

PlaceMode TMoveCopyPage::Mode() const {
    if (rb2->isChecked()) return PlaceMode::Suffix;
    if (rb3->isChecked()) return PlaceMode::AtPosition;
    return PlaceMode::Prefix;
}

}  // namespace stravo
