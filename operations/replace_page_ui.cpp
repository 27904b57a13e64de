/*
 * Builds the widget page with the fields for three kinds of replacing, and replaces nothing
 * itself. The constructor first makes the controls group by group and stores them in the page's
 * public members, through which other code reaches them. It then fills in the starting texts,
 * chains the tab order, ties the Enter key to the buttons and stacks the groups in a column. The
 * later steps use the member pointers, so they have to stay after the groups are built.
 */
#include "operations/replace_page_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <string_view>
#include <utility>

#include "document/text_encoding.h"
#include "operations/page_layout_ui.h"
#include "operations/replace_page.h"

namespace stravo {

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 6;

const QString kReplaceCaption = QStringLiteral("Replace");
const QString kSetCaption = QStringLiteral("Match  all symbol as below ");

// The default sets are byte strings, so they are decoded as Windows-1252 into the UTF-16 text that
// a field holds.
QString FromWindows1252(std::string_view bytes) {
    return QString::fromStdU16String(DecodeText(bytes, TTextEncoding::Windows1252));
}

// The parent owns the group and deletes it, so callers keep a plain pointer.
QGroupBox* MakeGroup(const char* name, QWidget* parent) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

// Making the grid with the group as its parent installs it as the group's layout, so this is
// called once per group. Column 1 alone stretches: the field there takes the spare width, while
// labels and buttons keep theirs.
QGridLayout* MakeGroupGrid(QGroupBox* group) {
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    grid->setColumnStretch(1, 1);
    return grid;
}

}  // namespace

TReplacePage::TReplacePage(QWidget* parent) : QWidget(parent) {
    // In every group the field to match stands above the replacement field, and the button
    // at the right of the replacement field.
    GroupBox1 = MakeGroup("GroupBox1", this);
    Label11 = new QLabel(QStringLiteral("Match"), GroupBox1);
    edmatch = new QLineEdit(GroupBox1);
    Label12 = new QLabel(kReplaceCaption, GroupBox1);
    edReplace = new QLineEdit(GroupBox1);
    btnReplace = MakeSmallApplyButton(Label12, GroupBox1);
    Label11->setBuddy(edmatch);
    Label12->setBuddy(edReplace);
    chkRegex = MakePatternCheckBox(QStringLiteral("Regular expression"), GroupBox1);
    chkMatchCase = MakePatternCheckBox(QStringLiteral("Match case"), GroupBox1);
    QGridLayout* grid1 = MakeGroupGrid(GroupBox1);
    grid1->addWidget(Label11, 0, 0);
    grid1->addWidget(edmatch, 0, 1);
    grid1->addWidget(Label12, 1, 0);
    grid1->addWidget(edReplace, 1, 1);
    grid1->addWidget(btnReplace, 1, 2);
    // Row 2, one row high and three columns wide, so the check boxes do not widen the label
    // column.
    grid1->addLayout(MakeCheckBoxRow(chkRegex, chkMatchCase), 2, 0, 1, 3);

    // The two set groups: the caption and the set field across the group, the replacement
    // field below them.
    auto buildSetGroup = [](QGroupBox* group, QLabel*& caption, QLineEdit*& set,
                            QLabel*& replaceLabel, QLineEdit*& replacement, TApplyButton*& button) {
        // The pointers come in by reference, so these assignments set the page's own members,
        // which are null until then.
        caption = new QLabel(kSetCaption, group);
        replaceLabel = new QLabel(kReplaceCaption, group);
        // The replacement field is made first: the Tab key visits it before the set field.
        replacement = new QLineEdit(group);
        set = new QLineEdit(group);
        button = MakeSmallApplyButton(caption, group);
        caption->setBuddy(set);
        replaceLabel->setBuddy(replacement);
        QGridLayout* grid = MakeGroupGrid(group);
        grid->addWidget(caption, 0, 0, 1, 3);
        grid->addWidget(set, 1, 0, 1, 3);
        grid->addWidget(replaceLabel, 2, 0);
        grid->addWidget(replacement, 2, 1);
        grid->addWidget(button, 2, 2);
    };
    GroupBox2 = MakeGroup("GroupBox2", this);
    buildSetGroup(GroupBox2, Label1, edmatchAll1, Label2, edReplaceAll1, SpeedButton13);
    // Both set groups show the same caption, so these names tell them apart for a screen reader.
    GroupBox2->setAccessibleName(QStringLiteral("First set of symbols"));
    GroupBox4 = MakeGroup("GroupBox4", this);
    GroupBox4->setAccessibleName(QStringLiteral("Second set of symbols"));
    buildSetGroup(GroupBox4, Label3, edmatchAll2, Label4, edReplaceAll2, SpeedButton14);

    edmatchAll1->setText(FromWindows1252(DefaultSet1));
    edmatchAll2->setText(FromWindows1252(DefaultSet2));
    edReplaceAll2->setText(FromWindows1252(DefaultSet2Replacement));

    // Each button after its group's fields; Enter in a field runs its group's command.
    setTabOrder(edmatch, edReplace);
    // Each call puts its second widget right after its first, so every pair starts with the widget
    // that the pair before it placed. A new control needs both its neighbours' pairs changed.
    setTabOrder(edReplace, btnReplace);
    setTabOrder(btnReplace, chkRegex);
    setTabOrder(chkRegex, chkMatchCase);
    setTabOrder(chkMatchCase, edReplaceAll1);
    setTabOrder(edReplaceAll1, edmatchAll1);
    setTabOrder(edmatchAll1, SpeedButton13);
    setTabOrder(SpeedButton13, edReplaceAll2);
    setTabOrder(edReplaceAll2, edmatchAll2);
    setTabOrder(edmatchAll2, SpeedButton14);
    // Two pairs per button, so Enter works from the match field and from the replacement field
    // alike.
    const std::pair<TApplyButton*, QLineEdit*> fields[] = {
        {btnReplace, edmatch},        {btnReplace, edReplace},
        {SpeedButton13, edmatchAll1}, {SpeedButton13, edReplaceAll1},
        {SpeedButton14, edmatchAll2}, {SpeedButton14, edReplaceAll2}};
    for (const auto& [button, field] : fields) button->RunOnEnter(field);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kMargin);
    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);
    column->addWidget(GroupBox4);
    // The stretch takes the spare height, which keeps the groups together at the top.
    column->addStretch(1);
}

}  // namespace stravo
