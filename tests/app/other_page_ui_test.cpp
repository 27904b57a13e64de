/*
 * Checks a page of three commands: one appends the lines of a chosen file to the rows, the others
 * remove duplicate or empty rows. Rows are pairs of an old and a new text, and the tests show
 * which half each command reads or changes. File dialogs are answered by shell_, so its answer has
 * to be set before the merge button is clicked. After a removal the grid is compared with the
 * remaining rows as well.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "operations/other_page_ui.h"
#include "tests/support/page_layout_checks.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

using testing::GeometryIn;

class OtherPageTest : public testing::PageWindowTest {
  protected:
    TOtherPage& Page() const { return *form_->TabSheet6(); }
};

TEST_F(OtherPageTest, EachCaptionStandsAboveItsButtonSixtyPixelsApart) {
    TOtherPage& page = Page();
    struct Command {
        QLabel* label;
        QString caption;
        TApplyButton* button;
        QString buttonCaption;
    };
    // The entries stand in their order from top to bottom, because the loop derives the expected
    // place from the index: 0, 60 and 120 pixels below the first caption.
    const Command commands[] = {
        {page.LabelMerge, "Merge Lines:", page.btnMerge, "Open txt file to append lines"},
        {page.LabelDup, "Duplicate Lines", page.btnDup, "Remove Duplicate Lines "},
        {page.LabelEmpty, "Empty Lines", page.btnEmpty, "Remove Empty Lines"},
    };
    ShowPage(&page);
    testing::ExpectReadingOrderUnclipped(&page, {page.LabelMerge, page.btnMerge, page.LabelDup,
                                                 page.btnDup, page.LabelEmpty, page.btnEmpty});
    const int firstTop = GeometryIn(commands[0].label, &page).top();
    for (int i = 0; i < 3; ++i) {
        const Command& c = commands[i];
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(c.label->text(), c.caption);
        testing::ExpectApplyButton(c.button, c.buttonCaption, "");  // these have no hint
        const QRect label = GeometryIn(c.label, &page);
        const QRect button = GeometryIn(c.button, &page);
        EXPECT_EQ(label.top() - firstTop, 60 * i);
        EXPECT_LT(label.bottom(), button.top());
        EXPECT_GE(label.width(), c.label->sizeHint().width()) << "caption clipped";
        // 188 pixels is the least width; a caption that needs more must widen its button.
        EXPECT_GE(button.width(), std::max(188, c.button->sizeHint().width()));
        EXPECT_GE(button.height(), 22);
        // QRect::right() is left plus width minus 1, so the last column inside the page is width()
        // - 1.
        EXPECT_LE(button.right(), page.width() - 1);
        if (i + 1 < 3) {
            EXPECT_LT(button.bottom(), GeometryIn(commands[i + 1].label, &page).top());
        }
    }
}

TEST_F(OtherPageTest, MergeAppendsTheChosenFilesLinesRowByRow) {
    FillSame({"a", "b", "c"});
    // The file has two lines for three rows, and its last line has no line end. That line still
    // counts, and the third row is left as it is.
    shell_->openAnswer = Write("more.txt", "1\r\n2");
    Page().btnMerge->click();
    EXPECT_EQ(shell_->filters, std::vector<QString>{"TXT File (*.txt);;All files (*)"});
    // Only the new text of each pair grows; the old text stays as it was loaded.
    EXPECT_EQ(Snapshot(), (Rows{{"a", "a1"}, {"b", "b2"}, {"c", "c"}}));
    EXPECT_EQ(Cell(1, 1), "b2");
    ExpectShadingFollowsChanges();

    // A name beyond ASCII is passed to the file system as the local file name.
    shell_->openAnswer = Write(QString::fromUtf8("zus\xC3\xA4tzlich.txt"), "x");
    Page().btnMerge->click();
    // The second merge builds on the first, "a1" becoming "a1x". A file of one line touches only
    // the first row.
    EXPECT_EQ(Snapshot(), (Rows{{"a", "a1x"}, {"b", "b2"}, {"c", "c"}}));
}

TEST_F(OtherPageTest, CancelledOrUnreadableMergeChangesNothing) {
    FillSame({"a", "b"});
    // An answer without a value stands for a cancelled dialog. The second click gets a path in the
    // test directory at which this test wrote no file.
    shell_->openAnswer.reset();
    Page().btnMerge->click();
    shell_->openAnswer = dir_.filePath("missing.txt");
    Page().btnMerge->click();
    EXPECT_EQ(shell_->filters.size(), 2u) << "each click asks for a file";
    EXPECT_EQ(Snapshot(), (Rows{{"a", "a"}, {"b", "b"}}));
    EXPECT_TRUE(shell_->messages.empty());
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    ExpectShadingFollowsChanges();
}

TEST_F(OtherPageTest, RemovalButtonsRenumberTheRowsAndTheGridFollows) {
    struct Case {
        const char* name;
        // A pointer to member names the button without a page, as the page it belongs to exists
        // only after the case has opened its window.
        TApplyButton* TOtherPage::*button;
        Rows before;
        Rows after;
    };
    // Duplicates are judged by the exact old text and the first one stays: the second "x" goes
    // although its new text is "x1", while "X" and "x " stay. Emptiness is judged by the new text,
    // and blanks alone count as empty: the row with old text "" and new text "X" stays, "b" with
    // an empty new text goes.
    const Case cases[] = {
        {"duplicates by OldLine",
         &TOtherPage::btnDup,
         {{"x", "x"}, {"y", "y"}, {"x", "x1"}, {"X", "X"}, {"y", "y"}, {"x ", "x "}},
         {{"x", "x"}, {"y", "y"}, {"X", "X"}, {"x ", "x "}}},
        {"empty by NewLine",
         &TOtherPage::btnEmpty,
         {{"a", "a"}, {"", "X"}, {"  ", "  "}, {"b", ""}},
         {{"a", "a"}, {"", "X"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        Fill(c.before);
        // The grid's size before the click shows that a smaller one afterwards is the command's
        // doing.
        ASSERT_EQ(GridRows(), static_cast<int>(c.before.size()));
        (Page().*c.button)->click();
        EXPECT_EQ(Snapshot(), c.after);
        // This has to stop the test on a mismatch, because the loop below uses the grid's row
        // numbers as indexes into c.after.
        ASSERT_EQ(GridRows(), static_cast<int>(c.after.size()));
        for (int row = 0; row < GridRows(); ++row) {
            EXPECT_EQ(Cell(row, 1).toStdString(), c.after[row].second) << row;
        }
        ExpectShadingFollowsChanges();
    }
}

}  // namespace
}  // namespace stravo
