/*
 * Builds the controls of a page with three commands, for characters, a serial number and a date
 * stamp, which share one group that says where the text goes. The constructor works in three
 * passes: it creates the widgets, ties Enter in the fields to the apply buttons, and lays
 * everything out in a grid. The widgets it makes with new get the page as parent, so Qt deletes
 * them with it and the public pointers own nothing.
 */
#include "operations/add_page_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "operations/apply_button_ui.h"
#include "operations/number_field_ui.h"
#include "operations/page_layout_ui.h"
#include "operations/placement_group_ui.h"

namespace stravo {

namespace {

constexpr int kStartWidth = 70;

// Made only of runs that TDateStampFormat knows, without separators. That matters in the two
// longest formats, where the second "MM" stands directly after "HH" and so means the minute. The
// first entry is the one preselected.
const char* const kDateFormats[] = {"MMDDYY", "MMDDYYYY", "DDMMYY",         "DDMMYYYY",
                                    "YYMMDD", "YYYYMMDD", "YYYYMMDDHHMMSS", "YYYYMMDDHHMMSSZZZ"};

QComboBox* MakeList(const QStringList& items, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->addItems(items);
    list->setCurrentIndex(0);
    return list;
}

}  // namespace

TAddPage::TAddPage(QWidget* parent) : QWidget(parent) {
    // Created top to bottom, which is also the order of the Tab key.
    GroupBox5 = new TPlacementGroup(QStringLiteral("Mode"), this);
    // These pointers are shortcuts to parts that the group hands out; replacing one here would not
    // change the group.
    rbPre = GroupBox5->PrefixButton();
    rbSuf = GroupBox5->SuffixButton();
    rbPos = GroupBox5->AtPositionButton();
    edAddPos = GroupBox5->Position();
    UpDown5 = edAddPos->UpDown();

    lblAddCharacters = new QLabel(QStringLiteral("Add Characters:"), this);
    edAddChar = new QLineEdit(this);
    SpeedButton4 = MakeSmallApplyButton(lblAddCharacters, this);
    lblAddCharacters->setBuddy(edAddChar);

    lblSerialNumber = new QLabel(QStringLiteral("Add Serial Number:"), this);
    lblStart = new QLabel(QStringLiteral("Start"), this);
    edNumStart = new TNumberField(1, 9999, this);
    UpDown8 = edNumStart->UpDown();
    edNumStart->setFixedWidth(kStartWidth);
    lblMask = new QLabel(QStringLiteral("Mask"), this);
    // The mask works by its length alone, so this default pads to four digits: 1 becomes "0001".
    edNumMask = new QLineEdit(QStringLiteral("0000"), this);
    SpeedButton5 = MakeSmallApplyButton(lblSerialNumber, this);
    lblStart->setBuddy(edNumStart->Edit());
    lblMask->setBuddy(edNumMask);

    lblDateTime = new QLabel(QStringLiteral("Add DateTime:"), this);
    lblType = new QLabel(QStringLiteral("Type"), this);
    cbDateType = MakeList({QStringLiteral("Current Time")}, this);
    lblFormat = new QLabel(QStringLiteral("Format"), this);
    QStringList formats;
    for (const char* format : kDateFormats) formats << QString::fromLatin1(format);
    cbDateFormat = MakeList(formats, this);
    SpeedButton9 = MakeSmallApplyButton(lblDateTime, this);
    lblType->setBuddy(cbDateType);
    lblFormat->setBuddy(cbDateFormat);

    // Enter in a field runs its section's command; the fields of "Mode" serve all three.
    SpeedButton4->RunOnEnter(edAddChar);
    SpeedButton5->RunOnEnter(edNumStart->Edit());
    SpeedButton5->RunOnEnter(edNumMask);
    SpeedButton9->RunOnEnter(cbDateType);
    SpeedButton9->RunOnEnter(cbDateFormat);

    // Three columns: a field's label, the field, the section's apply button at the right edge.
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    // Counts the grid rows while they fill: a plain row leaves room for another widget beside this
    // one, and row++ goes with the last widget of a line. A new control needs the same care, or
    // two widgets land in one cell.
    int row = 0;
    grid->addWidget(GroupBox5, row++, 0, 1, 3);
    AddSectionGap(*grid, row++);
    grid->addWidget(lblAddCharacters, row++, 0, 1, 3);
    grid->addWidget(edAddChar, row, 0, 1, 2);
    grid->addWidget(SpeedButton4, row++, 2);
    AddSectionGap(*grid, row++);
    grid->addWidget(lblSerialNumber, row++, 0, 1, 3);
    grid->addWidget(lblStart, row, 0);
    // Without the alignment, the fixed-width field would be centred in the stretching column.
    grid->addWidget(edNumStart, row++, 1, Qt::AlignLeft);
    grid->addWidget(lblMask, row, 0);
    grid->addWidget(edNumMask, row, 1);
    grid->addWidget(SpeedButton5, row++, 2);
    AddSectionGap(*grid, row++);
    grid->addWidget(lblDateTime, row++, 0, 1, 3);
    grid->addWidget(lblType, row, 0);
    grid->addWidget(cbDateType, row++, 1);
    grid->addWidget(lblFormat, row, 0);
    grid->addWidget(cbDateFormat, row, 1);
    grid->addWidget(SpeedButton9, row++, 2);
    // By now row is the first unused one; giving it all the stretch keeps the controls together at
    // the top of a tall page.
    grid->setRowStretch(row, 1);
}

PlaceMode TAddPage::Mode() const { return GroupBox5->Mode(); }

}  // namespace stravo
