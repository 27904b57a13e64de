/*
 * Builds the page as one scrolling column of four framed groups. The group for matching lines is
 * put together here, control by control, while sorting, trimming and duplicates come as ready-made
 * group classes. The constructor only creates, lays out and links the controls; apart from Enter
 * in the match field, no command is connected here. Order matters in it: the groups must exist
 * before the loop that sizes them, and the column must have its layout before the scroll area
 * takes it.
 */
#include "operations/lines_page_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "operations/lines_order_ui.h"
#include "operations/page_layout_ui.h"

namespace stravo {

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kButtonWidth = 172;

}  // namespace

TLinesPage::TLinesPage(QWidget* parent) : QWidget(parent) {
    GroupBoxMatching = new QGroupBox(this);
    GroupBoxMatching->setObjectName(QStringLiteral("GroupBoxMatching"));
    LabelLinesMatch = new QLabel(QStringLiteral("Match"), GroupBoxMatching);
    edLinesMatch = new QLineEdit(GroupBoxMatching);
    // The buddy ties the caption to the field, which also lets assistive tools name the field by
    // it.
    LabelLinesMatch->setBuddy(edLinesMatch);
    chkLinesRegex = MakePatternCheckBox(QStringLiteral("Regular expression"), GroupBoxMatching);
    chkLinesMatchCase = MakePatternCheckBox(QStringLiteral("Match case"), GroupBoxMatching);
    btnKeepLines = MakeCaptionedApplyButton(QStringLiteral("Keep Matching Lines"), kButtonWidth,
                                            GroupBoxMatching);
    btnRemoveLines = MakeCaptionedApplyButton(QStringLiteral("Remove Matching Lines"), kButtonWidth,
                                              GroupBoxMatching);

    auto* grid = new QGridLayout(GroupBoxMatching);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    // Spare width goes to the column of the text field, so the label keeps its natural width.
    grid->setColumnStretch(1, 1);
    grid->addWidget(LabelLinesMatch, 0, 0);
    grid->addWidget(edLinesMatch, 0, 1);
    // Row 1, column 0, one row high and two columns wide: the check boxes sit under both label and
    // field.
    grid->addLayout(MakeCheckBoxRow(chkLinesRegex, chkLinesMatchCase), 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(kGap);
    buttons->addWidget(btnKeepLines, 0, Qt::AlignLeft);
    buttons->addWidget(btnRemoveLines, 0, Qt::AlignLeft);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // Enter in the field keeps the matching rows, as a search for them does.
    btnKeepLines->RunOnEnter(edLinesMatch);
    // Tab order is built from pairs, each starting where the last one ended; a new control has to
    // be linked into this chain at its place.
    setTabOrder(edLinesMatch, chkLinesRegex);
    setTabOrder(chkLinesRegex, chkLinesMatchCase);
    setTabOrder(chkLinesMatchCase, btnKeepLines);
    setTabOrder(btnKeepLines, btnRemoveLines);

    // The groups are taller than the page: they scroll, at their natural sizes.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("LinesPageGroups"));
    // Setting the layout on the column makes it the parent of each group added below, although
    // they are created with the page as parent.
    Groups = new QVBoxLayout(column);
    Groups->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    Groups->setSpacing(kMargin);
    GroupBoxSort = new TSortGroup(this);
    GroupBoxTrim = new TTrimGroup(this);
    GroupBoxDuplicates = new TDuplicatesGroup(this);
    for (QGroupBox* group : std::initializer_list<QGroupBox*>{GroupBoxMatching, GroupBoxSort,
                                                              GroupBoxTrim, GroupBoxDuplicates}) {
        // Each as tall as its controls want: the column scrolls rather than squeeze them.
        group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        Groups->addWidget(group);
    }
    // Takes the height left over when the page is taller than the groups, which keeps them
    // together at the top.
    Groups->addStretch(1);
    Scroller = new QScrollArea(this);
    Scroller->setAccessibleName(QStringLiteral("Lines"));
    Scroller->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the width of the view; its height still cannot fall below what the
    // fixed groups need, and that is when scrolling starts.
    Scroller->setWidgetResizable(true);
    // The scroll area takes ownership of the column, which had no parent until now.
    Scroller->setWidget(column);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(Scroller);
}

}  // namespace stravo
