// "Save Recipe…" and "Run Recipe…": what the window records of its commands, and a recipe
// run on its rows.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <string>
#include <vector>

#include "app/help_window.h"
#include "app/row_editor.h"
#include "app/status_panel.h"
#include "document/text_file.h"
#include "operations/add_page_ui.h"
#include "operations/apply_button_ui.h"
#include "operations/case_page_ui.h"
#include "operations/command_table.h"
#include "operations/delete_page_ui.h"
#include "operations/lines_order_ui.h"
#include "operations/lines_page_ui.h"
#include "operations/number_field_ui.h"
#include "operations/other_page_ui.h"
#include "operations/recipe.h"
#include "operations/replace_page_ui.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

// Gives the tests short ways to load, save and run through the window's own buttons and actions.
// The shell's answer is put in place before each trigger, because the window asks for it while the
// trigger runs.
class RecipeWindowTest : public testing::PageWindowTest {
  protected:
    void Load(const QString& path) {
        shell_->openAnswer = path;
        form_->BitBtn1->click();
    }
    /// Saves the recipe under `name` with the recipe filter; returns the file's text.
    QByteArray SaveRecipe(const QString& name) {
        // The answer has no extension, yet the file is opened as name plus ".recipe": the window
        // adds it to fit the chosen filter.
        shell_->saveAnswers = {{dir_.filePath(name), QStringLiteral("Recipe (*.recipe)")}};
        form_->actSaveRecipe->trigger();
        QFile file(dir_.filePath(name + ".recipe"));
        // EXPECT and not ASSERT, because a fatal assertion can only return from a function without
        // a result.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
    void RunRecipeFile(const QString& path) {
        // Loads, merges and recipe runs all take their path from this one answer, so it has to be
        // set anew before each of them.
        shell_->openAnswer = path;
        form_->actRunRecipe->trigger();
    }
    // Successful saves and runs, and the refusal to save an empty recipe, are reported here; a
    // recipe that cannot run goes to the shell's errors instead.
    QString Note() const { return form_->StatusBar1->lblNote->text(); }
    /// The rows' NewLines as a save writes them.
    std::string Saved(const QString& name) {
        const std::string path = LocalPath(dir_.filePath(name));
        // Writes the rows directly, without the window's save dialog, so shell_->saveAnswers is
        // not involved.
        WriteNewLines(path, form_->Lines());
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }
};

TEST_F(RecipeWindowTest, TheMenuHoldsBothWithTheirKeys) {
    // The ampersand marks the letter that Qt underlines as the keyboard mnemonic; it is part of
    // the title as stored.
    EXPECT_EQ(form_->RecipeMenu->title(), "Re&cipe");
    EXPECT_EQ(form_->actSaveRecipe->text(), "&Save Recipe\u2026");
    EXPECT_EQ(form_->actRunRecipe->text(), "&Run Recipe\u2026");
    EXPECT_EQ(form_->actSaveRecipe->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    EXPECT_EQ(form_->actRunRecipe->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

// What ran, in the table's words, from the last load on; an undone step is left out, and a
// merge names its file.
TEST_F(RecipeWindowTest, SaveRecipeWritesTheCommandsSinceTheLastLoadLeavingOutUndone) {
    Load(Write("first.txt", "zz\n"));
    form_->TabSheet5()->SpeedButton1->click();  // lower, before the load that counts
    // This second load starts the record afresh, which is why "lower" is missing from the recipe
    // below.
    Load(Write("in.txt", "b \"x\"\na\\b\nc\n"));
    form_->TabSheet5()->SpeedButton2->click();  // upper
    TAddPage& add = *form_->TabSheet2();
    // A text with spaces, quotes and a tab: the recipe must put it in quotes and write the inner
    // quotes and the tab as escapes.
    add.edAddChar->setText(QStringLiteral("say \"hi\"\t"));
    add.rbPos->setChecked(true);
    add.edAddPos->SetText(QStringLiteral("2"));
    add.SpeedButton4->click();
    form_->TabSheet7()->GroupBoxSort->rbDescending->setChecked(true);
    form_->TabSheet7()->GroupBoxSort->btnSortLines->click();
    // Takes back only the sort, the latest step; "upper" and "add" stay in the record.
    form_->BitBtnUndo->click();  // the sort
    TReplacePage& replace = *form_->TabSheet4();
    // The field holds (\w+) with one backslash. The recipe doubles it, and the C++ literal in the
    // expected text doubles each of those again.
    replace.edmatch->setText(QStringLiteral("(\\w+)"));
    replace.edReplace->setText(QStringLiteral("<$1>"));
    replace.chkRegex->setChecked(true);
    replace.btnReplace->click();
    const QString merged = Write("merged.txt", "1\n2\n");
    shell_->openAnswer = merged;
    form_->TabSheet6()->btnMerge->click();
    // "x" is no number, so the click is refused. That leaves upper, add, replace-regex and merge,
    // the 4 commands of the note.
    form_->TabSheet3()->edFirst->SetText(QStringLiteral("x"));
    form_->TabSheet3()->btnDeleteFirst->click();  // refused: no number, nothing recorded

    const QByteArray recipe = SaveRecipe(QStringLiteral("clean"));
    // The replace line ends in "ignore-case" although the test sets no such option, so the page's
    // default is spelled out as an argument. "<$1>" needs no quotes.
    EXPECT_EQ(recipe.toStdString(),
              "stravo-recipe 1\n"
              "upper\n"
              "add \"say \\\"hi\\\"\\t\" pos 2\n"
              "replace-regex \"(\\\\w+)\" <$1> ignore-case\n"
              "merge " +
                  LocalPath(merged) + "\n");
    EXPECT_EQ(Note(), QStringLiteral("Saved 4 commands to \u201Cclean.recipe\u201D."));
}

TEST_F(RecipeWindowTest, SaveRecipeWithNothingToSaveSaysSoAndAsksNothing) {
    Load(Write("in.txt", "a\n"));
    form_->TabSheet5()->SpeedButton2->click();
    form_->BitBtnUndo->click();
    // Triggered directly, because the SaveRecipe helper would go on to open a file that is not
    // written here.
    form_->actSaveRecipe->trigger();
    EXPECT_TRUE(shell_->filters.size() == 1);  // the load's dialog only
    EXPECT_EQ(Note(), QStringLiteral(
                          "No command has run since the last load: there is no recipe to save."));
}

TEST_F(RecipeWindowTest, RunRecipeRunsItAsOneStepAndSaysHowManyRan) {
    Load(Write("in.txt", "b\na\nc\n"));
    // Taken after the load, so that the comparison below counts only what the recipe adds.
    const std::size_t steps = form_->Lines().UndoCount();
    RunRecipeFile(
        Write("three.recipe", "stravo-recipe 1\n# tidy\nupper\nadd - prefix 1\nreverse\n"));
    // "b", "a", "c" become "B", "A", "C", then "-B", "-A", "-C", and reversed "-C", "-A", "-B".
    // The "# tidy" line is a comment and does not count among the 3 commands.
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"-C", "-A", "-B"}));
    EXPECT_EQ(Note(), QStringLiteral("Ran 3 commands of \u201Cthree.recipe\u201D."));
    EXPECT_EQ(form_->Lines().UndoCount(), steps + 1);
    EXPECT_TRUE(shell_->errors.empty());
    // Its calls are the window's own now: they save, and one undo takes them all back.
    const QByteArray saved = SaveRecipe(QStringLiteral("again"));
    // The file is written anew from the recorded calls, so the comment line of the recipe that ran
    // is gone.
    EXPECT_EQ(saved.toStdString(), "stravo-recipe 1\nupper\nadd - prefix 1\nreverse\n");
    form_->BitBtnUndo->click();
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"b", "a", "c"}));
    // The one undo has also emptied the record, so there is nothing left to save.
    form_->actSaveRecipe->trigger();
    EXPECT_EQ(Note(), QStringLiteral(
                          "No command has run since the last load: there is no recipe to save."));
}

TEST_F(RecipeWindowTest, RunRecipeTakesItsLineEnd) {
    Load(Write("in.txt", "a\r\nb\r\n"));
    // The rows were loaded with CR LF. The recipe's "line-end lf" replaces that for the next save,
    // besides the change that "upper" makes to the texts.
    RunRecipeFile(Write("lf.recipe", "stravo-recipe 1\nline-end lf\nupper\n"));
    EXPECT_EQ(Saved("out.txt"), "A\nB\n");
}

TEST_F(RecipeWindowTest, ABadRecipeIsShownInAMessageBoxAndChangesNothing) {
    Load(Write("in.txt", "b\na\n"));
    const std::size_t steps = form_->Lines().UndoCount();
    const QString path =
        Write("bad.recipe", "stravo-recipe 1\nupper\n\nremove-first abc\nreverse\n");
    RunRecipeFile(path);
    ASSERT_EQ(shell_->errors.size(), 1u);
    EXPECT_EQ(shell_->errors[0], "Cannot run the recipe:\n" + path +
                                     ":4: remove-first: 'abc' is not a valid integer value");
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(form_->Lines().UndoCount(), steps);

    // Version 3 is above the 1 that this program reads, so the first line alone is reason enough
    // to refuse, although "upper" is a known command.
    RunRecipeFile(Write("later.recipe", "stravo-recipe 3\nupper\n"));
    ASSERT_EQ(shell_->errors.size(), 2u);
    // Only the end is compared, as the message has the path of the temporary directory before it.
    EXPECT_TRUE(shell_->errors[1].endsWith(
        "later.recipe:1: the recipe is of format version 3, newer than this program reads (1)"));
    RunRecipeFile(dir_.filePath("missing.recipe"));
    ASSERT_EQ(shell_->errors.size(), 3u);
    EXPECT_TRUE(
        shell_->errors[2].endsWith("missing.recipe: cannot read: No such file or directory"));
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"b", "a"}));
}

// Texts beyond ASCII are bytes of one encoding: a recipe says which, and runs only on rows
// of it.
TEST_F(RecipeWindowTest, TextsBeyondAsciiKeepToTheirEncoding) {
    Load(Write("in.txt", "caf\xE9\r\n"));  // Windows-1252
    // The field holds the character itself. The recipe below has it as the single byte E9 and
    // names Windows-1252, since the byte alone would not tell which character is meant.
    form_->TabSheet4()->edmatch->setText(QStringLiteral("\u00E9"));
    form_->TabSheet4()->edReplace->setText(QStringLiteral("e"));
    form_->TabSheet4()->btnReplace->click();
    EXPECT_EQ(SaveRecipe(QStringLiteral("cp")).toStdString(),
              "stravo-recipe 1\nencoding windows-1252\nreplace \"\\xE9\" e\n");

    // Only the window is new; the test directory still holds the recipe just saved.
    NewWindow();
    Load(Write("utf8.txt", "caf\xC3\xA9\n"));
    const QString path = dir_.filePath("cp.recipe");
    RunRecipeFile(path);
    ASSERT_EQ(shell_->errors.size(), 1u);
    EXPECT_EQ(shell_->errors[0], "Cannot run the recipe:\n" + path +
                                     ": its texts are Western (Windows-1252) and the rows UTF-8; "
                                     "convert the rows first.");
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"caf\xC3\xA9"}));
    // Texts of ASCII alone suit any rows.
    RunRecipeFile(Write("ascii.recipe", "stravo-recipe 1\nencoding windows-1252\nupper\n"));
    // The count is still the one error from before, so the ASCII recipe ran although it names
    // another encoding than that of the rows.
    EXPECT_EQ(shell_->errors.size(), 1u);
    // The last character went from C3 A9 to C3 89, so "upper" treated the two bytes as one UTF-8
    // character.
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"CAF\xC3\x89"}));
}

// A call that fails on these rows takes back those before it, and is named.
TEST_F(RecipeWindowTest, ACallThatFailsIsNamedAndTheRowsStayAsTheyWere) {
    Load(Write("in.txt", "b\na\n"));
    const std::size_t steps = form_->Lines().UndoCount();
    const QString path = Write("fails.recipe", "stravo-recipe 1\nupper\nreverse\nmerge \"" +
                                                   dir_.filePath("gone.txt").toUtf8() + "\"\n");
    RunRecipeFile(path);
    ASSERT_EQ(shell_->errors.size(), 1u);
    EXPECT_TRUE(shell_->errors[0].startsWith("Nothing changed: " + path + ":4: merge: "))
        << shell_->errors[0].toStdString();
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"b", "a"}));
    // No undo step may remain from "upper" and "reverse", and the save below must find no recorded
    // call of theirs.
    EXPECT_EQ(form_->Lines().UndoCount(), steps);
    form_->actSaveRecipe->trigger();
    EXPECT_EQ(Note(), QStringLiteral(
                          "No command has run since the last load: there is no recipe to save."));
}

// Commands run in the window, saved as a recipe and run again on the same file, by the
// recipe runner and by a fresh window, give the same bytes: in UTF-8 and in Windows-1252.
TEST_F(RecipeWindowTest, ASavedRecipeReplaysToTheSameBytes) {
    struct TFileCase {
        const char* name;
        QByteArray text;
    };
    // The texts hold what is easily damaged on the way: quotes, a tab, a backslash, an empty row,
    // outer blanks, repeated rows and a letter beyond ASCII, as two bytes in one file and as one
    // in the other.
    const std::vector<TFileCase> files = {
        {"utf8.txt", "caf\xC3\xA9 \"one\"\tx\nb\\2\n\n  zeta  \nb\\2\ncaf\xC3\xA9 \"one\"\tx\n"},
        {"cp1252.txt", "caf\xE9 \"one\"\tx\r\nb\\2\r\n\r\n  zeta  \r\nb\\2\r\n"},
    };
    for (const TFileCase& file : files) {
        SCOPED_TRACE(file.name);
        NewWindow();
        const QString input = Write(file.name, file.text);
        Load(input);
        TReplacePage& replace = *form_->TabSheet4();
        replace.edmatch->setText(QStringLiteral("\u00E9 \"one\""));
        // The replacement adds a backslash and another letter beyond ASCII, so both arguments of
        // the recorded call depend on escaping and on the encoding.
        replace.edReplace->setText(QStringLiteral("E \\ \u00E8"));
        replace.btnReplace->click();
        TLinesPage& lines = *form_->TabSheet7();
        lines.GroupBoxTrim->btnTrim->click();
        lines.GroupBoxSort->rbField->setChecked(true);
        // The field gets the two characters backslash and t, not a tab.
        lines.GroupBoxSort->edSeparator->setText(QStringLiteral("\\t"));
        lines.GroupBoxSort->btnSortLines->click();
        // The replay can match the window's bytes only if the recorded call brings back this very
        // order; a new shuffle would differ.
        lines.GroupBoxSort->btnShuffleLines->click();
        lines.GroupBoxDuplicates->btnCountDuplicates->click();
        form_->TabSheet5()->SpeedButton10->click();  // title
        // The title step is undone before the recipe is saved, so neither the expected bytes nor
        // the replay may show it.
        form_->BitBtnUndo->click();
        form_->TabSheet3()->SpeedButton15->click();  // remove blank
        const std::string expected = Saved("window.out");
        const QByteArray recipe = SaveRecipe(QStringLiteral("replay"));

        // First replay, without a window: a plain line list loads the same input and the recipe is
        // run on it directly.
        TLineList replayed;
        ASSERT_EQ(LoadFile(replayed, LocalPath(input)), TLoadResult::Loaded);
        RunRecipe(replayed, ReadRecipeFile(LocalPath(dir_.filePath("replay.recipe"))));
        const std::string out = LocalPath(dir_.filePath("runner.out"));
        WriteNewLines(out, replayed);
        QFile runner(QString::fromStdString(out));
        ASSERT_TRUE(runner.open(QIODevice::ReadOnly));
        EXPECT_EQ(runner.readAll().toStdString(), expected) << recipe.toStdString();

        NewWindow();
        Load(input);
        // Kept for the end of the loop, where a single undo must lead from the result of the whole
        // recipe back to these rows.
        const std::vector<std::string> loaded = NewLines();
        RunRecipeFile(dir_.filePath("replay.recipe"));
        EXPECT_EQ(Saved("window2.out"), expected);
        form_->BitBtnUndo->click();
        EXPECT_EQ(NewLines(), loaded);
    }
}

// The guide lists every command of the table with its arguments.
TEST_F(RecipeWindowTest, TheGuideNamesEveryCommandWithItsArguments) {
    const THelpWindow guide(form_.get());
    const QString text = guide.toPlainText();
    for (const TCommand& command : CommandTable()) {
        const auto latin1 = [](std::string_view word) {
            // A string_view need not end in a null character, so its length is passed along.
            return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
        };
        QString spelled = latin1(command.name);
        for (const std::string_view argument : command.arguments) spelled += ' ' + latin1(argument);
        // The guide must have the name and its arguments side by side, in the table's order and
        // with single spaces between them.
        EXPECT_TRUE(text.contains(spelled)) << spelled.toStdString();
    }
}

// The row editor's edits are commands too.
TEST_F(RecipeWindowTest, ARowEditIsRecorded) {
    Load(Write("in.txt", "a\nb\n"));
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    // Rows count from 0 here and in the recorded call: row 1 is "b", and the recipe says "edit-row
    // 1". The new text has a space, so it is written in quotes.
    form_->RowEditor->Edit(1);
    ASSERT_NE(form_->RowEditor->Editor(), nullptr);
    form_->RowEditor->Editor()->setText(QStringLiteral("x y"));
    ASSERT_TRUE(form_->RowEditor->Commit());
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"a", "x y"}));
    EXPECT_EQ(SaveRecipe(QStringLiteral("edit")).toStdString(),
              "stravo-recipe 1\nedit-row 1 \"x y\"\n");
}

}  // namespace
}  // namespace stravo
