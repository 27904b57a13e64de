#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "app/help_window.h"
#include "app/line_grid_view.h"
#include "app/row_colours.h"
#include "app/status_panel.h"
#include "app/uabout.h"
#include "document/virtual_buffer.h"
#include "operations/add_page_ui.h"
#include "operations/apply_button_ui.h"
#include "operations/case_page_ui.h"
#include "operations/delete_page_ui.h"
#include "operations/lines_page_ui.h"
#include "operations/move_copy_page_ui.h"
#include "operations/operation_frame.h"
#include "operations/other_page_ui.h"
#include "operations/replace_page_ui.h"
#include "tests/support/drop_urls.h"
#include "tests/support/fake_shell.h"
#include "tests/support/page_test_rows.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using testing::FakeShell;
using testing::TestApplication;

const QStringList kPageNames = {"TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5",
                                "TabSheet1", "TabSheet6", "TabSheet7"};

class MainFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(dir_.isValid());
        auto shell = std::make_unique<FakeShell>();
        shell_ = shell.get();
        form_ = std::make_unique<TForm1>(std::move(shell));
    }

    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray Read(const QString& name) const {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
    /// The pages in the order of their tabs.
    QList<QWidget*> Pages() const {
        return {form_->TabSheet2(), form_->TabSheet3(), form_->TabSheet4(), form_->TabSheet5(),
                form_->TabSheet1(), form_->TabSheet6(), form_->TabSheet7()};
    }
    QStringList FilesInDir() const { return QDir(dir_.path()).entryList(QDir::Files); }

    TLineGridModel& Model() const { return form_->GridModel(); }
    int Rows() const { return Model().rowCount(); }
    QString Cell(int row, int column) const { return Model().index(row, column).data().toString(); }
    bool IsShaded(int row, int column) const {
        return Model().index(row, column).data(kRowChangedRole).toBool();
    }
    void Load(const QString& path) {
        shell_->openAnswer = path;
        form_->BitBtn1->click();
    }
    void DropOnGrid(const QList<QUrl>& urls) {
        ShowForm();
        testing::DropUrls(form_->VT->viewport(), urls);
    }
    void ShowForm() {
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    /// Calls `probe` the next time the window's events are handled: during the work of an
    /// action that shows its progress, else once the action is over.
    void WhenEventsAreHandled(const std::function<void()>& probe) {
        QMetaObject::invokeMethod(form_.get(), probe, Qt::QueuedConnection);
    }
    /// Enough rows for long work to check in a few times, every seventh one blank.
    static QByteArray ManyLines() {
        QByteArray text;
        for (int i = 0; i < 3 * static_cast<int>(kRowsPerCheckIn) + 5; ++i) {
            text += (i % 7 == 0 ? QByteArray() : "row " + QByteArray::number(i)) + "\n";
        }
        return text;
    }
    bool ProgressShown() const {
        return form_->StatusBar1->barProgress->isVisible() ||
               form_->StatusBar1->btnStop->isVisible();
    }

    QTemporaryDir dir_;
    FakeShell* shell_ = nullptr;
    std::unique_ptr<TForm1> form_;
};

TEST_F(MainFormTest, TitleChangesWhenFirstShown) {
    EXPECT_EQ(form_->windowTitle(), "Stravo");
    EXPECT_FALSE(form_->acceptDrops());
    ShowForm();
    EXPECT_EQ(form_->windowTitle(), "Stravo 1.0");
    EXPECT_TRUE(form_->acceptDrops());
}

// 819 by 541 pixels for an 11-pixel font; a larger font makes the window larger in
// proportion, as far as the screen allows.
TEST_F(MainFormTest, TheWindowsSizeFollowsTheFont) {
    const QFont before = QApplication::font();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const auto& [pixels, size] :
         {std::pair{11, QSize(819, 541)},
          std::pair{22, QSize(1638, 1082).boundedTo(screen).expandedTo(QSize(819, 541))}}) {
        QFont font = before;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        TForm1 form(std::make_unique<FakeShell>());
        EXPECT_EQ(form.size(), size) << pixels;
        EXPECT_GE(form.geometry().top(), 0) << pixels;
    }
    QApplication::setFont(before);
}

TEST_F(MainFormTest, PagesStandInTheirOrderWithAddShowing) {
    const QStringList captions = {"Add",       "Delete", "Replace", "Case",
                                  "Move/Copy", "Other",  "Lines"};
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
    EXPECT_LE(tabs->tabRect(pages->count() - 1).right(), tabs->width() - 1)
        << "the last tab does not fit beside the others";
}

// Every page but the first is built when its tab is first shown: it fills its tab at once,
// works, and its controls come right after the tabs in the Tab order, before the tool buttons
// and the grid.
TEST_F(MainFormTest, TabGoesThroughThePageToolButtonsGridThenStatusBarButtons) {
    ShowForm();
    QTabWidget* pages = form_->PageControl1;
    for (int i = pages->count() - 1; i >= 0; --i) {
        pages->setCurrentIndex(i);
        // Found by name, since asking the window for it would build it.
        auto* page = pages->widget(i)->findChild<QWidget*>(kPageNames[i]);
        ASSERT_NE(page, nullptr) << i;
        EXPECT_TRUE(page->isVisible()) << i;
        EXPECT_EQ(page->geometry(), pages->widget(i)->rect()) << i;

        QList<QWidget*> stops;
        for (QWidget* w = pages->nextInFocusChain(); w != pages; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible() && w->isEnabled() &&
                w != pages->tabBar()) {
                stops.append(w);
            }
        }
        const QList<QWidget*> last = {form_->BitBtn1,
                                      form_->BitBtn2,
                                      form_->BitBtn3,
                                      form_->BitBtn5,
                                      form_->VT,
                                      form_->StatusBar1->btnEncoding,
                                      form_->StatusBar1->btnLineEnd};
        ASSERT_GE(stops.size(), last.size()) << i;
        const qsizetype onPage = stops.size() - last.size();
        for (qsizetype k = 0; k < onPage; ++k) EXPECT_TRUE(page->isAncestorOf(stops[k])) << i;
        EXPECT_EQ(stops.mid(onPage), last) << i;
    }
    // The Delete page's handlers were connected when it was built.
    Load(Write("in.txt", "abc\r\n"));
    form_->TabSheet3()->btnDeleteFirst->click();
    EXPECT_EQ(Cell(0, 1), "bc");
}

// F10 puts the keys in the menu bar, its first item lit; Enter there runs it. Every item has
// an accelerator, and the grid shows where the focus is when the keys bring it there.
TEST_F(MainFormTest, MenuAndGridAreReachedFromTheKeyboard) {
    ShowForm();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    for (const QAction* item : form_->MainMenu1->actions()) {
        EXPECT_TRUE(item->text().contains('&')) << item->text().toStdString();
    }
    QTest::keyClick(form_.get(), Qt::Key_F10);
    EXPECT_TRUE(form_->MainMenu1->hasFocus());
    EXPECT_EQ(form_->MainMenu1->activeAction(), form_->help1);
    QTest::keyClick(form_->MainMenu1, Qt::Key_Return);
    EXPECT_EQ(form_->findChildren<THelpWindow*>().size(), 1) << "Enter did not run Help";

    Load(Write("in.txt", "a\nb"));
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    EXPECT_EQ(form_->VT->currentRow(), -1);
    form_->BitBtnUndo->setFocus();  // Redo, still off, is passed by
    QTest::keyClick(form_.get(), Qt::Key_Tab);
    ASSERT_TRUE(form_->VT->hasFocus());
    EXPECT_EQ(form_->VT->currentRow(), 0) << "the focus shows on no row";
    QTest::keyClick(form_.get(), Qt::Key_Tab);
    EXPECT_TRUE(form_->StatusBar1->btnEncoding->hasFocus());
}

TEST_F(MainFormTest, GridShowsTwoMovableUnsortedColumns) {
    TLineGridView* grid = form_->VT;
    EXPECT_EQ(grid->objectName(), "VT");
    EXPECT_EQ(grid->model(), &Model());
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Old Line");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "New Line");
    const QHeaderView* header = grid->header();
    EXPECT_FALSE(header->isHidden());
    EXPECT_TRUE(header->sectionsMovable());
    EXPECT_FALSE(header->sectionsClickable());
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid->currentRow(), -1);
    ShowForm();
    // 17 pixels for a small font; the desktop's font may ask for more, and gets it.
    EXPECT_GE(header->height(), 17);
    EXPECT_GE(header->height(), header->fontMetrics().height() + 2);
}

// A screen reader names every control the keys reach: a field by its label, a button without
// a caption by what it applies; the status bar's texts are read as they are shown.
TEST_F(MainFormTest, EveryControlHasAnAccessibleNameAndTheStatusBarIsRead) {
    ShowForm();
    for (QWidget* page : Pages()) page->show();
    QStringList unnamed;
    for (QWidget* control : form_->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) == 0 || qobject_cast<QTabBar*>(control)) {
            continue;
        }
        const QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(shown, nullptr);
        if (shown->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed << QStringLiteral("%1 %2").arg(
                QString::fromLatin1(control->metaObject()->className()), control->objectName());
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form_->TabSheet3()->btnDeleteFirst)
                  ->text(QAccessible::Name),
              "Apply Change: Remove First");

    Load(Write("in.txt", "a\nb\n"));
    QStringList read;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form_->StatusBar1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    for (int i = 0; i < bar->childCount(); ++i) {
        const QAccessibleInterface* child = bar->child(i);
        if (!child->state().invisible) read << child->text(QAccessible::Name);
    }
    EXPECT_TRUE(read.contains(form_->StatusBar1->lblRows->text())) << read.join('|').toStdString();
    EXPECT_TRUE(read.contains(form_->StatusBar1->lblFiles->text())) << read.join('|').toStdString();
    EXPECT_TRUE(read.contains(form_->StatusBar1->lblNote->text())) << read.join('|').toStdString();
}

// Ctrl+plus and Ctrl+minus zoom the grid's text a step at a time and the rows follow; Ctrl+0
// is the grid's own font again.
TEST_F(MainFormTest, ZoomKeysScaleTheGridsTextAndItsRows) {
    ShowForm();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    TLineGridView* grid = form_->VT;
    const int height = grid->rowHeight();
    const int pixels = QFontInfo(grid->cellFont()).pixelSize();
    const auto press = [this](Qt::Key key) {
        QTest::keyClick(form_.get(), key, Qt::ControlModifier);
    };
    press(Qt::Key_Plus);
    press(Qt::Key_Equal);  // the same without Shift
    EXPECT_GT(QFontInfo(grid->cellFont()).pixelSize(), pixels);
    EXPECT_GT(grid->rowHeight(), height);
    EXPECT_GE(grid->rowHeight(), QFontMetrics(grid->cellFont()).height());
    EXPECT_EQ(grid->zoomPercent(), 125);
    // The rows count in the new height: a page of rows fills the grid.
    Load(Write("in.txt", QByteArray("line\n").repeated(200)));
    grid->setCurrentRow(150);
    EXPECT_GE(grid->rowViewportPosition(150), 0);
    EXPECT_LE(grid->rowViewportPosition(150) + grid->rowHeight(), grid->viewport()->height());
    press(Qt::Key_0);
    EXPECT_EQ(grid->rowHeight(), height);
    EXPECT_EQ(QFontInfo(grid->cellFont()).pixelSize(), pixels);
    press(Qt::Key_Minus);
    EXPECT_LT(grid->rowHeight(), height);
    for (int i = 0; i < 20; ++i) press(Qt::Key_Minus);
    EXPECT_EQ(grid->zoomPercent(), 50) << "zoomed out past the least step";
    EXPECT_GT(grid->rowHeight(), 0);
}

// A user's larger desktop font reaches the grid and every page, and the pages still show
// every caption whole, their tabs side by side.
TEST_F(MainFormTest, ALargeDesktopFontReachesTheGridAndThePagesUnclipped) {
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPixelSize(20);
    QApplication::setFont(large);
    {
        TForm1 form(std::make_unique<FakeShell>());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(QFontInfo(form.VT->cellFont()).pixelSize(), 20);
        EXPECT_GE(form.VT->rowHeight(), QFontMetrics(large).height());
        const QTabBar* tabs = form.PageControl1->tabBar();
        EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width() - 1);
        for (int i = 0; i < form.PageControl1->count(); ++i) {
            form.PageControl1->setCurrentIndex(i);
            QWidget* page = form.PageControl1->widget(i);
            SCOPED_TRACE(form.PageControl1->tabText(i).toStdString());
            for (const QWidget* control : page->findChildren<QWidget*>()) {
                const auto* button = qobject_cast<const QAbstractButton*>(control);
                const bool captioned = qobject_cast<const QLabel*>(control) != nullptr ||
                                       (button != nullptr && !button->text().isEmpty());
                if (!captioned || !control->isVisible()) continue;
                EXPECT_EQ(QFontInfo(control->font()).pixelSize(), 20);
                EXPECT_GE(control->width(), control->sizeHint().width())
                    << control->metaObject()->className() << " "
                    << control->objectName().toStdString();
            }
        }
    }
    QApplication::setFont(before);
}

// The columns share the grid's width, half each; a column the user resizes keeps its share.
TEST_F(MainFormTest, ColumnsShareTheGridsWidthAndStayResizable) {
    ShowForm();
    TLineGridView* grid = form_->VT;
    const auto width = [grid] { return grid->viewport()->width(); };
    EXPECT_LE(std::abs(grid->columnWidth(0) - width() / 2), 1);
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1), width());
    form_->resize(1200, 700);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form_->width() == 1200; }));
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1), width());
    EXPECT_LE(std::abs(grid->columnWidth(0) - grid->columnWidth(1)), 1);

    grid->header()->resizeSection(0, width() / 4);  // as a drag of the divider does
    EXPECT_EQ(grid->header()->sectionResizeMode(0), QHeaderView::Interactive);
    const int wide = width();
    form_->resize(900, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return width() < wide; }));
    EXPECT_LE(std::abs(grid->columnWidth(0) - width() / 4), 1);
}

// At its minimum size the window shows the four tool buttons and every page whole.
TEST_F(MainFormTest, MinimumSizeShowsToolButtonsAndEveryPage) {
    ShowForm();
    const QSize before = form_->minimumSize();
    for (QWidget* page : Pages()) page->ensurePolished();  // built, but not yet shown
    QApplication::processEvents();
    EXPECT_LE(form_->minimumHeight(), before.height()) << "a page built later needs more room";
    EXPECT_LE(form_->minimumWidth(), before.width());
    form_->resize(1, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form_->size() == form_->minimumSize(); }))
        << form_->width() << "x" << form_->height() << " for " << form_->minimumWidth() << "x"
        << form_->minimumHeight();
    const QRect tools = form_->Panel2->contentsRect();
    for (const QPushButton* button : {form_->BitBtn1, form_->BitBtn3, form_->BitBtn2,
                                      form_->BitBtn5, form_->BitBtnUndo, form_->BitBtnRedo}) {
        EXPECT_TRUE(tools.contains(button->geometry())) << button->text().toStdString();
    }
    QTabWidget* tabs = form_->PageControl1;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QWidget* tab = tabs->widget(i);
        EXPECT_TRUE(QTest::qWaitFor([tab] { return tab->isVisible(); }));
        for (QWidget* control : tab->findChildren<QWidget*>()) {
            // The halves of a spin button are smaller than a button would like.
            const bool spinHalf = qobject_cast<QToolButton*>(control) != nullptr &&
                                  qobject_cast<TApplyButton*>(control) == nullptr;
            if (!control->isVisible() || spinHalf) continue;
            const QString where = tabs->tabText(i) + ": " + control->metaObject()->className() +
                                  " " + control->objectName();
            // What a page scrolls must lie in what scrolls, and that in the page.
            QWidget* frame = tab;
            for (QWidget* up = control->parentWidget(); up != nullptr && up != tab;
                 up = up->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(up->parentWidget());
                    area != nullptr && up == area->viewport()) {
                    frame = area->widget();
                }
            }
            const QRect inFrame(control->mapTo(frame, QPoint(0, 0)), control->size());
            EXPECT_TRUE(frame->rect().contains(inFrame)) << where.toStdString();
            EXPECT_GE(control->height(), control->minimumSizeHint().height())
                << where.toStdString();
        }
    }
}

TEST_F(MainFormTest, LoadAppendsUnshadedRowsInOrder) {
    const QString path = Write("in.txt", "alpha\r\nbeta\ngamma");
    Load(path);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(shell_->filters.back(), "TXT File (*.txt);;All files (*)");
    Load(path);
    ASSERT_EQ(Rows(), 6);
    for (int row = 0; row < Rows(); ++row) {
        EXPECT_EQ(Cell(row, 0), Cell(row, 1));
        EXPECT_FALSE(IsShaded(row, 0) || IsShaded(row, 1)) << row;
    }
    EXPECT_EQ(Cell(3, 0), "alpha");
    EXPECT_EQ(Cell(5, 1), "gamma");

    shell_->openAnswer.reset();  // cancelled
    form_->BitBtn1->click();
    Load(dir_.filePath("missing.txt"));
    EXPECT_EQ(Rows(), 6);
    EXPECT_TRUE(shell_->messages.empty());
}

TEST_F(MainFormTest, ChangedRowsAreShadedInBothColumnsUntilReset) {
    Load(Write("in.txt", "a\nb\nc\nd"));
    {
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

// ".txt" is appended only to a name without an extension saved with the text filter; any
// other name is written as typed. Ctrl+S saves as the button does.
TEST_F(MainFormTest, SaveWritesTheNameAsTypedButABareOneWithTheTextFilter) {
    const QString text = TForm1::kTextFileFilter;
    const QString all = QStringLiteral("All files (*)");
    const struct {
        QString typed;
        QString filter;
        QString written;
    } cases[] = {{"list", text, "list.txt"},   {"out.txt", text, "out.txt"},
                 {"a.TXT", text, "a.TXT"},     {"data.csv", text, "data.csv"},
                 {"notes", all, "notes"},      {".hidden", text, ".hidden.txt"},
                 {"v1.2.log", all, "v1.2.log"}};
    Load(Write("in", "one\ntwo"));
    form_->Lines().SetNewLineAt(1, "2");
    ShowForm();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    for (const auto& c : cases) {
        shell_->messages.clear();
        shell_->saveAnswers = {{dir_.filePath(c.typed), c.filter}};
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Read(c.written), "one\n2\n") << c.typed.toStdString();  // the file's own ends
        EXPECT_EQ(shell_->messages, std::vector<QString>{"Rename Completed!"});
        EXPECT_EQ(shell_->filters.back(), "TXT File (*.txt);;All files (*)");
    }
    EXPECT_EQ(FilesInDir(),
              QStringList({"a.TXT", "data.csv", "in", "list.txt", "notes", "out.txt", "v1.2.log"}));
    EXPECT_TRUE(shell_->questions.empty()) << "no file was replaced";
    EXPECT_TRUE(IsShaded(1, 1)) << "saving touched the shading";
}

// Exactly one question, about the file that will be written, whatever name was typed; "No"
// goes back to the dialog, which starts at that file.
TEST_F(MainFormTest, SaveAsksOnceAboutTheFileItWritesAndNoGoesBackToTheDialog) {
    Load(Write("in", "new"));
    const QString existing = Write("list.txt", "old");
    const QString text = TForm1::kTextFileFilter;
    shell_->saveAnswers = {{dir_.filePath("list"), text}, {dir_.filePath("other"), text}};
    shell_->replaceAnswers = {false};
    form_->BitBtn2->click();
    EXPECT_EQ(shell_->questions, std::vector<QString>{existing});
    EXPECT_EQ(shell_->folders.back(), existing) << "the dialog again, at the file";
    EXPECT_EQ(Read("list.txt"), "old");
    EXPECT_EQ(Read("other.txt"), "new\r\n");
    EXPECT_EQ(shell_->messages, std::vector<QString>{"Rename Completed!"});

    shell_->questions.clear();
    shell_->messages.clear();
    shell_->saveAnswers = {{existing, text}};
    shell_->replaceAnswers = {true};
    form_->BitBtn2->click();
    EXPECT_EQ(shell_->questions, std::vector<QString>{existing});
    EXPECT_EQ(Read("list.txt"), "new\r\n");
    EXPECT_EQ(shell_->messages, std::vector<QString>{"Rename Completed!"});

    // "No", then the dialog cancelled: nothing written, nothing said.
    shell_->messages.clear();
    shell_->saveAnswers = {{existing, text}};
    shell_->replaceAnswers = {false};
    form_->BitBtn2->click();
    EXPECT_TRUE(shell_->messages.empty());
    EXPECT_EQ(FilesInDir(), QStringList({"in", "list.txt", "other.txt"}));
}

TEST_F(MainFormTest, LfChosenOnTheStatusBarGivesLfOnlyOutput) {
    Load(Write("in.txt", "a\r\nb\r\n"));
    form_->Lines().SetNewLineAt(1, "B");
    EXPECT_EQ(form_->StatusBar1->btnLineEnd->text(), "CR LF");
    form_->StatusBar1->actLf->trigger();
    EXPECT_EQ(form_->StatusBar1->btnLineEnd->text(), "LF");
    EXPECT_TRUE(form_->StatusBar1->actLf->isChecked());
    shell_->saveAnswer = dir_.filePath("out.txt");
    form_->BitBtn2->click();
    EXPECT_EQ(Read("out.txt"), "a\nB\n");
    form_->StatusBar1->actCrLf->trigger();
    form_->BitBtn2->click();
    EXPECT_EQ(Read("out.txt"), "a\r\nB\r\n");
}

// A cancelled save says nothing; a failing one says why in a message box naming the file,
// and never "Rename Completed!".
TEST_F(MainFormTest, CancelledSaveSaysNothingAndAFailingOneSaysWhy) {
    Load(Write("in", "one"));
    shell_->saveAnswer.reset();
    form_->BitBtn2->click();
    EXPECT_TRUE(shell_->messages.empty());
    EXPECT_TRUE(shell_->errors.empty());

    ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
    QFile::setPermissions(dir_.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const bool root = QFileInfo(dir_.filePath("locked")).isWritable();
    const struct {
        QString typed;
        QString reason;
    } cases[] = {{"no/such/folder/out", "No such file or directory"},
                 {"locked/out", root ? QString() : "Permission denied"}};
    for (const auto& c : cases) {
        if (c.reason.isEmpty()) continue;  // root may write anywhere
        shell_->errors.clear();
        shell_->saveAnswer = dir_.filePath(c.typed);
        form_->BitBtn2->click();
        EXPECT_TRUE(shell_->messages.empty());
        ASSERT_EQ(shell_->errors.size(), 1u);
        EXPECT_EQ(shell_->errors[0], "Cannot save \u201Cout.txt\u201D:\n" + c.reason);
    }
    EXPECT_EQ(FilesInDir(), QStringList({"in"}));
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
}

TEST_F(MainFormTest, DropLoadsFilesInOrderInsideOneBracketSkippingFolders) {
    const QString first = Write("first.txt", "1a\n1b");
    const QString second = Write("second.txt", "2a");
    QSignalSpy inserted(&Model(), &QAbstractItemModel::rowsInserted);
    DropOnGrid({QUrl::fromLocalFile(dir_.path()), QUrl::fromLocalFile(first),
                QUrl("https://example.org/x.txt"), QUrl::fromLocalFile(second)});
    EXPECT_EQ(inserted.count(), 1) << "the grid redrew more than once for one drop";
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(0, 0), "1a");
    EXPECT_EQ(Cell(1, 0), "1b");
    EXPECT_EQ(Cell(2, 0), "2a");
}

// The files named on the command line go through LoadFiles, as a drop: in order, folders
// skipped. The open dialog gives several files, loaded in its order the same way.
TEST_F(MainFormTest, FilesOfTheCommandLineAndTheOpenDialogLoadInOrder) {
    const QString first = Write("first.txt", "1a\n1b");
    const QString second = Write("second.txt", "2a");
    QSignalSpy inserted(&Model(), &QAbstractItemModel::rowsInserted);
    form_->LoadFiles({second, dir_.path(), first});
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(0, 0), "2a");
    EXPECT_EQ(Cell(2, 0), "1b");

    shell_->openAnswers = {first, second};
    form_->BitBtn1->click();
    ASSERT_EQ(Rows(), 6);
    EXPECT_EQ(Cell(3, 0), "1a");
    EXPECT_EQ(Cell(5, 0), "2a");
}

// Both dialogs start in the folder of the last file loaded or saved.
TEST_F(MainFormTest, DialogsStartInTheFolderOfTheLastFileLoadedOrSaved) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    form_->BitBtn1->click();  // cancelled
    EXPECT_EQ(shell_->folders.back(), QString());
    Load(Write("in.txt", "a"));
    form_->BitBtn2->click();  // cancelled
    EXPECT_EQ(shell_->folders.back(), dir_.path());
    shell_->saveAnswer = dir_.filePath("sub/out");
    form_->BitBtn2->click();
    form_->BitBtn1->click();
    EXPECT_EQ(shell_->folders.back(), dir_.filePath("sub"));
}

TEST_F(MainFormTest, DropEndsAtAFileThatCannotBeRead) {
    const QString first = Write("first.txt", "kept");
    const QString third = Write("third.txt", "never");
    // /proc/self/mem is a regular file whose read fails.
    DropOnGrid({QUrl::fromLocalFile(first), QUrl::fromLocalFile("/proc/self/mem"),
                QUrl::fromLocalFile(third)});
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
    form_->Connect(&failing, &QPushButton::clicked, [this] {
        TUpdateGuard guard(form_->Lines());
        form_->Lines().SetNewLineAt(0, "changed");
        throw std::runtime_error("field is no number");
    });
    failing.click();
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    EXPECT_EQ(Cell(0, 1), "changed");
    EXPECT_TRUE(IsShaded(0, 1));
    Load(Write("more.txt", "c"));
    EXPECT_EQ(Rows(), 3);
    form_->BitBtn3->click();
    EXPECT_FALSE(IsShaded(0, 1));
}

// Under a memory cap, a command that fits once old undo steps give way says how many did,
// and one that cannot fit at all says so and changes nothing.
TEST_F(MainFormTest, ACommandShortOfMemorySaysWhatGaveWayOrThatItFailed) {
    constexpr std::size_t kRowBytes = std::size_t{8} << 10;
    struct CapGuard {
        ~CapGuard() { TVirtualBuffer::SetCommitCap(~std::size_t{0}); }
    } cap;
    TLineList& lines = form_->Lines();
    lines.SetHistoryBudget(std::size_t{1} << 40);
    Load(Write("in.txt", QByteArray("row\n").repeated(2000)));
    const auto fill = [&lines](char c, std::size_t bytes) {
        ApplyToAllLines(lines, [c, bytes] {
            return [c, bytes](std::string_view, std::uint32_t, TTextSink& out) {
                std::memset(out.Extend(bytes), c, bytes);
            };
        });
    };
    QPushButton command(form_.get());
    std::size_t bytes = kRowBytes;
    char letter = 'a';
    form_->Connect(&command, &QPushButton::clicked, [&] { fill(letter++, bytes); });
    for (int i = 0; i < 4; ++i) command.click();
    EXPECT_EQ(form_->StatusBar1->lblNote->text(), "");
    TVirtualBuffer::SetCommitCap(TVirtualBuffer::CommittedTotal() + (std::size_t{4} << 20));

    command.click();
    EXPECT_TRUE(lines.NewLineAt(0) == std::string(kRowBytes, 'e'));
    EXPECT_TRUE(form_->StatusBar1->lblNote->text().contains("given up to make room"))
        << form_->StatusBar1->lblNote->text().toStdString();

    form_->StatusBar1->ShowNote({});
    bytes = 4 * kRowBytes;
    command.click();
    EXPECT_TRUE(lines.NewLineAt(0) == std::string(kRowBytes, 'e'));
    EXPECT_TRUE(
        form_->StatusBar1->lblNote->text().startsWith("Not enough memory: nothing was changed."))
        << form_->StatusBar1->lblNote->text().toStdString();
}

TEST_F(MainFormTest, ExitAndTheCloseKeystrokeCloseAtOnce) {
    Load(Write("in.txt", "a"));
    form_->Lines().SetNewLineAt(0, "unsaved");
    ShowForm();
    form_->BitBtn5->click();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    ShowForm();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->isActiveWindow(); }));
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    ASSERT_FALSE(closeKeys.isEmpty());
    QTest::keySequence(form_.get(), closeKeys.first());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(shell_->messages.empty());
}

// The status bar shows the rows, the changed rows and the loaded files as the list stands
// when the outermost update bracket closes.
TEST_F(MainFormTest, StatusBarFollowsLoadsCommandsRemovalsAndReset) {
    const TStatusPanel& bar = *form_->StatusBar1;
    const auto shows = [&bar](const char* rows, const char* changed, const char* files) {
        EXPECT_EQ(bar.lblRows->text(), rows);
        EXPECT_EQ(bar.lblChanged->text(), changed);
        EXPECT_EQ(bar.lblFiles->text(), files);
    };
    shows("0 rows", "0 changed", "");
    Load(Write("in.txt", "a\n\nb\nb"));
    shows("4 rows", "0 changed", "in.txt");
    QTest::keyClicks(form_->TabSheet2()->edAddChar, "-");
    form_->TabSheet2()->SpeedButton4->click();
    shows("4 rows", "4 changed", "in.txt");
    form_->Lines().SetNewLineAt(1, "");          // back to its old text
    form_->TabSheet3()->SpeedButton15->click();  // "Remove Blank Lines"
    shows("3 rows", "3 changed", "in.txt");
    {
        TUpdateGuard guard(form_->Lines());
        form_->Lines().SetNewLineAt(0, "a");
        shows("3 rows", "3 changed", "in.txt");
    }
    shows("3 rows", "2 changed", "in.txt");
    form_->TabSheet6()->btnDup->click();
    shows("2 rows", "1 changed", "in.txt");
    form_->BitBtn3->click();
    shows("2 rows", "0 changed", "in.txt");
    Load(Write("more.txt", "c"));
    shows("3 rows", "0 changed", "2 files");
    EXPECT_EQ(form_->windowTitle(), "Stravo");
}

// The encoding shows on the status bar, and its button offers both encodings: a switch
// changes how the rows show, not a byte of them.
TEST_F(MainFormTest, StatusBarShowsAndSwitchesTheEncoding) {
    const TStatusPanel& bar = *form_->StatusBar1;
    Load(Write("in.txt", "caf\xC3\xA9"));
    EXPECT_EQ(bar.btnEncoding->text(), "UTF-8");
    EXPECT_TRUE(bar.actUtf8->isChecked());
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\xA9"));
    bar.actWindows1252->trigger();
    EXPECT_EQ(form_->Lines().Encoding(), TTextEncoding::Windows1252);
    EXPECT_EQ(bar.btnEncoding->text(), "Western (Windows-1252)");
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\x83\xC2\xA9"));
    bar.actUtf8->trigger();
    EXPECT_EQ(bar.btnEncoding->text(), "UTF-8");
    EXPECT_EQ(form_->Lines().OldLineAt(0), "caf\xC3\xA9");
    EXPECT_EQ(form_->Lines().ChangedCount(), 0u);
}

TEST_F(MainFormTest, ShortcutsRunTheirCommandsAndTooltipsNameThem) {
    ShowForm();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    shell_->openAnswer = Write("in.txt", "a");
    QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Rows(), 1);
    QTest::keyClick(form_.get(), Qt::Key_F1);
    EXPECT_EQ(form_->findChildren<THelpWindow*>().size(), 1);
    QTest::keyClick(form_.get(), Qt::Key_R, Qt::AltModifier);  // "&Reset" keeps its key
    EXPECT_TRUE(form_->BitBtn1->toolTip().contains("Ctrl+O"));
    EXPECT_TRUE(form_->BitBtn2->toolTip().contains("Ctrl+S"));
    EXPECT_TRUE(form_->BitBtn3->toolTip().contains("Alt+R"));
    EXPECT_TRUE(form_->help1->toolTip().contains("F1"));
}

// Undo and Redo are enabled only with a step to take, by button or key, each notifying the
// grid once; the status bar counts the steps that can be undone.
TEST_F(MainFormTest, UndoAndRedoTakeWholeStepsByButtonAndKey) {
    const TStatusPanel& bar = *form_->StatusBar1;
    const auto canUndoRedo = [this](bool undo, bool redo) {
        EXPECT_EQ(form_->BitBtnUndo->isEnabled(), undo);
        EXPECT_EQ(form_->BitBtnRedo->isEnabled(), redo);
    };
    canUndoRedo(false, false);
    EXPECT_EQ(bar.lblUndo->text(), "0 steps to undo");
    Load(Write("in.txt", "a\n\nb"));
    canUndoRedo(true, false);
    EXPECT_EQ(bar.lblUndo->text(), "1 step to undo");
    QTest::keyClicks(form_->TabSheet2()->edAddChar, "-");
    form_->TabSheet2()->SpeedButton4->click();
    form_->TabSheet3()->SpeedButton15->click();  // "Remove Blank Lines"
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(bar.lblUndo->text(), "3 steps to undo");

    QSignalSpy redraws(&Model(), &TLineGridModel::Refreshed);
    form_->BitBtnUndo->click();
    EXPECT_EQ(redraws.count(), 1);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(1, 1), "-");
    EXPECT_TRUE(IsShaded(1, 1));
    canUndoRedo(true, true);
    EXPECT_EQ(bar.lblUndo->text(), "2 steps to undo");

    ShowForm();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    form_->VT->setFocus();
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 1), "a");
    EXPECT_FALSE(IsShaded(0, 1));
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rows(), 0);
    canUndoRedo(false, true);
    QTest::keyClick(form_.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Rows(), 3);
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Cell(0, 1), "-a");
    form_->BitBtnRedo->click();
    EXPECT_EQ(Rows(), 2);
    canUndoRedo(true, false);
    EXPECT_EQ(redraws.count(), 6);

    // In a text field the keys take back typing, not rows.
    QLineEdit* field = form_->TabSheet2()->edAddChar;
    field->setFocus();
    QTest::keyClicks(field, "x");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(field->text(), "-x");  // the field took back its typing
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(bar.lblUndo->text(), "3 steps to undo");
    EXPECT_TRUE(form_->BitBtnUndo->toolTip().contains("Ctrl+Z"));
    EXPECT_TRUE(form_->BitBtnRedo->toolTip().contains("Ctrl+Shift+Z"));
}

// A step kept as its command (every rewrite's input here, with a floor of one byte) is made
// again by Undo: the rows, one redraw, and the recipe in line with them.
TEST_F(MainFormTest, UndoToAStepKeptAsItsCommandRunsItAgain) {
    form_->Lines().SetReplayFloor(1);
    Load(Write("in.txt", "a\nb"));
    QTest::keyClicks(form_->TabSheet2()->edAddChar, "-");
    form_->TabSheet2()->SpeedButton4->click();
    form_->TabSheet2()->SpeedButton4->click();
    ASSERT_EQ(Cell(0, 1), "--a");
    QSignalSpy redraws(&Model(), &TLineGridModel::Refreshed);
    form_->BitBtnUndo->click();
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(Cell(0, 1), "-a");
    EXPECT_EQ(Cell(1, 1), "-b");
    EXPECT_EQ(form_->RecordedCalls().size(), 1U);
    form_->BitBtnRedo->click();
    EXPECT_EQ(Cell(1, 1), "--b");
    EXPECT_EQ(form_->RecordedCalls().size(), 2U);
    form_->BitBtnUndo->click();
    form_->BitBtnUndo->click();
    EXPECT_EQ(Cell(0, 1), "a");
    EXPECT_TRUE(form_->RecordedCalls().empty());
}

// Running a command with Enter in a field ends the field's own undo: the next Ctrl+Z, in the
// field, takes back the command; typing after it is taken back first.
TEST_F(MainFormTest, CtrlZInAFieldUndoesTheCommandOnceTheFieldHasNothingToUndo) {
    Load(Write("in.txt", "a\nb"));
    ShowForm();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QLineEdit* field = form_->TabSheet2()->edAddChar;
    field->setFocus();
    QTest::keyClicks(field, "-");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(Cell(0, 1), "-a");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 1), "a") << "the command was not taken back";
    EXPECT_EQ(field->text(), "-");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Cell(0, 1), "-a") << "the command was not done again";

    QTest::keyClicks(field, "x");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "-");
    EXPECT_EQ(Cell(0, 1), "-a") << "the typing goes first";
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "-x") << "the field's redo goes first";
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 1), "a");
    EXPECT_EQ(form_->Lines().UndoCount(), 1u);
}

// The status bar names the files whose rows are loaded now, after every undo and redo.
TEST_F(MainFormTest, StatusBarNamesTheFilesOfTheRowsAfterUndo) {
    const TStatusPanel& bar = *form_->StatusBar1;
    const QString first = Write("first.txt", "1");
    const QString second = Write("second.txt", "2");
    Load(first);
    EXPECT_EQ(bar.lblFiles->text(), "first.txt");
    form_->BitBtnUndo->click();
    EXPECT_EQ(bar.lblFiles->text(), "");
    Load(second);
    EXPECT_EQ(bar.lblFiles->text(), "second.txt");
    Load(first);
    EXPECT_EQ(bar.lblFiles->text(), "2 files");
    form_->BitBtnUndo->click();
    EXPECT_EQ(bar.lblFiles->text(), "second.txt");
    form_->BitBtnRedo->click();
    EXPECT_EQ(bar.lblFiles->text(), "2 files");
    form_->BitBtnUndo->click();
    form_->BitBtnUndo->click();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(bar.lblFiles->text(), "");
}

// A file a load skips or fails on is named with the reason on the status bar and returned
// (the command line prints them); a failing file ends the loading.
TEST_F(MainFormTest, LoadNamesEveryFileItDidNotTake) {
    const QString good = Write("good.txt", "1");
    const QString locked = Write("locked.txt", "2");
    QFile::setPermissions(locked, QFile::WriteOwner);
    const bool root = QFileInfo(locked).isReadable();
    const QString missing = dir_.filePath("missing.txt");
    auto problems = form_->LoadFiles({missing, dir_.path(), good});
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].path, missing);
    EXPECT_EQ(problems[0].reason, "no such file");
    EXPECT_EQ(problems[1].reason, "it is a folder");
    EXPECT_FALSE(problems[0].failed || problems[1].failed);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(form_->StatusBar1->lblNote->text().startsWith(
        "\u201Cmissing.txt\u201D skipped: no such file \u2014 "))
        << form_->StatusBar1->lblNote->text().toStdString();
    if (root) return;  // root reads any file
    problems = form_->LoadFiles({locked, good});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].failed);
    EXPECT_EQ(problems[0].reason, "Permission denied");
    EXPECT_EQ(form_->StatusBar1->lblNote->text(),
              "Cannot load \u201Clocked.txt\u201D: Permission denied");
    EXPECT_EQ(Rows(), 1) << "the files after a failing one are not loaded";
}
// The guide opens in a window of the program's own, beside the main window and not modal;
// every later "Help" shows that one window again.
TEST_F(MainFormTest, HelpShowsTheUserGuideInOneWindow) {
    ShowForm();
    const QPoint help = form_->MainMenu1->actionGeometry(form_->help1).center();
    QTest::mouseClick(form_->MainMenu1, Qt::LeftButton, {}, help);
    const QList<THelpWindow*> opened = form_->findChildren<THelpWindow*>();
    ASSERT_EQ(opened.size(), 1);
    THelpWindow* window = opened.front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), "Stravo Help");
    // The guide's Markdown, shown as a document: its title a heading, its sections too.
    const QTextBlock title = window->document()->firstBlock();
    EXPECT_EQ(title.text(), "Stravo user guide");
    EXPECT_EQ(title.blockFormat().headingLevel(), 1);
    const QString text = window->toPlainText();
    for (const char* heading : {"Loading and saving", "The pages", "Undo and redo",
                                "Encodings and line ends", "Keys", "Command line"}) {
        EXPECT_TRUE(text.contains(QLatin1String(heading))) << heading;
    }
    EXPECT_FALSE(text.contains("## ") || text.contains("**")) << "Markdown shown as its source";
    // The main window still takes input while the guide is open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form_->BitBtn1->isEnabled());

    window->close();
    EXPECT_FALSE(window->isVisible());
    QTest::mouseClick(form_->MainMenu1, Qt::LeftButton, {}, help);
    EXPECT_EQ(form_->findChildren<THelpWindow*>(), opened);
    EXPECT_TRUE(window->isVisible());
    // Nothing was asked of the desktop: no dialog, no message box.
    EXPECT_TRUE(shell_->filters.empty());
    EXPECT_TRUE(shell_->messages.empty());
    EXPECT_EQ(form_->MainMenu1->actions().size(), 3);  // Help, About, Recipe
    EXPECT_EQ(form_->help1->menu(), nullptr);
    EXPECT_EQ(form_->About1->text(), "&About");
}

TEST_F(MainFormTest, F1OpensTheGuideAndASecondF1ReusesItsWindow) {
    ShowForm();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClick(form_.get(), Qt::Key_F1);
    const QList<THelpWindow*> opened = form_->findChildren<THelpWindow*>();
    ASSERT_EQ(opened.size(), 1);
    THelpWindow* window = opened.front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->toPlainText().startsWith("Stravo user guide"));
    // It comes to the front, with the keys.
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    // Escape closes it; F1 in the main window shows the same window again.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClick(form_.get(), Qt::Key_F1);
    EXPECT_EQ(form_->findChildren<THelpWindow*>(), opened);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Rows(), 0) << "help touches no row";
}

TEST_F(MainFormTest, AboutShowsAFreshModalDialogEachTime) {
    ShowForm();
    for (int showing = 0; showing < 2; ++showing) {
        QString caption;
        bool wasModal = false;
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
        EXPECT_TRUE(form_->findChildren<TFMAbout*>().isEmpty());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_EQ(dynamic_cast<TFMAbout*>(window), nullptr) << "dialog left behind";
        }
    }
}

}  // namespace
}  // namespace stravo

namespace stravo {
namespace {

using namespace std::chrono_literals;

// Every action runs its work the same way: with the bar shown at once, Esc stops it, and a
// second action cannot start meanwhile.
TEST_F(MainFormTest, LongWorkShowsItsProgressAndEscLeavesTheRowsAsTheyWere) {
    ShowForm();
    Load(Write("in.txt", ManyLines()));
    QByteArray large;
    while (large.size() < (9 << 20)) large += "a line of a large file\r\n";
    const QString largePath = Write("large.txt", large);
    QTest::keyClicks(form_->TabSheet2()->edAddChar, "-");
    form_->SetProgressTiming({0ms, 0ms});
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"a rewrite", [&] { form_->TabSheet2()->SpeedButton4->click(); }},
        {"a removal", [&] { form_->TabSheet3()->SpeedButton15->click(); }},
        {"a load", [&] { Load(largePath); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_rows::Rows before = testing_rows::Snapshot(form_->Lines());
        const std::size_t steps = form_->Lines().UndoCount();
        bool shownMeanwhile = false;
        WhenEventsAreHandled([&] {
            shownMeanwhile = form_->StatusBar1->barProgress->isVisible() &&
                             form_->StatusBar1->btnStop->isVisible();
            form_->BitBtn5->click();  // "Exit": refused while the work goes on
            QTest::keyClicks(form_->TabSheet2()->edAddChar, "x");
            QCoreApplication::postEvent(
                form_.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        c.run();
        EXPECT_TRUE(shownMeanwhile);
        EXPECT_FALSE(ProgressShown());
        EXPECT_TRUE(form_->isVisible());
        EXPECT_EQ(form_->TabSheet2()->edAddChar->text(), "-");
        EXPECT_EQ(testing_rows::Snapshot(form_->Lines()), before);
        EXPECT_EQ(form_->Lines().UndoCount(), steps);
        EXPECT_EQ(Rows(), static_cast<int>(before.size()));
        EXPECT_EQ(form_->StatusBar1->lblNote->text(), "Stopped: the rows are as they were.");
    }
    // Unwatched again, the same command runs to its end.
    form_->SetProgressTiming({24h, 24h});
    form_->TabSheet2()->SpeedButton4->click();
    EXPECT_EQ(Cell(1, 1), "-row 1");
}

TEST_F(MainFormTest, ShortWorkShowsNoProgressAndLeavesTheEventsForLater) {
    Load(Write("in.txt", "a\nb\n"));
    QTest::keyClicks(form_->TabSheet2()->edAddChar, "-");
    form_->SetProgressTiming({24h, 24h});
    bool handled = false;
    WhenEventsAreHandled([&] { handled = true; });
    form_->TabSheet2()->SpeedButton4->click();
    EXPECT_FALSE(handled);
    EXPECT_FALSE(ProgressShown());
    EXPECT_EQ(Cell(1, 1), "-b");
    QCoreApplication::processEvents();
    EXPECT_TRUE(handled);
}

TEST_F(MainFormTest, StopDuringASaveLeavesTheOldFileAndSaysNothingWasSaved) {
    ShowForm();
    Load(Write("in.txt", ManyLines()));
    const QByteArray old = "the old file\n";
    Write("out.txt", old);
    shell_->saveAnswer = dir_.filePath("out.txt");
    form_->SetProgressTiming({0ms, 0ms});
    WhenEventsAreHandled([&] { QTest::mouseClick(form_->StatusBar1->btnStop, Qt::LeftButton); });
    form_->BitBtn2->click();
    EXPECT_EQ(Read("out.txt"), old);
    EXPECT_EQ(FilesInDir(), QStringList({"in.txt", "out.txt"}));
    EXPECT_TRUE(shell_->messages.empty());
    EXPECT_TRUE(shell_->errors.empty());
    EXPECT_EQ(form_->StatusBar1->lblNote->text(), "Stopped: nothing was saved.");
    EXPECT_FALSE(ProgressShown());
}

}  // namespace
}  // namespace stravo
