/*
 * Builds the page of removal commands: the constructor creates the controls, ties captions and the
 * Enter key to their fields, and lays everything out in a grid. No command is carried out here;
 * the public pointers let handlers reach the controls. The widgets get this page as parent, so Qt
 * deletes them with it. Creation has to come first, since the later steps use the pointers it
 * sets.
 */
#include "operations/delete_page_ui.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "operations/page_layout_ui.h"

namespace stravo {

namespace {

constexpr int kMargin = 6;
constexpr int kColumnGap = 6;
// Each command stands on its own line, one line every 30 pixels.
constexpr int kLinePitch = 30;
constexpr int kNumberFieldWidth = 46;
constexpr int kFromToGap = 4;
constexpr int kRuleWidth = 250;
// Both limits go to each of the page's four number fields.
constexpr int kSpinMinimum = 1;
constexpr int kSpinMaximum = 100;

QLabel* MakeLabel(const char* caption, QWidget* parent) {
    return new QLabel(QString::fromLatin1(caption), parent);
}

// The width is fixed so that the four number fields look alike whatever the width of the page.
TNumberField* MakeNumberField(QWidget* parent) {
    auto* field = new TNumberField(kSpinMinimum, kSpinMaximum, parent);
    field->setFixedWidth(kNumberFieldWidth);
    return field;
}

}  // namespace

// The steps depend on each other: a button is made from its caption, buddies and Enter need the
// finished fields, and the grid takes them all at the end.
TDeletePage::TDeletePage(QWidget* parent) : QWidget(parent) {
    // Created top to bottom, which is also the order of the Tab key.
    LabelFirst = MakeLabel("Remove First:", this);
    edFirst = MakeNumberField(this);
    btnDeleteFirst = MakeSmallApplyButton(LabelFirst, this);

    LabelLast = MakeLabel("Remove Last:", this);
    edLast = MakeNumberField(this);
    btnDeletelast = MakeSmallApplyButton(LabelLast, this);

    LabelFrom = MakeLabel("Remove From:", this);
    edFrom = MakeNumberField(this);
    LabelTo = MakeLabel("To", this);
    edTo = MakeNumberField(this);
    btnDeleteFrom = MakeSmallApplyButton(LabelFrom, this);

    LabelRemChar = MakeLabel("Remove Chars:", this);
    edRemChar = new QLineEdit(this);
    SpeedButton7 = MakeSmallApplyButton(LabelRemChar, this);

    LabelFromChar = MakeLabel("Remove All From Chars:", this);
    edfromChar = new QLineEdit(this);
    SpeedButton16 = MakeSmallApplyButton(LabelFromChar, this);

    LabelToChar = MakeLabel("Remove All to Chars:", this);
    edtoChar = new QLineEdit(this);
    SpeedButton17 = MakeSmallApplyButton(LabelToChar, this);

    LabelNumbers = MakeLabel("Remove All Numbers:", this);
    SpeedButton8 = MakeSmallApplyButton(LabelNumbers, this);

    LabelSymbol = MakeLabel("Remove All Symbol:", this);
    SpeedButton11 = MakeSmallApplyButton(LabelSymbol, this);

    LabelNonChars = MakeLabel("Remove All Non Characters:", this);
    SpeedButton12 = MakeSmallApplyButton(LabelNonChars, this);

    BlankLinesRule = new QFrame(this);
    BlankLinesRule->setFrameStyle(QFrame::HLine | QFrame::Plain);
    // A fixed height of one pixel leaves just the line itself, and the fixed width keeps it from
    // growing with the page.
    BlankLinesRule->setFixedSize(kRuleWidth, 1);
    LabelBlank = MakeLabel("Remove Blank Lines", this);
    SpeedButton15 = MakeSmallApplyButton(LabelBlank, this);

    // A buddy links a caption to its input, which lets assistive tools name the field. For number
    // fields it is the inner edit that takes the text, so that is linked and not the surrounding
    // widget.
    LabelFirst->setBuddy(edFirst->Edit());
    LabelLast->setBuddy(edLast->Edit());
    LabelFrom->setBuddy(edFrom->Edit());
    LabelTo->setBuddy(edTo->Edit());
    LabelRemChar->setBuddy(edRemChar);
    LabelFromChar->setBuddy(edfromChar);
    LabelToChar->setBuddy(edtoChar);

    // These are further pointers to parts of the number fields, not new controls, and they last
    // only as long as the fields do.
    UpDown1 = edFirst->UpDown();
    UpDown2 = edLast->UpDown();
    UpDown3 = edFrom->UpDown();
    UpDown4 = edTo->UpDown();

    btnDeleteFirst->RunOnEnter(edFirst->Edit());
    btnDeletelast->RunOnEnter(edLast->Edit());
    // From and To share one button, so Enter in either field runs the same command.
    btnDeleteFrom->RunOnEnter(edFrom->Edit());
    btnDeleteFrom->RunOnEnter(edTo->Edit());
    SpeedButton7->RunOnEnter(edRemChar);
    SpeedButton16->RunOnEnter(edfromChar);
    SpeedButton17->RunOnEnter(edtoChar);

    // Three columns: captions, fields, apply buttons at the right edge. Every line is one
    // grid row of at least kLinePitch pixels with its controls centred in it, so that the
    // lines stay 30 pixels apart and a taller font only spreads them.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kColumnGap);
    // With no spacing between rows, the minimum row height alone sets the distance between lines;
    // a gap of 6 here would make it 36 pixels instead of 30.
    grid->setVerticalSpacing(0);
    // Only the middle column stretches, which pushes the buttons to the right edge and lets the
    // text fields grow with the page.
    grid->setColumnStretch(1, 1);
    int line = 0;
    // Fills the row `line` and moves on to the next. A caller passes a widget in `field`, a layout
    // in `fields`, or null for both; if both were given, `field` would win and the layout would be
    // left out.
    auto addLine = [&](QLabel* label, QWidget* field, QLayout* fields, TApplyButton* button) {
        if (field != nullptr) {
            grid->addWidget(label, line, 0, Qt::AlignVCenter);
            grid->addWidget(field, line, 1, Qt::AlignVCenter);
        } else if (fields != nullptr) {
            grid->addWidget(label, line, 0, Qt::AlignVCenter);
            grid->addLayout(fields, line, 1, Qt::AlignVCenter);
        } else {
            // A command without fields: its caption may reach into the fields' column.
            grid->addWidget(label, line, 0, 1, 2, Qt::AlignVCenter);
        }
        grid->addWidget(button, line, 2, Qt::AlignVCenter);
        grid->setRowMinimumHeight(line, kLinePitch);
        ++line;
    };
    // This layout has no parent yet; addLayout in addLine hands it to the grid.
    auto* fromTo = new QHBoxLayout;
    fromTo->setSpacing(kFromToGap);
    fromTo->addWidget(edFrom);
    fromTo->addWidget(LabelTo);
    fromTo->addWidget(edTo);
    fromTo->addStretch(1);
    // A number field has a fixed width, so the stretch after it takes up the rest of the column
    // and keeps the field at its left edge.
    auto alignLeft = [](QWidget* field) {
        auto* box = new QHBoxLayout;
        box->addWidget(field);
        box->addStretch(1);
        return box;
    };

    // The order of these calls is the order of the lines on the page, from row 0 to row 8 before
    // the rule.
    addLine(LabelFirst, nullptr, alignLeft(edFirst), btnDeleteFirst);
    addLine(LabelLast, nullptr, alignLeft(edLast), btnDeletelast);
    addLine(LabelFrom, nullptr, fromTo, btnDeleteFrom);
    addLine(LabelRemChar, edRemChar, nullptr, SpeedButton7);
    addLine(LabelFromChar, edfromChar, nullptr, SpeedButton16);
    addLine(LabelToChar, edtoChar, nullptr, SpeedButton17);
    addLine(LabelNumbers, nullptr, nullptr, SpeedButton8);
    addLine(LabelSymbol, nullptr, nullptr, SpeedButton11);
    addLine(LabelNonChars, nullptr, nullptr, SpeedButton12);
    // The rule runs along the top of the last line, in the gap between the two lines.
    grid->addWidget(BlankLinesRule, line, 0, 1, 3, Qt::AlignTop | Qt::AlignLeft);
    // This must follow the placing of the rule: both use row 9, and addLine raises `line` to 10.
    addLine(LabelBlank, nullptr, nullptr, SpeedButton15);
    // Row 10 is empty and takes all spare height, which keeps the ten command lines together at
    // the top.
    grid->setRowStretch(line, 1);
}

}  // namespace stravo
