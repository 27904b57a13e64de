/*
 * Drives the sort, reverse, shuffle, trim and duplicate commands of the Lines page through their
 * real controls, then reads the outcome from the line list, the grid and the status note. A test
 * shows the page, fills the rows, sets the controls and only then clicks, since the click works on
 * the rows and choices it finds. The table-driven tests ask for a new window per case, so that
 * choices and undo steps do not leak into the next one. ClickAsOneStep ties a command to the undo
 * history: a click that changes rows adds one step, a click without effect adds none.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "app/status_panel.h"
#include "operations/lines_order_ui.h"
#include "operations/lines_page_ui.h"
#include "operations/number_field_ui.h"
#include "tests/support/page_layout_checks.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

using Lines = std::vector<std::string>;

// The accessors go through form_ at each call instead of keeping a reference, so they still point
// at the right controls after a test has asked for a new window.
class LinesOrderPageTest : public testing::PageWindowTest {
  protected:
    TLinesPage& Page() const { return *form_->TabSheet7(); }
    TSortGroup& Sort() const { return *Page().GroupBoxSort; }
    TTrimGroup& Trim() const { return *Page().GroupBoxTrim; }
    TDuplicatesGroup& Duplicates() const { return *Page().GroupBoxDuplicates; }
    QString Note() const { return form_->StatusBar1->lblNote->text(); }
    /// Clicks `button` and checks that it made exactly one step, or none.
    void ClickAsOneStep(QAbstractButton* button, bool changes = true) {
        // Counted right before the click, so steps left by filling the rows play no part.
        const std::size_t steps = form_->Lines().UndoCount();
        button->click();
        EXPECT_EQ(form_->Lines().UndoCount(), steps + (changes ? 1 : 0)) << "one step";
        // A command must close the update brackets it opens; one left open would hold back the
        // refresh of the grid and the status bar.
        EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    }
    static QStringList Items(const QComboBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        return items;
    }
};

TEST_F(LinesOrderPageTest, GroupsBelowTheMatchingOneInReadingOrderWithTheirDefaults) {
    ShowPage(&Page());
    TSortGroup& sort = Sort();
    TTrimGroup& trim = Trim();
    TDuplicatesGroup& dup = Duplicates();
    // For a list the third value is its current entry. The separator's default is two characters,
    // a backslash and a "t", not a tab.
    testing::ExpectControlsInOrder(
        Page().Scroller->widget(),
        {{Page().GroupBoxMatching, "QGroupBox", ""},
         {&sort, "QGroupBox", "Order"},
         {sort.LabelSortOrder, "QLabel", "Sort by"},
         {sort.cbSortOrder, "QComboBox", "Text"},
         {sort.rbAscending, "QRadioButton", "Ascending"},
         {sort.rbDescending, "QRadioButton", "Descending"},
         {sort.rbWholeLine, "QRadioButton", "Whole line"},
         {sort.rbField, "QRadioButton", "Field"},
         {sort.edSortField, "stravo::TNumberField", "1"},
         {sort.LabelSeparator, "QLabel", "Separator"},
         {sort.edSeparator, "QLineEdit", "\\t"},
         {sort.btnSortLines, "stravo::TApplyButton", "Sort Lines"},
         {sort.btnReverseLines, "stravo::TApplyButton", "Reverse Lines"},
         {sort.btnShuffleLines, "stravo::TApplyButton", "Shuffle Lines"},
         {&trim, "QGroupBox", "Trim"},
         {trim.rbTrimBoth, "QRadioButton", "Both ends"},
         {trim.rbTrimLeading, "QRadioButton", "Leading"},
         {trim.rbTrimTrailing, "QRadioButton", "Trailing"},
         {trim.btnTrim, "stravo::TApplyButton", "Trim"},
         {&dup, "QGroupBox", "Duplicates"},
         {dup.cbDuplicatesKept, "QComboBox", "Keep first"},
         {dup.chkDupIgnoreCase, "QCheckBox", "Ignore case"},
         {dup.chkDupIgnoreBlanks, "QCheckBox", "Ignore blanks at the ends"},
         {dup.btnRemoveDuplicates, "stravo::TApplyButton", "Remove Duplicates"},
         {dup.btnCountDuplicates, "stravo::TApplyButton", "Count Duplicates"}});
    // The order of the entries counts as well as their text: the tests below pick a sort order or
    // a duplicates rule by its index, such as 2 for "Natural" and 3 for "Numeric".
    EXPECT_EQ(Items(sort.cbSortOrder),
              (QStringList{"Text", "Text, ignore case", "Natural", "Numeric", "Language"}));
    EXPECT_EQ(
        Items(dup.cbDuplicatesKept),
        (QStringList{"Keep first", "Keep last", "Remove every copy", "Only adjacent repeats"}));
    EXPECT_TRUE(sort.rbAscending->isChecked());
    EXPECT_TRUE(sort.rbWholeLine->isChecked());
    EXPECT_TRUE(trim.rbTrimBoth->isChecked());
    EXPECT_FALSE(dup.chkDupIgnoreCase->isChecked());
    EXPECT_FALSE(dup.chkDupIgnoreBlanks->isChecked());
    // The two pairs of radio buttons of "Order" do not exclude each other.
    sort.rbDescending->click();
    // Were the four buttons one exclusive set, this second click would clear rbDescending again.
    sort.rbField->click();
    EXPECT_TRUE(sort.rbDescending->isChecked());
    EXPECT_TRUE(sort.rbField->isChecked());
    // The page is narrower than nothing of it: no sideways scrolling.
    EXPECT_FALSE(Page().Scroller->horizontalScrollBar()->isVisible());
}

TEST_F(LinesOrderPageTest, SortLinesReadsItsControlsAndIsOneStep) {
    struct Case {
        const char* name;
        int order;
        bool descending;
        bool byField;
        QString field;
        QString separator;
        Lines sorted;
    };
    const Lines rows = {"file10,b", "file2,C", "B1,a", "a10,c"};
    // Text order goes by character code, so "B1" precedes "a10" and "file10" precedes "file2".
    // Natural order ignores case here and compares digits as numbers, 2 before 10. By field 2 the
    // keys are b, C, a, c. With case ignored, C and c tie and stay as they were. No row has a
    // field 3, so the keys are all equal and nothing moves. "natural descending" also yields the
    // starting order, so it too expects no undo step.
    const Case cases[] = {
        {"text", 0, false, false, "1", "\\t", {"B1,a", "a10,c", "file10,b", "file2,C"}},
        {"natural", 2, false, false, "1", "\\t", {"a10,c", "B1,a", "file2,C", "file10,b"}},
        {"natural descending",
         2,
         true,
         false,
         "1",
         "\\t",
         {"file10,b", "file2,C", "B1,a", "a10,c"}},
        {"field 2, ignore case",
         1,
         false,
         true,
         "2",
         ",",
         {"B1,a", "file10,b", "file2,C", "a10,c"}},  // C and c keep their order
        {"field 2, text", 0, false, true, "2", ",", {"file2,C", "B1,a", "file10,b", "a10,c"}},
        {"field past the end", 0, false, true, "3", ",", rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        ShowPage(&Page());
        FillSame(rows);
        Sort().cbSortOrder->setCurrentIndex(c.order);
        (c.descending ? Sort().rbDescending : Sort().rbAscending)->click();
        (c.byField ? Sort().rbField : Sort().rbWholeLine)->click();
        Sort().edSortField->SetText(c.field);
        Sort().edSeparator->setText(c.separator);
        ClickAsOneStep(Sort().btnSortLines, c.sorted != rows);
        EXPECT_EQ(NewLines(), c.sorted);
        EXPECT_EQ(GridRows(), 4);
        // Column 1 is "New Line": the grid itself has to show the sorted text, not just the list
        // behind it.
        EXPECT_EQ(Cell(0, 1).toStdString(), c.sorted[0]);
        // A sort that moved nothing made no step, so an Undo here would take back something older
        // than the sort.
        if (c.sorted != rows) {
            form_->Lines().Undo();
            EXPECT_EQ(NewLines(), rows);
        }
    }
}

TEST_F(LinesOrderPageTest, TypingInTheKeyFieldsChoosesFieldAndEnterSorts) {
    ShowPage(&Page());
    // The keys 2, 10 and 1 tell the orders apart: as numbers they run 1, 2, 10, but as text 1, 10,
    // 2.
    FillSame({"x;2", "y;10", "z;1"});
    Sort().cbSortOrder->setCurrentIndex(3);  // "Numeric"
    Type(Sort().edSeparator, ";");
    EXPECT_TRUE(Sort().rbField->isChecked());
    // Back to the whole line, so that typing the field number has to choose "Field" by itself.
    Sort().rbWholeLine->click();
    Type(Sort().edSortField->Edit(), "2");
    EXPECT_TRUE(Sort().rbField->isChecked());
    // Taken after the typing, so the final count covers just the two sorts run from the keyboard.
    const std::size_t steps = form_->Lines().UndoCount();
    QTest::keyClick(Sort().edSortField->Edit(), Qt::Key_Return);
    EXPECT_EQ(NewLines(), (Lines{"z;1", "x;2", "y;10"}));
    Sort().rbDescending->click();
    // Qt tells the keypad's Key_Enter from the main Key_Return; between them the two fields are
    // tried with both.
    QTest::keyClick(Sort().edSeparator, Qt::Key_Enter);
    EXPECT_EQ(NewLines(), (Lines{"y;10", "x;2", "z;1"}));
    EXPECT_EQ(form_->Lines().UndoCount(), steps + 2);
}

TEST_F(LinesOrderPageTest, AKeyThatCannotBeReadIsSaidAndChangesNothing) {
    struct Case {
        QString field;
        QString separator;
        QString note;
    };
    for (const Case& c : {Case{"0", ",", "Cannot sort: The field number must be 1 or more"},
                          Case{"x", ",", "Cannot sort: 'x' is not a valid integer value"},
                          Case{"1", "", "Cannot sort: The field separator is empty"}}) {
        SCOPED_TRACE(c.note.toStdString());
        NewWindow();
        ShowPage(&Page());
        // Out of order on purpose: a sort that ran in spite of the bad key would show.
        FillSame({"b", "a"});
        Sort().rbField->click();
        Sort().edSortField->SetText(c.field);
        Sort().edSeparator->setText(c.separator);
        ClickAsOneStep(Sort().btnSortLines, false);
        EXPECT_EQ(NewLines(), (Lines{"b", "a"}));
        EXPECT_EQ(Note(), c.note);
        // The next sort that works clears the note.
        Sort().rbWholeLine->click();
        // The unreadable number or separator is still in its field; sorting by the whole line must
        // not stumble over it.
        ClickAsOneStep(Sort().btnSortLines);
        EXPECT_EQ(Note(), "");
    }
}

TEST_F(LinesOrderPageTest, ReverseAndShuffleAreOneStepEach) {
    ShowPage(&Page());
    // Already in text order, so sorting a shuffled copy must give back exactly this list.
    const Lines rows = {"1", "2", "3", "4", "5", "6", "7", "8"};
    FillSame(rows);
    ClickAsOneStep(Sort().btnReverseLines);
    EXPECT_EQ(NewLines(), (Lines{"8", "7", "6", "5", "4", "3", "2", "1"}));
    const std::size_t steps = form_->Lines().UndoCount();
    // Clicked directly because ClickAsOneStep wants an exact count, while a shuffle may add one
    // step or none.
    Sort().btnShuffleLines->click();
    EXPECT_LE(form_->Lines().UndoCount(), steps + 1);  // a shuffle may give the same order
    Lines shuffled = NewLines();
    // Sorting removes the chance from the result: equality then proves that no row was lost,
    // doubled or altered.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, rows);
}

TEST_F(LinesOrderPageTest, TrimTakesTheChosenEnds) {
    struct Case {
        // A pointer to member, since the button itself belongs to a window that is only made
        // inside the loop.
        QRadioButton* TTrimGroup::*choice;
        std::string trimmed;
    };
    for (const Case& c :
         {Case{&TTrimGroup::rbTrimBoth, "x y"}, Case{&TTrimGroup::rbTrimLeading, "x y \t"},
          Case{&TTrimGroup::rbTrimTrailing, " \tx y"}}) {
        NewWindow();
        ShowPage(&Page());
        // The first row has a blank and a tab at both ends and a blank inside that must survive.
        // "z" has nothing to trim and must stay as it is.
        Fill({{" \tx y \t", " \tx y \t"}, {"z", "z"}});
        (Trim().*c.choice)->click();
        ClickAsOneStep(Trim().btnTrim);
        EXPECT_EQ(NewLines(), (Lines{c.trimmed, "z"}));
        ExpectShadingFollowsChanges();
    }
}

TEST_F(LinesOrderPageTest, DuplicatesByTheChoiceAndCheckBoxes) {
    struct Case {
        int kept;
        bool ignoreCase;
        bool ignoreBlanks;
        Lines left;
    };
    // "A " equals "a" only when both case and blanks are ignored; with case alone it still differs
    // by its blank, so "Remove every copy" leaves it. Keeping the last copy moves "a" behind "b".
    // With "Only adjacent repeats", "A " goes because it follows "a", but the "a" after "b" stays.
    const Lines rows = {"a", "A ", "b", "a", "c"};
    for (const Case& c :
         {Case{0, false, false, {"a", "A ", "b", "c"}}, Case{0, true, true, {"a", "b", "c"}},
          Case{1, true, true, {"b", "a", "c"}}, Case{2, false, false, {"A ", "b", "c"}},
          Case{2, true, false, {"A ", "b", "c"}}, Case{3, true, true, {"a", "b", "a", "c"}}}) {
        NewWindow();
        ShowPage(&Page());
        FillSame(rows);
        Duplicates().cbDuplicatesKept->setCurrentIndex(c.kept);
        Duplicates().chkDupIgnoreCase->setChecked(c.ignoreCase);
        Duplicates().chkDupIgnoreBlanks->setChecked(c.ignoreBlanks);
        ClickAsOneStep(Duplicates().btnRemoveDuplicates);
        EXPECT_EQ(NewLines(), c.left) << c.kept << c.ignoreCase << c.ignoreBlanks;
        EXPECT_EQ(GridRows(), static_cast<int>(c.left.size()));
    }
}

TEST_F(LinesOrderPageTest, CountDuplicatesIsOneStep) {
    ShowPage(&Page());
    FillSame({"x", "y", "x"});
    ClickAsOneStep(Duplicates().btnCountDuplicates);
    // The count becomes part of the row's text, right-aligned in seven places and followed by a
    // blank. The two "x" rows are counted together although "y" stands between them.
    EXPECT_EQ(NewLines(), (Lines{"      2 x", "      1 y"}));
    EXPECT_EQ(GridRows(), 2);
    ExpectShadingFollowsChanges();
}

TEST_F(LinesOrderPageTest, TheWheelScrollsThePageRatherThanChangeAChoice) {
    ShowPage(&Page());
    QComboBox* list = Sort().cbSortOrder;
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    // An angle of -120 is one notch downwards. The direction matters: the list stands at its first
    // entry, so a notch upwards could not change it in any case.
    QWheelEvent wheel(at, list->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the index can be checked at once.
    QApplication::sendEvent(list, &wheel);
    EXPECT_EQ(list->currentIndex(), 0);
}

}  // namespace
}  // namespace stravo
