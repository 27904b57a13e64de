/*
 * Drives the main window the way a user would, by clicks, drops and keystrokes, and checks the
 * grid's cells and shading, the files on disk and what the window asked of its shell. Each test
 * gets a new window, a new temporary folder and a fake shell that supplies the file dialogs'
 * answers and records filters, messages and opened addresses. A test sets the answer first and
 * then triggers the button, since the click runs the whole operation before it returns. Tests that
 * depend on focus, geometry or drops show the window first; the others work on it hidden.
 */
#include "main_form.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "drop_urls.h"
#include "fake_shell.h"
#include "product_page.h"
#include "qt_test_application.h"
#include "uabout.h"

namespace stravo {
namespace {

using testing::FakeShell;
using testing::TestApplication;

// Object names in tab order, which is not their numeric order: TabSheet1 is the fifth tab. The
// list is compared index by index with Pages() and with the tabs, so all three must change
// together.
const QStringList kPageNames = {"TabSheet2", "TabSheet3", "TabSheet4",
                                "TabSheet5", "TabSheet1", "TabSheet6"};

class MainFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with an
        // unusable folder or a null form_.
        ASSERT_TRUE(dir_.isValid());
        auto shell = std::make_unique<FakeShell>();
        // The raw pointer is taken before the move, because ownership goes to the form and the
        // local pointer is null afterwards.
        shell_ = shell.get();
        form_ = std::make_unique<TForm1>(std::move(shell));
    }

    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Gives back the full path. The file is closed, and its bytes flushed, when the local
        // QFile goes out of scope, so the caller can load it at once.
        return file.fileName();
    }
    QByteArray Read(const QString& name) const {
        QFile file(dir_.filePath(name));
        // Opened without QIODevice::Text, so line ends come back as written and a test can tell
        // "\r\n" from "\n".
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
    /// The pages in the order of their tabs.
    QList<QWidget*> Pages() const {
        // Asking the form for a page builds it if its tab has not been shown yet, so a test about
        // late building must not call this.
        return {form_->TabSheet2(), form_->TabSheet3(), form_->TabSheet4(),
                form_->TabSheet5(), form_->TabSheet1(), form_->TabSheet6()};
    }
    QStringList FilesInDir() const { return QDir(dir_.path()).entryList(QDir::Files); }

    TLineGridModel& Model() const { return form_->GridModel(); }
    int Rows() const { return Model().rowCount(); }
    QString Cell(int row, int column) const { return Model().index(row, column).data().toString(); }
    bool IsShaded(int row, int column) const {
        const QVariant fill = Model().index(row, column).data(Qt::BackgroundRole);
        // Validity is checked first because a cell without a background gives an invalid QVariant,
        // which counts as unshaded.
        return fill.isValid() && fill.value<QBrush>().color() == ChangedRowColour;
    }
    void Load(const QString& path) {
        // The answer stays set after the click, so a later click on the same button loads the same
        // file again unless the test changes or resets it.
        shell_->openAnswer = path;
        form_->BitBtn1->click();
    }
    void DropOnGrid(const QList<QUrl>& urls) {
        // The form starts to accept drops only when it is first shown, so it must be on screen
        // before the drop is sent.
        ShowForm();
        testing::DropUrls(form_->VT->viewport(), urls);
    }
    void ShowForm() {
        form_->show();
        // A failure here returns from ShowForm only; the calling test is marked failed but carries
        // on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Members are destroyed in reverse order: the form goes first, while the folder still exists.
    // shell_ does not own its object and must not be used once the form is gone.
    QTemporaryDir dir_;
    FakeShell* shell_ = nullptr;
    std::unique_ptr<TForm1> form_;
};

TEST_F(MainFormTest, TitleChangesWhenFirstShown) {
    // These two checks have to come before ShowForm, as the first showing changes both the title
    // and the accepting of drops.
    EXPECT_EQ(form_->windowTitle(), "Stravo");
    EXPECT_FALSE(form_->acceptDrops());
    ShowForm();
    EXPECT_EQ(form_->windowTitle(), "Stravo 1.0");
    EXPECT_TRUE(form_->acceptDrops());
    EXPECT_EQ(form_->size(), QSize(819, 541));
}

TEST_F(MainFormTest, PagesStandInTheirOrderWithAddShowing) {
    const QStringList captions = {"Add", "Delete", "Replace", "Case", "Move/Copy", "Other"};
    QTabWidget* pages = form_->PageControl1;
    ASSERT_EQ(pages->count(), captions.size());
    const QList<QWidget*> built = Pages();
    for (int i = 0; i < pages->count(); ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
        EXPECT_EQ(built[i]->objectName(), kPageNames[i]);
        EXPECT_TRUE(pages->widget(i)->isAncestorOf(built[i])) << "not in its tab: " << i;
    }
    EXPECT_EQ(pages->currentIndex(), 0);
    ShowForm();
    const QTabBar* tabs = pages->tabBar();
    // QRect::right() is the last pixel inside the rectangle, so in a bar 300 wide the last tab may
    // end at 299.
    EXPECT_LE(tabs->tabRect(pages->count() - 1).right(), tabs->width() - 1)
        << "the last tab does not fit beside the others";
}

// Every page but the first is built when its tab is first shown: it fills its tab at once,
// works, and its controls come right after the tabs in the Tab order, before the tool buttons
// and the grid.
TEST_F(MainFormTest, TabGoesThroughTheShownPageThenToolButtonsThenGrid) {
    ShowForm();
    QTabWidget* pages = form_->PageControl1;
    // Walking from the last tab to the first builds the pages in the reverse of their tab order,
    // so the focus order must hold whatever order they are built in.
    for (int i = pages->count() - 1; i >= 0; --i) {
        pages->setCurrentIndex(i);
        // Found by name, since asking the window for it would build it.
        auto* page = pages->widget(i)->findChild<QWidget*>(kPageNames[i]);
        ASSERT_NE(page, nullptr) << i;
        EXPECT_TRUE(page->isVisible()) << i;
        EXPECT_EQ(page->geometry(), pages->widget(i)->rect()) << i;

        QList<QWidget*> stops;
        // The focus chain is a ring, so the walk ends when it comes back to the tab widget.
        // Controls of the other pages are in the ring too, but drop out because they are not
        // visible.
        for (QWidget* w = pages->nextInFocusChain(); w != pages; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible() && w->isEnabled() &&
                w != pages->tabBar()) {
                stops.append(w);
            }
        }
        const QList<QWidget*> last = {form_->BitBtn1, form_->BitBtn2, form_->BitBtn3,
                                      form_->BitBtn5, form_->VT};
        ASSERT_GE(stops.size(), last.size()) << i;
        // With 8 stops, the first 3 must belong to the page and the last 5 must be the four
        // buttons and the grid. The assertion above keeps this count from going negative.
        const qsizetype onPage = stops.size() - last.size();
        for (qsizetype k = 0; k < onPage; ++k) EXPECT_TRUE(page->isAncestorOf(stops[k])) << i;
        EXPECT_EQ(stops.mid(onPage), last) << i;
    }
    // The Delete page's handlers were connected when it was built.
    Load(Write("in.txt", "abc\r\n"));
    // The loop ended on the first tab, so this button is clicked while its page is hidden; click()
    // needs it enabled, not visible.
    form_->TabSheet3()->btnDeleteFirst->click();
    EXPECT_EQ(Cell(0, 1), "bc");
}

TEST_F(MainFormTest, GridShowsTwoMovableUnsortedColumns) {
    TLineGridView* grid = form_->VT;
    EXPECT_EQ(grid->objectName(), "VT");
    EXPECT_EQ(grid->model(), &Model());
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Old Line");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "New Line");
    EXPECT_EQ(grid->columnWidth(0), 200);
    EXPECT_EQ(grid->columnWidth(1), 200);
    const QHeaderView* header = grid->header();
    EXPECT_FALSE(header->isHidden());
    EXPECT_TRUE(header->sectionsMovable());
    EXPECT_FALSE(header->sectionsClickable());
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid->currentRow(), -1);
    ShowForm();
    EXPECT_EQ(header->height(), 17);
}

TEST_F(MainFormTest, ToolPanelAndOperationPanelKeepTheirSizeWhenResized) {
    ShowForm();
    // Listed from left to right as they stand in the panel, with Reset before Save as. The Tab
    // order differs: there BitBtn2 comes before BitBtn3.
    const QPushButton* buttons[] = {form_->BitBtn1, form_->BitBtn3, form_->BitBtn2, form_->BitBtn5};
    const QStringList captions = {"&Load File", "&Reset", "&Save as", "Exit"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->text(), captions[i]);
        EXPECT_GE(buttons[i]->width(), 119);
        EXPECT_GE(buttons[i]->height(), 41);
        EXPECT_GE(buttons[i]->width(), buttons[i]->sizeHint().width()) << "caption clipped";
        if (i > 0) {
            EXPECT_GT(buttons[i]->x(), buttons[i - 1]->geometry().right());
        }
    }
    EXPECT_EQ(form_->BitBtn1->pos(), QPoint(12, 7));
    const int toolHeight = form_->Panel2->height();
    EXPECT_GE(toolHeight, 57);
    EXPECT_EQ(form_->Panel1->width(), 307);

    const int gridWidth = form_->Panel3->width();
    form_->resize(1100, 700);
    // The grid panel takes all of the added width, 1100 - 819 = 281 pixels, while the operation
    // panel keeps its 307. The check retries because the layout may settle only after events are
    // processed.
    QTRY_COMPARE(form_->Panel3->width(), gridWidth + 1100 - 819);
    EXPECT_EQ(form_->Panel1->width(), 307);
    EXPECT_EQ(form_->Panel2->height(), toolHeight);
}

TEST_F(MainFormTest, LoadAppendsUnshadedRowsInOrder) {
    // Mixes both line ends and leaves the last line without one; all three lines must still become
    // rows.
    const QString path = Write("in.txt", "alpha\r\nbeta\ngamma");
    Load(path);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(shell_->filters.back(), "TXT File (*.txt)");
    Load(path);
    ASSERT_EQ(Rows(), 6);
    for (int row = 0; row < Rows(); ++row) {
        EXPECT_EQ(Cell(row, 0), Cell(row, 1));
        EXPECT_FALSE(IsShaded(row, 0) || IsShaded(row, 1)) << row;
    }
    // Row 3 is the first row of the second load, which shows that it was added after the existing
    // rows instead of replacing them.
    EXPECT_EQ(Cell(3, 0), "alpha");
    EXPECT_EQ(Cell(5, 1), "gamma");

    shell_->openAnswer.reset();  // cancelled
    form_->BitBtn1->click();
    // A file that does not exist adds no rows and shows no message, just like a cancelled dialog.
    Load(dir_.filePath("missing.txt"));
    EXPECT_EQ(Rows(), 6);
    EXPECT_TRUE(shell_->messages.empty());
}

TEST_F(MainFormTest, ChangedRowsAreShadedInBothColumnsUntilReset) {
    Load(Write("in.txt", "a\nb\nc\nd"));
    {
        // The inner block closes the update bracket before the cells are read below.
        TUpdateGuard guard(form_->Lines());
        form_->Lines().SetNewLineAt(1, "B");
        form_->Lines().SetNewLineAt(3, "D");
    }
    for (int row = 0; row < 4; ++row) {
        const bool changed = row == 1 || row == 3;
        EXPECT_EQ(IsShaded(row, 0), changed) << row;
        EXPECT_EQ(IsShaded(row, 1), changed) << row;
    }
    EXPECT_EQ(Cell(1, 1), "B");

    form_->BitBtn3->click();
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(IsShaded(row, 0) || IsShaded(row, 1)) << row;
        EXPECT_EQ(Cell(row, 1), Cell(row, 0));
    }
}

TEST_F(MainFormTest, SaveAppendsTxtToTheChosenNameAndConfirms) {
    struct Case {
        QString chosen;
        QString written;
    };
    // ".txt" is added even to a name that already ends in it, so "out.txt" is written as
    // "out.txt.txt".
    const Case cases[] = {{"list", "list.txt"}, {"out.txt", "out.txt.txt"}};
    Load(Write("in", "one\ntwo"));
    form_->Lines().SetNewLineAt(1, "2");
    for (const Case& c : cases) {
        // Cleared for each case, so that the comparison below proves exactly one message per save.
        shell_->messages.clear();
        shell_->saveAnswer = dir_.filePath(c.chosen);
        form_->BitBtn2->click();
        // The new column is what gets saved. Every line ends in "\r\n", the last included,
        // although the loaded file used "\n" and had no final line end.
        EXPECT_EQ(Read(c.written), "one\r\n2\r\n") << c.chosen.toStdString();
        EXPECT_EQ(shell_->messages, std::vector<QString>{"Rename Completed!"});
        EXPECT_EQ(shell_->filters.back(), "TXT File (*.txt)");
    }
    EXPECT_EQ(FilesInDir(), QStringList({"in", "list.txt", "out.txt.txt"}));
    EXPECT_TRUE(IsShaded(1, 1)) << "saving touched the shading";
}

TEST_F(MainFormTest, CancelledOrFailingSaveWritesNothingAndSaysNothing) {
    Load(Write("in", "one"));
    shell_->saveAnswer.reset();
    form_->BitBtn2->click();
    // The parent folders do not exist, so the file cannot be created; the failure must be as quiet
    // as a cancelled dialog.
    shell_->saveAnswer = dir_.filePath("no/such/folder/out");
    form_->BitBtn2->click();
    EXPECT_TRUE(shell_->messages.empty());
    EXPECT_EQ(FilesInDir(), QStringList({"in"}));
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
}

TEST_F(MainFormTest, DropLoadsFilesInOrderInsideOneBracketSkippingFolders) {
    const QString first = Write("first.txt", "1a\n1b");
    const QString second = Write("second.txt", "2a");
    // Attached before the drop, so it counts every insertion: three rows from two files must
    // arrive as a single rowsInserted signal.
    QSignalSpy inserted(&Model(), &QAbstractItemModel::rowsInserted);
    // The folder and the web address are passed over without ending the drop, so the file after
    // them still loads.
    DropOnGrid({QUrl::fromLocalFile(dir_.path()), QUrl::fromLocalFile(first),
                QUrl("https://example.org/x.txt"), QUrl::fromLocalFile(second)});
    EXPECT_EQ(inserted.count(), 1) << "the grid redrew more than once for one drop";
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(0, 0), "1a");
    EXPECT_EQ(Cell(1, 0), "1b");
    EXPECT_EQ(Cell(2, 0), "2a");
}

TEST_F(MainFormTest, DropEndsAtAFileThatCannotBeRead) {
    const QString first = Write("first.txt", "kept");
    const QString third = Write("third.txt", "never");
    // /proc/self/mem is a regular file whose read fails.
    DropOnGrid({QUrl::fromLocalFile(first), QUrl::fromLocalFile("/proc/self/mem"),
                QUrl::fromLocalFile(third)});
    // Rows read before the failure stay, and the file after the unreadable one is not loaded.
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 0), "kept");
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    EXPECT_TRUE(shell_->messages.empty());
}

TEST_F(MainFormTest, AFailingHandlerLeavesTheWindowWorkingAndTheGridRedrawing) {
    shell_->failOpen = true;
    form_->BitBtn1->click();
    shell_->failOpen = false;
    Load(Write("in.txt", "a\nb"));
    ASSERT_EQ(Rows(), 2);

    // A handler that fails half way through its work, inside an update bracket.
    QPushButton failing(form_.get());
    // Connected through the form's own Connect, which keeps the exception from leaving click();
    // the checks below could not run otherwise.
    form_->Connect(&failing, &QPushButton::clicked, [this] {
        TUpdateGuard guard(form_->Lines());
        form_->Lines().SetNewLineAt(0, "changed");
        throw std::runtime_error("field is no number");
    });
    failing.click();
    // Unwinding destroys the guard, which closes the bracket, so the change made before the throw
    // stays and is shown. A depth left above 0 would hold back later redraws.
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    EXPECT_EQ(Cell(0, 1), "changed");
    EXPECT_TRUE(IsShaded(0, 1));
    Load(Write("more.txt", "c"));
    EXPECT_EQ(Rows(), 3);
    form_->BitBtn3->click();
    EXPECT_FALSE(IsShaded(0, 1));
}

TEST_F(MainFormTest, ExitAndTheCloseKeystrokeCloseAtOnce) {
    Load(Write("in.txt", "a"));
    form_->Lines().SetNewLineAt(0, "unsaved");
    ShowForm();
    // The row has an unsaved change, yet the window must close without asking, so no modal dialog
    // may be open afterwards.
    form_->BitBtn5->click();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Closing only hides the window. The test's unique_ptr still owns it, so it can be shown again
    // for the second way of closing.
    ShowForm();
    form_->activateWindow();
    QTRY_VERIFY(form_->isActiveWindow());
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    // Qt may have no Close binding on a platform, and first() must not be called on an empty list.
    ASSERT_FALSE(closeKeys.isEmpty());
    QTest::keySequence(form_.get(), closeKeys.first());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(shell_->messages.empty());
}

TEST_F(MainFormTest, HelpOpensTheProductPageOncePerClick) {
    ShowForm();
    // The entry has no submenu, so a click on it in the menu bar acts directly, and two clicks
    // must give two requests to the shell.
    const QPoint help = form_->MainMenu1->actionGeometry(form_->help1).center();
    QTest::mouseClick(form_->MainMenu1, Qt::LeftButton, {}, help);
    QTest::mouseClick(form_->MainMenu1, Qt::LeftButton, {}, help);
    ASSERT_EQ(shell_->urls.size(), 2u);
    EXPECT_EQ(shell_->urls[0], QUrl(ProductUrl()));
    EXPECT_EQ(form_->MainMenu1->actions().size(), 2);
    EXPECT_EQ(form_->help1->menu(), nullptr);
    EXPECT_EQ(form_->About1->text(), "About");
}

TEST_F(MainFormTest, AboutShowsAFreshModalDialogEachTime) {
    ShowForm();
    for (int showing = 0; showing < 2; ++showing) {
        QString caption;
        bool wasModal = false;
        // Set up before the click because the modal dialog blocks inside mouseClick; the timer
        // fires in the dialog's own event loop, notes what it sees and closes it. If no dialog
        // appears, wasModal stays false and the check below fails.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr) return;
            caption = dialog->windowTitle();
            wasModal = dynamic_cast<TFMAbout*>(dialog) != nullptr;
            dialog->close();
        });
        const QPoint about = form_->MainMenu1->actionGeometry(form_->About1).center();
        QTest::mouseClick(form_->MainMenu1, Qt::LeftButton, {}, about);
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(caption, "About");
        // The dialog must be gone both as a child of the form and as a separate top-level window,
        // so the second round cannot be showing the first one again.
        EXPECT_TRUE(form_->findChildren<TFMAbout*>().isEmpty());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_EQ(dynamic_cast<TFMAbout*>(window), nullptr) << "dialog left behind";
        }
    }
}

}  // namespace
}  // namespace stravo
