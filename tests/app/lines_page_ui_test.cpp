/*
 * Checks how the Lines page keeps or removes rows by a plain text or a regular expression, using
 * the page's real field, check boxes and buttons. Each test shows the page first; those that run a
 * command then fill rows, type the text to match and press a button or Enter. Results are read
 * from the new lines and, in places, from the grid's row count, the undo count, the status note
 * and the field's error mark.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/field_mark.h"
#include "app/status_panel.h"
#include "operations/lines_page_ui.h"
#include "tests/support/page_layout_checks.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

class LinesPageTest : public testing::PageWindowTest {
  protected:
    TLinesPage& Page() const { return *form_->TabSheet7(); }
    QString Note() const { return form_->StatusBar1->lblNote->text(); }
};

TEST_F(LinesPageTest, TheFieldItsCheckBoxesAndTheTwoButtonsInReadingOrder) {
    TLinesPage& page = Page();
    ShowPage(&page);
    testing::ExpectReadingOrderUnclipped(
        &page, {page.GroupBoxMatching, page.LabelLinesMatch, page.edLinesMatch, page.chkLinesRegex,
                page.chkLinesMatchCase, page.btnKeepLines, page.btnRemoveLines});
    EXPECT_EQ(page.LabelLinesMatch->text(), "Match");
    EXPECT_TRUE(page.edLinesMatch->text().isEmpty());
    EXPECT_EQ(page.chkLinesRegex->text(), "Regular expression");
    EXPECT_EQ(page.chkLinesMatchCase->text(), "Match case");
    EXPECT_FALSE(page.chkLinesRegex->isChecked());
    EXPECT_FALSE(page.chkLinesMatchCase->isChecked());
    testing::ExpectApplyButton(page.btnKeepLines, "Keep Matching Lines");
    testing::ExpectApplyButton(page.btnRemoveLines, "Remove Matching Lines");
    // Tabs count from 0, so this is the seventh one.
    EXPECT_EQ(form_->PageControl1->tabText(6), "Lines");
}

// For each case the two expected lists split the same four rows between them, both in the original
// order.
TEST_F(LinesPageTest, EachButtonKeepsOrRemovesTheRowsThatMatchTheirNewLine) {
    struct Case {
        const char* name;
        bool regex;
        bool matchCase;
        QString text;
        std::vector<std::string> kept;  // by "Keep Matching Lines"
        std::vector<std::string> left;  // by "Remove Matching Lines"
    };
    // The pattern "^\\d+,|^a" takes "12,cherry" by its digits and comma, and "Apple pie" and "a.c"
    // by their first letter; "x apple" has its "a" further in. With case matched, "^a" no longer
    // takes "Apple pie".
    const Case cases[] = {
        {"text", false, false, "apple", {"Apple pie", "x apple"}, {"12,cherry", "a.c"}},
        {"text, case", false, true, "apple", {"x apple"}, {"Apple pie", "12,cherry", "a.c"}},
        {"text is not a pattern",
         false,
         false,
         "a.c",
         {"a.c"},
         {"Apple pie", "12,cherry", "x apple"}},
        {"pattern", true, false, "^\\d+,|^a", {"Apple pie", "12,cherry", "a.c"}, {"x apple"}},
        {"pattern, case", true, true, "^a", {"a.c"}, {"Apple pie", "12,cherry", "x apple"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Either button deletes rows, so each one starts from a new window with all four.
        for (const bool keep : {true, false}) {
            NewWindow();
            ShowPage(&Page());
            // The old lines are bare numbers that none of the cases would match, so a command that
            // looked at the old text would give the wrong rows.
            Fill({{"1", "Apple pie"}, {"2", "12,cherry"}, {"3", "x apple"}, {"4", "a.c"}});
            Page().chkLinesRegex->setChecked(c.regex);
            Page().chkLinesMatchCase->setChecked(c.matchCase);
            Type(Page().edLinesMatch, c.text);
            (keep ? Page().btnKeepLines : Page().btnRemoveLines)->click();
            EXPECT_EQ(NewLines(), keep ? c.kept : c.left) << (keep ? "keep" : "remove");
            EXPECT_EQ(GridRows(), static_cast<int>((keep ? c.kept : c.left).size()));
        }
    }
}

TEST_F(LinesPageTest, EnterInTheFieldKeepsTheMatchingRows) {
    ShowPage(&Page());
    FillSame({"one", "two", "three"});
    // "o" is in "one" and "two" but not in "three", so the result also tells keeping from
    // removing.
    Type(Page().edLinesMatch, "o");
    QTest::keyClick(Page().edLinesMatch, Qt::Key_Return);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(LinesPageTest, OneStepThatUndoBringsBackAndResetDoesNot) {
    ShowPage(&Page());
    FillSame({"one", "two", "three"});
    // Read after the rows are filled, so only the removal is counted.
    const std::size_t steps = form_->Lines().UndoCount();
    Type(Page().edLinesMatch, "t");
    Page().btnRemoveLines->click();
    EXPECT_EQ(NewLines(), std::vector<std::string>{"one"});
    EXPECT_EQ(form_->Lines().UndoCount(), steps + 1);
    // Reset puts the old text back into the rows that are left; it does not bring back removed
    // ones.
    form_->BitBtn3->click();  // "&Reset"
    EXPECT_EQ(NewLines(), std::vector<std::string>{"one"});
    // One click has to be enough: Reset found no changed row, so it must not have put a step of
    // its own on top of the removal.
    form_->BitBtnUndo->click();
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(LinesPageTest, ABadPatternTurnsTheFieldRedSaysWhereAndRemovesNothing) {
    ShowPage(&Page());
    FillSame({"a(b", "c"});
    Page().chkLinesRegex->setChecked(true);
    Type(Page().edLinesMatch, "a(b");
    Page().btnKeepLines->click();
    EXPECT_TRUE(IsFieldMarkedWrong(*Page().edLinesMatch));
    // The position counts characters from the start of the pattern: "a(b" has three, so 3 is its
    // end, where the parenthesis is still open.
    EXPECT_EQ(Note(), "missing closing parenthesis at 3");
    EXPECT_EQ(GridRows(), 2);
    // As plain text the same field finds the row.
    Page().chkLinesRegex->setChecked(false);
    // The same text now runs as plain text, and a run that works must also clear the red mark and
    // the note left by the failed one.
    Page().btnKeepLines->click();
    EXPECT_FALSE(IsFieldMarkedWrong(*Page().edLinesMatch));
    EXPECT_TRUE(Note().isEmpty());
    EXPECT_EQ(NewLines(), std::vector<std::string>{"a(b"});
}

}  // namespace
}  // namespace stravo
