/*
 * Edits a row's New Line in a field laid over its grid cell, and checks how each way of ending the
 * edit treats the rows, the undo history and the focus. Open() builds the window over given rows
 * and must come first; EditRow() then presses F2 and hands back the field, or null when the row is
 * refused. An edit ends by Enter, Escape, a change of focus or a change of the rows beneath it,
 * after which Editor() is null. Refusals show in the status note, and rows that cannot be edited
 * open in the viewer.
 */
#include "app/row_editor.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/line_grid_view.h"
#include "app/line_viewer.h"
#include "app/main_form.h"
#include "app/status_panel.h"
#include "tests/support/fake_shell.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using testing::FakeShell;
using testing::TestApplication;

/// Types `text` into `widget` a character at a time, as a keyboard that has them would.
void Type(QWidget* widget, const QString& text) {
    // The field inserts the text of the event, so the key code does not matter. The loop goes by
    // UTF-16 units: a character beyond U+FFFF would arrive as two halves.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

/// The window over rows given as old and new texts, shown and active, the grid focused.
class RowEditorTest : public ::testing::Test {
  protected:
    void SetUp() override { TestApplication(); }

    void Open(const std::vector<std::pair<std::string, std::string>>& rows,
              TTextEncoding encoding) {
        form_ = std::make_unique<TForm1>(std::make_unique<FakeShell>());
        TLineList& lines = form_->Lines();
        // Detection goes off before the rows are loaded, so that they are read in the encoding the
        // test names, whatever bytes they hold.
        lines.SetDetectsEncoding(false);
        lines.SetEncoding(encoding);
        {
            // The guard makes the load one update, closed by the inner block before the window is
            // shown. RowsChangedUnderTheFieldDropTheEdit counts on a single Undo() taking the load
            // back.
            TUpdateGuard load(lines);
            for (const auto& [oldText, newText] : rows) lines.AppendLine(oldText, newText);
        }
        form_->show();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        Grid().setFocus();
    }

    TLineGridView& Grid() const { return *form_->VT; }
    TLineList& Lines() const { return form_->Lines(); }
    QLineEdit* Editor() const { return form_->RowEditor->Editor(); }
    QString Note() const { return form_->StatusBar1->lblNote->text(); }
    TLineViewer* Viewer() const { return form_->findChild<TLineViewer*>("LineViewer"); }
    /// F2 on `row`: the editor, or null when none opened.
    QLineEdit* EditRow(int row) {
        Grid().setCurrentRow(row);
        QTest::keyClick(&Grid(), Qt::Key_F2);
        return Editor();
    }

    std::unique_ptr<TForm1> form_;
};

TEST_F(RowEditorTest, EnterTakesTheEditAsOneStepAndUndoTakesItBack) {
    Open({{"abc", "abc"}, {"def", "def"}}, TTextEncoding::Utf8);
    const std::size_t steps = Lines().UndoCount();
    QLineEdit* editor = EditRow(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "def");
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->geometry(), Grid().cellRect(1, 1));
    // F2 leaves the old text unselected with the cursor at its end, so typing adds to "def"
    // instead of replacing it.
    Type(editor, QString::fromUtf8("x\xC3\xA9"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(Grid().hasFocus());
    EXPECT_EQ(Lines().NewLineAt(1), "defx\xC3\xA9");
    EXPECT_TRUE(Lines().IsChangedAt(1));
    EXPECT_EQ(Lines().UndoCount(), steps + 1);
    EXPECT_EQ(Grid().currentRow(), 1);

    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines().NewLineAt(1), "def");
    EXPECT_FALSE(Lines().IsChangedAt(1));
    EXPECT_EQ(Grid().currentRow(), 1) << "the grid keeps its place";

    // Typed back to the Old Line, a changed row is unchanged again, by a step of its own.
    QTest::keyClick(form_.get(), Qt::Key_Y, Qt::ControlModifier);
    editor = EditRow(1);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "def");
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_FALSE(Lines().IsChangedAt(1));
    EXPECT_EQ(Lines().ChangedCount(), 0u);
    // Enter made it steps + 1, undo took that back, redo restored it, and the second edit adds one
    // more. Each edit is one step however many characters were typed.
    EXPECT_EQ(Lines().UndoCount(), steps + 2);
}

TEST_F(RowEditorTest, EscapeDropsTheEdit) {
    // The row starts out changed, so the test can tell keeping the New Line "ABC" from falling
    // back to the Old Line "abc".
    Open({{"abc", "ABC"}}, TTextEncoding::Utf8);
    const std::size_t steps = Lines().UndoCount();
    QLineEdit* editor = EditRow(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "zzz");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(Grid().hasFocus());
    EXPECT_EQ(Lines().NewLineAt(0), "ABC");
    EXPECT_EQ(Lines().UndoCount(), steps);
}

// F2 edits the New Line from either column; a double click edits it from its own column only.
TEST_F(RowEditorTest, ADoubleClickOnTheOldLineEditsNothing) {
    Open({{"abc", "abc"}, {"def", "def"}}, TTextEncoding::Utf8);
    const int middle = Grid().rowViewportPosition(1) + Grid().rowHeight() / 2;
    const QRect oldCell = Grid().cellRect(1, 0);
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, QPoint(oldCell.center().x(), middle));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Grid().currentRow(), 1);
    const QRect newCell = Grid().cellRect(1, 1);
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, QPoint(newCell.center().x(), middle));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), "def");
}

// Moving to another control takes the edit, as a table does.
TEST_F(RowEditorTest, LeavingTheFieldTakesTheEdit) {
    Open({{"abc", "abc"}}, TTextEncoding::Utf8);
    QLineEdit* editor = EditRow(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "!");
    // Unlike Enter and Escape, which give the focus back to the grid, this way out must leave it
    // on the control the user went to.
    form_->BitBtn1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Lines().NewLineAt(0), "abc!");
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(form_->BitBtn1->hasFocus());
}

TEST_F(RowEditorTest, RowsChangedUnderTheFieldDropTheEdit) {
    Open({{"abc", "abc"}}, TTextEncoding::Utf8);
    QLineEdit* editor = EditRow(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "!");
    // The edited row itself goes away here, so "abc!" has no place left to be stored. The note
    // counts rows from 1, the grid from 0.
    ASSERT_TRUE(Lines().Undo());  // the rows' load, as a redo key the field lets through would
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Lines().LineCount(), 0u);
    EXPECT_TRUE(Note().contains("edit of row 1 was dropped")) << Note().toStdString();
}

TEST_F(RowEditorTest, ACharacterWindows1252LacksIsRefused) {
    Open({{"caf\xE9", "caf\xE9"}}, TTextEncoding::Windows1252);
    QLineEdit* editor = EditRow(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString::fromUtf8("caf\xC3\xA9"));
    Type(editor, QString::fromUtf8("\xE2\x82\xAC\xCE\xA9"));  // € fits, Ω does not
    EXPECT_EQ(editor->text(), QString::fromUtf8("caf\xC3\xA9\xE2\x82\xAC"));
    EXPECT_TRUE(Note().contains(QString::fromUtf8("\xCE\xA9"))) << Note().toStdString();
    EXPECT_TRUE(Note().contains("cannot be typed")) << Note().toStdString();
    QTest::keyClick(editor, Qt::Key_Return);
    // In Windows-1252 é is the byte E9 and € the byte 80, so each character typed adds one byte.
    EXPECT_EQ(Lines().NewLineAt(0), "caf\xE9\x80");
}

TEST_F(RowEditorTest, ALineBreakIsRefusedAndTheFieldStaysOpen) {
    Open({{"abc", "abc"}}, TTextEncoding::Utf8);
    QLineEdit* editor = EditRow(0);
    ASSERT_NE(editor, nullptr);
    editor->setText("a\nb");
    const std::size_t steps = Lines().UndoCount();
    QTest::keyClick(editor, Qt::Key_Return);
    // The same field must still be open, with the user's text in it, so that the break can be
    // taken out and Enter pressed again.
    EXPECT_EQ(Editor(), editor);
    EXPECT_EQ(Lines().NewLineAt(0), "abc");
    EXPECT_EQ(Lines().UndoCount(), steps);
    EXPECT_TRUE(Note().startsWith("Row 1 not changed")) << Note().toStdString();
}

TEST_F(RowEditorTest, SpaceShowsBothTextsWhole) {
    Open({{"old <text>", "new text"}}, TTextEncoding::Utf8);
    Grid().setCurrentRow(0);
    QTest::keyClick(&Grid(), Qt::Key_Space);
    TLineViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // The "<text>" must come out literally, not be read as markup.
    EXPECT_EQ(viewer->Text()->toPlainText(), "Old Line:\nold <text>\n\nNew Line:\nnew text");
    EXPECT_TRUE(viewer->Text()->isReadOnly());
    QTest::keyClick(viewer->Text(), Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
}

// A row too long to edit in its cell is viewed instead, its text cut to start and end.
TEST_F(RowEditorTest, ATooLongRowIsViewedInstead) {
    // 160000 characters in all: the viewer shows the first and the last 50000 and leaves out
    // 60000, which are the other 10000 s and all the m.
    const std::string longText =
        std::string(60000, 's') + std::string(50000, 'm') + std::string(50000, 'e');
    Open({{"short", longText}}, TTextEncoding::Utf8);
    EXPECT_EQ(EditRow(0), nullptr);
    EXPECT_TRUE(Note().contains("too long to edit")) << Note().toStdString();
    TLineViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    const QString shown = viewer->Text()->toPlainText();
    const QString expectedNew = QString(50000, u's') + "\n\u2026 " + QLocale().toString(60000) +
                                " characters not shown \u2026\n" + QString(50000, u'e');
    EXPECT_EQ(shown, "Old Line:\nshort\n\nNew Line:\n" + expectedNew);
}

// A byte that is no UTF-8 shows as a sign an edit would store in its place: not editable.
TEST_F(RowEditorTest, ARowOfBytesThatAreNoTextIsViewedInstead) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    Open({{"a\xFF"
           "b",
           "a\xFF"
           "b"}},
         TTextEncoding::Utf8);
    EXPECT_EQ(EditRow(0), nullptr);
    EXPECT_NE(Viewer(), nullptr);
    EXPECT_TRUE(Note().contains("not UTF-8 text")) << Note().toStdString();
    // Stored from the field, the stray FF would have become EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(Lines().NewLineAt(0),
              "a\xFF"
              "b");
}

}  // namespace
}  // namespace stravo
