/*
 * Checks the delete page in three ways: where its labels, fields and buttons stand, what each
 * button does to the rows, and how the page behaves when a number field is empty. The command
 * tests fill the rows, type into the fields of the page, click a button and then compare old and
 * new texts, shading and row count. Commands that shorten the new text keep the number of rows;
 * removing blank lines takes whole rows out, so it has a test of its own.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <vector>

#include "operations/delete_page_ui.h"
#include "tests/support/page_layout_checks.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

using testing::GeometryIn;

class DeletePageTest : public testing::PageWindowTest {
  protected:
    TDeletePage& Page() const { return *form_->TabSheet3(); }
};

TEST_F(DeletePageTest, CommandsStandOnePerLineWithTheirFieldsAndButtons) {
    TDeletePage& page = Page();
    // One line of the page. numbers holds two fields for the from/to command and text is null
    // where nothing is typed; a line with neither has just its label and button.
    struct Line {
        QLabel* label;
        QString caption;
        std::vector<TNumberField*> numbers;
        QLineEdit* text;
        TApplyButton* button;
    };
    const Line lines[] = {
        {page.LabelFirst, "Remove First:", {page.edFirst}, nullptr, page.btnDeleteFirst},
        {page.LabelLast, "Remove Last:", {page.edLast}, nullptr, page.btnDeletelast},
        {page.LabelFrom, "Remove From:", {page.edFrom, page.edTo}, nullptr, page.btnDeleteFrom},
        {page.LabelRemChar, "Remove Chars:", {}, page.edRemChar, page.SpeedButton7},
        {page.LabelFromChar, "Remove All From Chars:", {}, page.edfromChar, page.SpeedButton16},
        {page.LabelToChar, "Remove All to Chars:", {}, page.edtoChar, page.SpeedButton17},
        {page.LabelNumbers, "Remove All Numbers:", {}, nullptr, page.SpeedButton8},
        {page.LabelSymbol, "Remove All Symbol:", {}, nullptr, page.SpeedButton11},
        {page.LabelNonChars, "Remove All Non Characters:", {}, nullptr, page.SpeedButton12},
        {page.LabelBlank, "Remove Blank Lines", {}, nullptr, page.SpeedButton15},
    };
    ShowPage(&page);
    testing::ExpectReadingOrderUnclipped(
        &page, {page.LabelFirst,    page.edFirst,       page.btnDeleteFirst, page.LabelLast,
                page.edLast,        page.btnDeletelast, page.LabelFrom,      page.edFrom,
                page.LabelTo,       page.edTo,          page.btnDeleteFrom,  page.LabelRemChar,
                page.edRemChar,     page.SpeedButton7,  page.LabelFromChar,  page.edfromChar,
                page.SpeedButton16, page.LabelToChar,   page.edtoChar,       page.SpeedButton17,
                page.LabelNumbers,  page.SpeedButton8,  page.LabelSymbol,    page.SpeedButton11,
                page.LabelNonChars, page.SpeedButton12, page.BlankLinesRule, page.LabelBlank,
                page.SpeedButton15});
    const QRect firstButton = GeometryIn(lines[0].button, &page);
    // Starts one step above the first button, so that the spacing check holds for the first line
    // as well: with a top of 10 this is -20, and 10 - (-20) = 30.
    int previousTop = firstButton.top() - 30;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.caption.toStdString());
        const QRect label = GeometryIn(line.label, &page);
        const QRect button = GeometryIn(line.button, &page);
        EXPECT_EQ(line.label->text(), line.caption);
        EXPECT_GE(label.width(), line.label->sizeHint().width()) << "caption clipped";
        testing::ExpectApplyButton(line.button, "");
        EXPECT_GE(button.width(), 23);
        EXPECT_GE(button.height(), 22);
        // One line every 30 pixels, the buttons in one column at the right edge.
        EXPECT_EQ(button.top() - previousTop, 30);
        previousTop = button.top();
        EXPECT_EQ(button.left(), firstButton.left());
        EXPECT_LE(button.right(), page.width() - 1);
        // Together with the check above, this leaves a gap of 0 to 11 pixels between the button
        // and the page's right edge.
        EXPECT_GE(button.right(), page.width() - 12);
        EXPECT_EQ(label.center().y(), button.center().y());

        // Number fields and text fields go into one list of plain widgets, so the same position
        // checks serve both kinds.
        std::vector<QWidget*> fields(line.numbers.begin(), line.numbers.end());
        if (line.text != nullptr) fields.push_back(line.text);
        // Holds the right edge of whatever was passed last. It begins at the label and moves on
        // with each field, so after the loop it can be compared with the button even on a line
        // without fields.
        int left = label.right();
        for (QWidget* field : fields) {
            const QRect place = GeometryIn(field, &page);
            EXPECT_GT(place.left(), left) << "fields overlap";
            EXPECT_EQ(place.center().y(), button.center().y());
            left = place.right();
        }
        EXPECT_LT(left, button.left());
        for (TNumberField* number : line.numbers) {
            EXPECT_EQ(number->Text(), "1");
            EXPECT_EQ(number->Minimum(), 1);
            EXPECT_EQ(number->Maximum(), 100);
        }
        if (line.text != nullptr) {
            EXPECT_TRUE(line.text->text().isEmpty());
        }
    }
    // LabelTo is not in the table above, since it stands between two fields of one line; its text
    // and place are checked here.
    EXPECT_EQ(page.LabelTo->text(), "To");
    EXPECT_GT(GeometryIn(page.LabelTo, &page).left(), GeometryIn(page.edFrom, &page).right());
    EXPECT_LT(GeometryIn(page.LabelTo, &page).right(), GeometryIn(page.edTo, &page).left());
    const QWidget* spins[] = {page.UpDown1, page.UpDown2, page.UpDown3, page.UpDown4};
    const TNumberField* numbers[] = {page.edFirst, page.edLast, page.edFrom, page.edTo};
    // Pairs the spin buttons with their fields by index, so UpDown3 must belong to edFrom and
    // UpDown4 to edTo.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(spins[i], numbers[i]->UpDown());

    // The rule lies between "Remove All Non Characters:" and "Remove Blank Lines".
    const QRect rule = GeometryIn(page.BlankLinesRule, &page);
    EXPECT_EQ(rule.size(), QSize(250, 1));
    EXPECT_GT(rule.top(), GeometryIn(page.SpeedButton12, &page).bottom());
    EXPECT_LT(rule.bottom(), GeometryIn(page.SpeedButton15, &page).top());
}

TEST_F(DeletePageTest, EachButtonRewritesEveryRowFromItsOwnFields) {
    // The button is a pointer to member and fill takes the page as an argument, because each case
    // opens a new window; widget pointers stored in the table would belong to an earlier one.
    struct Case {
        const char* name;
        std::function<void(TDeletePage&)> fill;
        TApplyButton* TDeletePage::*button;
        std::string before;
        std::string after;
    };
    // Positions count from 1 and both ends are included: 2 to 4 of "abcdef" takes out "bcd" and
    // leaves "aef". The text commands cut at the first match and remove the match too, so "/"
    // turns "path/to/file.txt" into "to/file.txt". Both the symbol and the non-character command
    // keep the semicolon.
    const Case cases[] = {
        {"first with the default 1", [](TDeletePage&) {}, &TDeletePage::btnDeleteFirst, "abcdef",
         "bcdef"},
        {"first stepped up to 2", [](TDeletePage& p) { p.edFirst->UpButton()->click(); },
         &TDeletePage::btnDeleteFirst, "abcdef", "cdef"},
        {"last", [](TDeletePage& p) { Type(p.edLast->Edit(), "2"); }, &TDeletePage::btnDeletelast,
         "abcdef", "abcd"},
        {"from/to",
         [](TDeletePage& p) {
             Type(p.edFrom->Edit(), "2");
             Type(p.edTo->Edit(), "4");
         },
         &TDeletePage::btnDeleteFrom, "abcdef", "aef"},
        // The field's text reaches the command as code page bytes.
        {"chars, accented, any case", [](TDeletePage& p) { Type(p.edRemChar, "\u00e9"); },
         &TDeletePage::SpeedButton7, "CAF\xC9 \xE9!", "CAF !"},
        {"all from chars", [](TDeletePage& p) { Type(p.edfromChar, " = "); },
         &TDeletePage::SpeedButton16, "key = value", "key"},
        {"all to chars", [](TDeletePage& p) { Type(p.edtoChar, "/"); }, &TDeletePage::SpeedButton17,
         "path/to/file.txt", "to/file.txt"},
        {"numbers", [](TDeletePage&) {}, &TDeletePage::SpeedButton8, "a1b22c", "abc"},
        {"symbols", [](TDeletePage&) {}, &TDeletePage::SpeedButton11, "a (b)_c;d", "abc;d"},
        {"non characters", [](TDeletePage&) {}, &TDeletePage::SpeedButton12,
         "Tel: +1 (555) 010-0199;", "Tel;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        ShowPage(&Page());
        FillSame({c.before, "", "xyz"});
        c.fill(Page());
        (Page().*c.button)->click();
        // Only the first row is compared in full. What becomes of "xyz" depends on the command;
        // deleting the first character, for instance, makes it "yz".
        EXPECT_EQ(Snapshot()[0], std::make_pair(c.before, c.after));
        EXPECT_EQ(Snapshot()[1].second, "") << "an empty line stays empty";
        EXPECT_EQ(GridRows(), 3);
        ExpectShadingFollowsChanges();
        EXPECT_TRUE(IsShaded(0, 1));
        // A depth other than 0 would mean that an update begun by the command was never ended.
        EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    }
}

TEST_F(DeletePageTest, AnEmptiedNumberFieldChangesNothingAndTheNextCommandWorks) {
    // "from" and "to" share a button, so each of the two fields is tried empty while the other
    // still holds its number.
    struct Case {
        const char* name;
        std::function<QLineEdit*(TDeletePage&)> field;
        TApplyButton* TDeletePage::*button;
    };
    const Case cases[] = {
        {"first", [](TDeletePage& p) { return p.edFirst->Edit(); }, &TDeletePage::btnDeleteFirst},
        {"last", [](TDeletePage& p) { return p.edLast->Edit(); }, &TDeletePage::btnDeletelast},
        {"from", [](TDeletePage& p) { return p.edFrom->Edit(); }, &TDeletePage::btnDeleteFrom},
        {"to", [](TDeletePage& p) { return p.edTo->Edit(); }, &TDeletePage::btnDeleteFrom},
    };
    ShowPage(&Page());
    FillSame({"abc", "xyz"});
    // The cases run in one window over the same rows, so whatever one command left behind would
    // show in the next case too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* field = c.field(Page());
        field->setFocus();
        // The field holds the single digit 1, so one Backspace at the end empties it; the
        // assertion below stops the test if it held more.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        ASSERT_TRUE(field->text().isEmpty());
        (Page().*c.button)->click();
        EXPECT_EQ(Snapshot(), (Rows{{"abc", "abc"}, {"xyz", "xyz"}}));
        EXPECT_FALSE(IsShaded(0, 1) || IsShaded(1, 1));
        EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
        // Puts the 1 back, so that in the next case only that case's own field is empty.
        QTest::keyClicks(field, "1");
    }
    // The failed commands must not bring up a message for the user.
    EXPECT_TRUE(shell_->messages.empty());

    Type(Page().edFirst->Edit(), "2");
    Page().btnDeleteFirst->click();
    // The 2 takes two characters from every row, which shows that the four failed commands did not
    // block later ones.
    EXPECT_EQ(Snapshot(), (Rows{{"abc", "c"}, {"xyz", "z"}}));
    EXPECT_EQ(Cell(1, 1), "z");
    ExpectShadingFollowsChanges();
}

TEST_F(DeletePageTest, RemoveBlankLinesTestsOldLineAndTheGridFollows) {
    // Each pair is old text, then new text. The second row goes because its old text is empty,
    // although its new text is "X"; the last stays because its old text is "b", although its new
    // text is empty.
    Fill({{"a", "a"}, {"", "X"}, {"  ", "  "}, {"b", ""}});
    ASSERT_EQ(GridRows(), 4);
    Page().SpeedButton15->click();
    EXPECT_EQ(Snapshot(), (Rows{{"a", "a"}, {"b", ""}}));
    ASSERT_EQ(GridRows(), 2);
    // The row that was fourth is now second, so the grid must show it at index 1.
    EXPECT_EQ(Cell(1, 0), "b");
    ExpectShadingFollowsChanges();

    // "&Reset" restores the texts of the remaining rows only.
    form_->BitBtn3->click();
    EXPECT_EQ(Snapshot(), (Rows{{"a", "a"}, {"b", "b"}}));
    EXPECT_EQ(GridRows(), 2);
    ExpectShadingFollowsChanges();
}

}  // namespace
}  // namespace stravo
