/*
 * Builds three boxes of controls, for ordering lines, trimming them and handling duplicates, and
 * turns what is chosen in them into enums and flags. Each constructor creates its widgets as
 * children of the box, sets the starting choices and then lays the widgets out in a grid. The
 * choices are stored nowhere but in the widgets, so each getter answers for the moment it is
 * called. No line is touched here: the buttons are public members through which the work is
 * reached.
 */
#include "operations/lines_order_ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWheelEvent>

#include "operations/number_field_ui.h"
#include "operations/page_layout_ui.h"

namespace stravo {
namespace {

// Sizes in Qt's device-independent pixels. One width for all the buttons keeps their edges aligned
// down the page.
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kButtonWidth = 150;
constexpr int kFieldWidth = 60;
constexpr int kSeparatorWidth = 60;

/// A drop-down list that the mouse wheel leaves alone until it has the focus: the page
/// scrolls under the wheel instead of changing a choice the pointer passes over.
class TChoiceBox : public QComboBox {
  public:
    // The usual policy of a combo box can include focus by wheel, which would give it the focus
    // before wheelEvent asks hasFocus(). StrongFocus takes focus by Tab and click only, so the
    // test there stays meaningful.
    explicit TChoiceBox(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

  protected:
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus()) {
            QComboBox::wheelEvent(event);
        } else {
            event->ignore();  // to the scroll area
        }
    }
};

/// A grid with the page's margins and gaps.
QGridLayout* MakeGrid(QWidget* group) {
    // Constructing the grid with `group` installs it as that widget's layout. A widget holds one
    // layout, so call this once per group.
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    return grid;
}

/// Widgets side by side at the left of their line.
QHBoxLayout* MakeRow(std::initializer_list<QWidget*> widgets) {
    // The row has no parent until addLayout hands it to a grid, so the caller must add it to one.
    // Its own margins are zero because the grid already supplies them.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    for (QWidget* widget : widgets) row->addWidget(widget);
    // The stretch takes the spare width, so the widgets keep their own sizes instead of being
    // pulled apart.
    row->addStretch(1);
    return row;
}

/// Radio buttons that exclude only each other, the first chosen.
void MakeExclusive(QWidget* owner, std::initializer_list<QRadioButton*> buttons) {
    // Radio buttons with the same parent exclude each other by default. Without a button group for
    // each set, choosing "Field" would clear "Ascending". The list must not be empty, as its first
    // button is dereferenced to be checked.
    auto* group = new QButtonGroup(owner);
    for (QRadioButton* button : buttons) group->addButton(button);
    (*buttons.begin())->setChecked(true);
}

}  // namespace

TSortGroup::TSortGroup(QWidget* parent) : QGroupBox(QStringLiteral("Order"), parent) {
    setObjectName(QStringLiteral("GroupBoxSort"));
    LabelSortOrder = new QLabel(QStringLiteral("Sort by"), this);
    cbSortOrder = new TChoiceBox(this);
    // In the order of TSortOrder.
    cbSortOrder->addItems({QStringLiteral("Text"), QStringLiteral("Text, ignore case"),
                           QStringLiteral("Natural"), QStringLiteral("Numeric"),
                           QStringLiteral("Language")});
    LabelSortOrder->setBuddy(cbSortOrder);
    rbAscending = new QRadioButton(QStringLiteral("Ascending"), this);
    rbDescending = new QRadioButton(QStringLiteral("Descending"), this);
    MakeExclusive(this, {rbAscending, rbDescending});
    rbWholeLine = new QRadioButton(QStringLiteral("Whole line"), this);
    rbField = new QRadioButton(QStringLiteral("Field"), this);
    MakeExclusive(this, {rbWholeLine, rbField});
    edSortField = new TNumberField(1, 1000, this);
    edSortField->setFixedWidth(kFieldWidth);
    // No label has this edit as its buddy, so a screen reader needs the name given here.
    edSortField->Edit()->setAccessibleName(QStringLiteral("Field number"));
    LabelSeparator = new QLabel(QStringLiteral("Separator"), this);
    // The text is two characters, a backslash and a t, not a tab. ReadSortKey turns the pair into
    // one tab character.
    edSeparator = new QLineEdit(QStringLiteral("\\t"), this);
    edSeparator->setFixedWidth(kSeparatorWidth);
    edSeparator->setToolTip(QStringLiteral("The text between fields; \\t is a tab"));
    LabelSeparator->setBuddy(edSeparator);
    btnSortLines = MakeCaptionedApplyButton(QStringLiteral("Sort Lines"), kButtonWidth, this);
    btnReverseLines = MakeCaptionedApplyButton(QStringLiteral("Reverse Lines"), kButtonWidth, this);
    btnShuffleLines = MakeCaptionedApplyButton(QStringLiteral("Shuffle Lines"), kButtonWidth, this);

    // Column 0 holds labels and column 1 their inputs. Rows without a label span both columns, so
    // that a wide button or a set of radio buttons does not widen the label column.
    QGridLayout* grid = MakeGrid(this);
    grid->addWidget(LabelSortOrder, 0, 0);
    grid->addLayout(MakeRow({cbSortOrder}), 0, 1);
    grid->addLayout(MakeRow({rbAscending, rbDescending}), 1, 0, 1, 2);
    grid->addLayout(MakeRow({rbWholeLine, rbField, edSortField}), 2, 0, 1, 2);
    grid->addWidget(LabelSeparator, 3, 0);
    grid->addLayout(MakeRow({edSeparator}), 3, 1);
    grid->addLayout(MakeRow({btnSortLines}), 4, 0, 1, 2);
    grid->addLayout(MakeRow({btnReverseLines}), 5, 0, 1, 2);
    grid->addLayout(MakeRow({btnShuffleLines}), 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // A field number or separator typed means that field is the key.
    for (QLineEdit* field : {edSortField->Edit(), edSeparator}) {
        // textEdited comes only from the user's typing, not from setText, so filling a field from
        // code leaves the choice of key alone. Checking rbField also unchecks rbWholeLine through
        // their button group.
        QObject::connect(field, &QLineEdit::textEdited, rbField,
                         [this] { rbField->setChecked(true); });
        btnSortLines->RunOnEnter(field);
    }
}

TSortOrder TSortGroup::Order() const {
    // currentIndex() is -1 when nothing is selected; max turns that into 0, the first choice.
    // Index 3, "Numeric", becomes the enum's value 3, so a new entry must take the same place in
    // both lists.
    return static_cast<TSortOrder>(std::max(cbSortOrder->currentIndex(), 0));
}

bool TSortGroup::Descending() const { return rbDescending->isChecked(); }

// Field number and separator stay filled in and editable while "Whole line" is chosen, so their
// texts alone do not tell that a field is wanted.
bool TSortGroup::ByField() const { return rbField->isChecked(); }

TTrimGroup::TTrimGroup(QWidget* parent) : QGroupBox(QStringLiteral("Trim"), parent) {
    setObjectName(QStringLiteral("GroupBoxTrim"));
    rbTrimBoth = new QRadioButton(QStringLiteral("Both ends"), this);
    rbTrimLeading = new QRadioButton(QStringLiteral("Leading"), this);
    rbTrimTrailing = new QRadioButton(QStringLiteral("Trailing"), this);
    MakeExclusive(this, {rbTrimBoth, rbTrimLeading, rbTrimTrailing});
    btnTrim = MakeCaptionedApplyButton(QStringLiteral("Trim"), kButtonWidth, this);
    QGridLayout* grid = MakeGrid(this);
    grid->addLayout(MakeRow({rbTrimBoth, rbTrimLeading, rbTrimTrailing}), 0, 0);
    grid->addLayout(MakeRow({btnTrim}), 1, 0);
}

TTrimEnds TTrimGroup::Ends() const {
    // "Both ends" is the fallback rather than a test of its own, so there is a valid answer even
    // with no button checked.
    if (rbTrimLeading->isChecked()) return TTrimEnds::Leading;
    if (rbTrimTrailing->isChecked()) return TTrimEnds::Trailing;
    return TTrimEnds::Both;
}

TDuplicatesGroup::TDuplicatesGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("Duplicates"), parent) {
    setObjectName(QStringLiteral("GroupBoxDuplicates"));
    // Adding items to an empty list that is not editable selects the first, so "Keep first" is the
    // starting choice.
    cbDuplicatesKept = new TChoiceBox(this);
    // In the order of TDuplicatesKept.
    cbDuplicatesKept->addItems({QStringLiteral("Keep first"), QStringLiteral("Keep last"),
                                QStringLiteral("Remove every copy"),
                                QStringLiteral("Only adjacent repeats")});
    chkDupIgnoreCase = MakePatternCheckBox(QStringLiteral("Ignore case"), this);
    chkDupIgnoreBlanks = MakePatternCheckBox(QStringLiteral("Ignore blanks at the ends"), this);
    btnRemoveDuplicates =
        MakeCaptionedApplyButton(QStringLiteral("Remove Duplicates"), kButtonWidth, this);
    btnCountDuplicates =
        MakeCaptionedApplyButton(QStringLiteral("Count Duplicates"), kButtonWidth, this);
    QGridLayout* grid = MakeGrid(this);
    grid->addLayout(MakeRow({cbDuplicatesKept}), 0, 0);
    grid->addWidget(chkDupIgnoreCase, 1, 0);
    grid->addWidget(chkDupIgnoreBlanks, 2, 0);
    grid->addLayout(MakeRow({btnRemoveDuplicates}), 3, 0);
    grid->addLayout(MakeRow({btnCountDuplicates}), 4, 0);
}

TDuplicatesKept TDuplicatesGroup::Kept() const {
    // As in TSortGroup::Order, no selection (-1) counts as the first entry.
    return static_cast<TDuplicatesKept>(std::max(cbDuplicatesKept->currentIndex(), 0));
}

TDuplicateMatch TDuplicatesGroup::Match() const {
    // The flags are filled in by position: letter case first, then blanks. Both are bool, so a
    // swap would still compile.
    return {chkDupIgnoreCase->isChecked(), chkDupIgnoreBlanks->isChecked()};
}

}  // namespace stravo
