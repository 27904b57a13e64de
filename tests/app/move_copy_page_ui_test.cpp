/*
 * Drives the page that copies or moves a character range within each row, mostly with simulated
 * keys and clicks, and reads the outcome from the rows' new texts. The layout tests look only at
 * the widgets. The command tests fill the rows, set From, To and the destination, and press one of
 * the two buttons. They then compare the rows and, at points, the shading and the update depth.
 * The last test switches between this page and the Add page to show that neither takes over the
 * other's choice of destination.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "operations/add_page_ui.h"
#include "operations/apply_button_ui.h"
#include "operations/move_copy_page_ui.h"
#include "operations/number_field_ui.h"
#include "tests/support/page_layout_checks.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

using testing::EmptyByKeys;
using testing::GeometryIn;

class MoveCopyPageTest : public testing::PageWindowTest {
  protected:
    // The page is looked up through form_ on each call, so after NewWindow() the table test works
    // on the current window's page and not on a reference kept from the one before.
    TMoveCopyPage& Page() const { return *form_->TabSheet1(); }
};

TEST_F(MoveCopyPageTest, ControlsStandInTheirOrderWithTheirDefaults) {
    TMoveCopyPage& page = Page();
    ShowPage(&page);
    const std::vector<testing::ExpectedControl> controls = {
        {page.lblSourceFrom, "QLabel", "Source From"},
        {page.edStart, "stravo::TNumberField", "1"},
        {page.lblTo, "QLabel", "To"},
        {page.edStop, "stravo::TNumberField", "1"},
        {page.GroupBox3, "QGroupBox", "Destination"},
        {page.rb1, "QRadioButton", "Prefix"},
        {page.rb2, "QRadioButton", "Suffix"},
        {page.rb3, "QRadioButton", "At Position"},
        {page.edIPos, "stravo::TNumberField", "1"},
        {page.SpeedButton3, "stravo::TApplyButton", "Copy"},
        {page.SpeedButton6, "stravo::TApplyButton", "Move"},
    };
    testing::ExpectControlsInOrder(&page, controls);

    // "Source From" and "To" share one line; the position field stands beside "At Position".
    const auto sameLine = [&page](QWidget* a, QWidget* b) {
        // Vertical centres are compared because controls on one line may differ in height. Both
        // rectangles are taken in the page's coordinates, since rb3 and edIPos sit inside
        // GroupBox3 and their own geometry is relative to that box.
        return GeometryIn(a, &page).center().y() == GeometryIn(b, &page).center().y();
    };
    EXPECT_TRUE(sameLine(page.edStart, page.edStop));
    EXPECT_TRUE(sameLine(page.lblSourceFrom, page.edStart));
    EXPECT_TRUE(sameLine(page.rb3, page.edIPos));
    for (QWidget* inGroup : {static_cast<QWidget*>(page.rb1), static_cast<QWidget*>(page.rb2),
                             static_cast<QWidget*>(page.rb3), static_cast<QWidget*>(page.edIPos)}) {
        // Qt makes auto-exclusive radio buttons exclude each other only among siblings, so the
        // shared parent matters for more than the looks.
        EXPECT_EQ(inGroup->parentWidget(), page.GroupBox3);
    }
    EXPECT_TRUE(page.rb1->isChecked());
    EXPECT_FALSE(page.rb2->isChecked() || page.rb3->isChecked());
    EXPECT_EQ(page.Mode(), PlaceMode::Prefix);

    // The page has its own pointers to the spin controls. Each must be the very object that its
    // number field returns, not a second one.
    const std::pair<TNumberField*, QWidget*> numbers[] = {
        {page.edStart, page.UpDown6}, {page.edStop, page.UpDown7}, {page.edIPos, page.UpDown9}};
    for (const auto& [field, upDown] : numbers) {
        EXPECT_EQ(upDown, field->UpDown());
        EXPECT_EQ(field->Minimum(), 1);
        EXPECT_EQ(field->Maximum(), 100);
    }
    testing::ExpectApplyButton(page.SpeedButton3, "Copy");
    testing::ExpectApplyButton(page.SpeedButton6, "Move");
}

TEST_F(MoveCopyPageTest, TabWalksTheFieldsTopToBottom) {
    TMoveCopyPage& page = Page();
    ShowPage(&page);
    form_->activateWindow();
    // Qt reports a focus widget only while a window of the application is active. Without this
    // wait the loop below could send its keys to a null widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->isActiveWindow(); }));
    page.edStart->Edit()->setFocus();
    // Only rb1 appears for the three radio buttons, because Qt gives an exclusive group a single
    // tab stop, its checked button.
    const QList<QWidget*> expected = {page.edStart->Edit(), page.edStop->Edit(), page.rb1,
                                      page.edIPos->Edit(),  page.SpeedButton3,   page.SpeedButton6};
    QList<QWidget*> seen = {QApplication::focusWidget()};
    // The number of Tab presses is bounded by the expected list, five for six entries, so a wrong
    // order ends in a failed comparison and not in an endless loop.
    while (seen.size() < expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget());
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(MoveCopyPageTest, CopyAndMoveTakeTheRangeToTheChosenDestination) {
    struct Case {
        const char* name;
        std::function<void(TMoveCopyPage&)> fill;
        bool move;
        std::string before;
        std::string after;
    };
    // The returned lambda holds copies of both texts, as it runs long after this call has ended.
    const auto range = [](const QString& from, const QString& to) {
        return [from, to](TMoveCopyPage& p) {
            Type(p.edStart->Edit(), from);
            Type(p.edStop->Edit(), to);
        };
    };
    const auto none = [](TMoveCopyPage&) {};
    // Positions count from 1 and both ends belong to the range, so 3 to 4 of "abcdefgh" is "cd". A
    // destination position counts in the text before anything is taken out: moving "cd" after
    // position 6 puts it behind "f" and gives "abefcdgh".
    const Case cases[] = {
        {"copy with the defaults doubles the first character", none, false, "abc", "aabc"},
        {"move with the defaults changes nothing", none, true, "abc", "abc"},
        {"move 1 to 1 to the end", [](TMoveCopyPage& p) { p.rb2->click(); }, true, "abc", "bca"},
        {"move 2 to 5 to the front", range("2", "5"), true, "abcdefgh", "bcdeafgh"},
        {"copy 3 to 4 after position 6",
         [&range](TMoveCopyPage& p) {
             range("3", "4")(p);
             p.rb3->click();
             Type(p.edIPos->Edit(), "6");
         },
         false, "abcdefgh", "abcdefcdgh"},
        {"move 3 to 4 after position 6",
         [&range](TMoveCopyPage& p) {
             range("3", "4")(p);
             p.rb3->click();
             Type(p.edIPos->Edit(), "6");
         },
         true, "abcdefgh", "abefcdgh"},
        {"a To beyond the spin range is used as typed",
         [&range](TMoveCopyPage& p) {
             // 250 lies above the spin maximum of 100 and beyond the eight characters of the row.
             // The range simply ends with the row, so "cdefgh" is appended.
             range("3", "250")(p);
             p.rb2->click();
         },
         false, "abcdefgh", "abcdefghcdefgh"},
        {"a stepped To", [](TMoveCopyPage& p) { p.edStop->UpButton()->click(); }, false, "abcdefgh",
         "ababcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case brings back the defaults. Otherwise a position or radio
        // button set by one case would leak into the next.
        NewWindow();
        ShowPage(&Page());
        FillSame({c.before, ""});
        c.fill(Page());
        QTest::mouseClick(c.move ? Page().SpeedButton6 : Page().SpeedButton3, Qt::LeftButton);
        // The second row is empty, so the range finds no characters there and the row must stay
        // empty in every case.
        EXPECT_EQ(NewLines(), (std::vector<std::string>{c.after, ""}));
        ExpectShadingFollowsChanges();
        EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    }
}

TEST_F(MoveCopyPageTest, UnparsableFieldsChangeNothingAndTheNextCommandWorks) {
    TMoveCopyPage& page = Page();
    ShowPage(&page);
    FillSame({"abc"});
    const std::vector<std::string> unchanged = {"abc"};

    EmptyByKeys(page.edStart->Edit());
    for (TApplyButton* button : {page.SpeedButton3, page.SpeedButton6}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(NewLines(), unchanged);
    }
    // From is made valid again, so that the next refusal can come only from the emptied position.
    QTest::keyClicks(page.edStart->Edit(), "1");

    // An emptied position is read only with "At Position".
    EmptyByKeys(page.edIPos->Edit());
    page.rb3->click();
    QTest::mouseClick(page.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(NewLines(), unchanged);
    EXPECT_FALSE(IsShaded(0, 1));
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    // With Suffix chosen the position field is still empty but no longer matters: character 1 of
    // "abc" goes to the end and gives "abca".
    page.rb2->click();
    QTest::mouseClick(page.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"abca"}));
    ExpectShadingFollowsChanges();
    EXPECT_TRUE(shell_->messages.empty());
}

// The pages "Add" and "Move/Copy" each keep their own choice of where a text goes.
TEST_F(MoveCopyPageTest, EachPageKeepsItsOwnMode) {
    TAddPage& add = *form_->TabSheet2();
    TMoveCopyPage& move = Page();
    FillSame({"abc"});

    ShowPage(&add);
    // Add is set to Suffix while Move/Copy stays at Prefix. A shared mode would make the copy
    // below give "abca" instead of "aabc".
    add.rbSuf->click();
    QTest::keyClicks(add.edAddChar, "-");
    ShowPage(&move);
    EXPECT_TRUE(move.rb1->isChecked());
    QTest::mouseClick(move.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"aabc"})) << "Copy followed the page Add";

    // Now the other way round: if Add took over "At Position" from here, its dash would land
    // inside the text and not at the end.
    move.rb3->click();
    Type(move.edIPos->Edit(), "2");
    ShowPage(&add);
    EXPECT_TRUE(add.rbSuf->isChecked());
    QTest::mouseClick(add.SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"aabc-"})) << "Add followed the page Move/Copy";
}

}  // namespace
}  // namespace stravo
