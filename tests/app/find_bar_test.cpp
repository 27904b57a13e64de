/*
 * Works the find bar and the go-to-row command by keyboard and button in an active window and
 * reads the result from the grid's current row and the bar's match label. Open() loads a file and
 * puts the focus in the grid, Find() opens the bar and waits for the first result, and Key() sends
 * keys to whichever widget has the focus. Typing and changes to the rows are searched after a
 * pause, so tests wait for those; the next and previous commands and the choice of column take
 * effect at once.
 */
#include "app/find_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <vector>

#include "app/line_grid_view.h"
#include "app/main_form.h"
#include "app/status_panel.h"
#include "tests/support/fake_shell.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using testing::FakeShell;
using testing::TestApplication;

// Rows 2 and 4 (counting from 1) hold "beta" in some letter case.
const QByteArray kRows = "alpha\nBeta one\ngamma\nbeta TWO\ndelta\n";

class FindBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(dir_.isValid());
        auto shell = std::make_unique<FakeShell>();
        // The form takes ownership of the shell on the next line, so the plain pointer for setting
        // answers has to be taken first; it is valid as long as form_ lives.
        shell_ = shell.get();
        form_ = std::make_unique<TForm1>(std::move(shell));
    }

    /// Loads `bytes` as a file and shows the window, active, with the first row current.
    void Open(const QByteArray& bytes) {
        QFile file(dir_.filePath(QStringLiteral("in.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out buffered bytes, so that the form loads the whole file.
        file.close();
        form_->LoadFiles({file.fileName()});
        form_->show();
        form_->activateWindow();
        // Key() relies on QApplication::focusWidget(), which is null as long as no window of the
        // application is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        form_->VT->setFocus();
        form_->VT->setCurrentRow(0);
    }
    TFindBar& Bar() const { return *form_->FindBar; }
    int Current() const { return form_->VT->currentRow(); }
    QString Place() const { return Bar().lblMatches->text(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    /// Opens the bar and types `text`, then waits for the search to run.
    void Find(const QString& text) {
        Key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(Bar().edtFind, text);
        // The label is empty until the first search has run. In a bar that already shows a result
        // this would not wait, so a test calls Find() once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Place().isEmpty(); }));
    }

    QTemporaryDir dir_;
    FakeShell* shell_ = nullptr;
    // Declared last and so destroyed first: the window is gone before the temporary directory is
    // removed.
    std::unique_ptr<TForm1> form_;
};

TEST_F(FindBarTest, CtrlFOpensTheBarInTheFieldAndEscClosesItBackToTheGrid) {
    Open(kRows);
    EXPECT_FALSE(Bar().isVisible());
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Bar().isVisible());
    EXPECT_TRUE(Bar().edtFind->hasFocus());
    EXPECT_EQ(Bar().cmbColumn->currentText(), "New Line");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_TRUE(form_->VT->hasFocus());
}

TEST_F(FindBarTest, TypingFindsTheFirstMatchOnceTypingPauses) {
    Open(kRows);
    Key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Bar().edtFind, "BETA");
    // The events of the pause have not been processed yet, so the current row must still be the
    // one set by Open().
    EXPECT_EQ(Current(), 0);  // not yet: typing goes on
    EXPECT_TRUE(QTest::qWaitFor([this] { return Current() == 1; }));
    EXPECT_EQ(Place(), "Row 1 of 2 matching");
    EXPECT_TRUE(Bar().edtFind->hasFocus());
}

TEST_F(FindBarTest, NextAndPreviousByKeyAndButtonWrapAround) {
    Open(kRows);
    Find("beta");
    ASSERT_EQ(Current(), 1);
    struct Step {
        const char* name;
        std::function<void()> act;
        int row;
        const char* place;
    };
    // The steps build on one another and must keep their order. The matches are at indexes 1 and 3
    // and the search starts on 1, so a step forward goes to 3 and the next one wraps to 1.
    const std::vector<Step> steps = {
        {"F3", [this] { Key(Qt::Key_F3); }, 3, "Row 2 of 2 matching"},
        {"F3 past the last", [this] { Key(Qt::Key_F3); }, 1, "Row 1 of 2 matching"},
        {"Shift+F3 before the first", [this] { Key(Qt::Key_F3, Qt::ShiftModifier); }, 3,
         "Row 2 of 2 matching"},
        {"Enter", [this] { Key(Qt::Key_Return); }, 1, "Row 1 of 2 matching"},
        {"Shift+Enter", [this] { Key(Qt::Key_Return, Qt::ShiftModifier); }, 3,
         "Row 2 of 2 matching"},
        {"next button", [this] { Bar().btnNext->click(); }, 1, "Row 1 of 2 matching"},
        {"previous button", [this] { Bar().btnPrevious->click(); }, 3, "Row 2 of 2 matching"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(Current(), step.row);
        EXPECT_EQ(Place(), step.place);
    }
    // From a row the user picked, the next match after it.
    form_->VT->setCurrentRow(2);
    // The search goes on from the current row and not from the last match. That was index 3, from
    // which F3 would have wrapped to 1.
    Key(Qt::Key_F3);
    EXPECT_EQ(Current(), 3);
}

TEST_F(FindBarTest, NoMatchSaysSoAndLeavesTheCurrentRow) {
    Open(kRows);
    form_->VT->setCurrentRow(2);
    Find("epsilon");
    EXPECT_EQ(Place(), "No row matches");
    EXPECT_EQ(Current(), 2);
    Key(Qt::Key_F3);
    EXPECT_EQ(Current(), 2);
}

TEST_F(FindBarTest, OldLineChoiceSearchesTheLoadedText) {
    Open(kRows);
    // Changes the new text only, so "delta" remains in the old text of that row.
    form_->Lines().SetNewLineAt(4, "renamed");
    Find("delta");
    EXPECT_EQ(Place(), "No row matches");
    Bar().cmbColumn->setCurrentIndex(1);
    EXPECT_EQ(Bar().cmbColumn->currentText(), "Old Line");
    // Checked without waiting: choosing the column searches at once.
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(Place(), "Row 1 of 1 matching");
}

TEST_F(FindBarTest, TypedTextIsLookedForInTheDocumentsEncoding) {
    Open("caf\xE9\nCAF\xC9 au lait\n");  // Windows-1252
    ASSERT_EQ(form_->Lines().Encoding(), TTextEncoding::Windows1252);
    // The trailing space rules out the first row, which ends after its é. The typed É must become
    // the byte C9 to match the second row.
    Find(QStringLiteral("caf\u00C9 "));
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Place(), "Row 1 of 1 matching");
}

TEST_F(FindBarTest, ChangedRowsAreSearchedAgain) {
    Open(kRows);
    Find("beta");
    ASSERT_EQ(Place(), "Row 1 of 2 matching");
    {
        // The update ends when the guard leaves this block, and only then are the rows searched
        // anew after the pause.
        TUpdateGuard command(form_->Lines());
        form_->Lines().SetNewLineAt(0, "beta too");
    }
    EXPECT_EQ(Place(), "Row 1 of 2 matching");  // until the pause
    // Index 0 now matches as well, so the current row, still at index 1, has become the second of
    // three matches.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Place() == "Row 2 of 3 matching"; }));
    EXPECT_EQ(Current(), 1);
}

TEST_F(FindBarTest, CtrlGGoesToTheRowAndShowsIt) {
    QByteArray rows;
    for (int i = 1; i <= 1000; ++i) rows += "row " + QByteArray::number(i) + "\n";
    Open(rows);
    shell_->numberAnswer = 900;
    Key(Qt::Key_G, Qt::ControlModifier);
    // The question counts rows from 1, so the answer 900 is index 899.
    EXPECT_EQ(Current(), 899);
    // The row's top and bottom edges must both lie inside the viewport, so that it is fully
    // visible after the jump.
    const int top = form_->VT->rowViewportPosition(899);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + form_->VT->rowHeight(), form_->VT->viewport()->height());
    ASSERT_EQ(shell_->numberQuestions.size(), 1u);
    EXPECT_EQ(shell_->numberQuestions[0],
              QStringLiteral("Go to row (1 to %1):").arg(QLocale().toString(1000)));
    EXPECT_EQ(shell_->offeredNumbers[0], 1);
    EXPECT_TRUE(form_->StatusBar1->lblNote->text().isEmpty());
}

TEST_F(FindBarTest, CtrlGToNoSuchRowSaysSoAndStays) {
    Open(kRows);
    form_->VT->setCurrentRow(2);
    // With five rows these are the numbers just below and just above the range, and a negative
    // one.
    for (const int number : {0, 6, -1}) {
        SCOPED_TRACE(number);
        shell_->numberAnswer = number;
        Key(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(Current(), 2);
        EXPECT_EQ(form_->StatusBar1->lblNote->text(),
                  QStringLiteral("No row %1: the rows are 1 to 5").arg(QLocale().toString(number)));
    }
    // The number offered is the current row counted from 1: index 2 gives 3.
    EXPECT_EQ(shell_->offeredNumbers.back(), 3);
    shell_->numberAnswer.reset();  // cancelled
    // Clears the note of the last refused number, so that the check below shows that cancelling
    // adds none.
    form_->StatusBar1->ShowNote({});
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Current(), 2);
    EXPECT_TRUE(form_->StatusBar1->lblNote->text().isEmpty());
}

TEST_F(FindBarTest, CtrlGWithoutRowsAsksNothing) {
    Open("");
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(shell_->numberQuestions.empty());
    EXPECT_EQ(form_->StatusBar1->lblNote->text(), "No row to go to: the list is empty");
}

}  // namespace
}  // namespace stravo
