#pragma once

#include <QFile>
#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/handler_guard.h"
#include "app/line_grid_model.h"
#include "app/shell.h"
#include "app/work_progress.h"
#include "document/line_end.h"
#include "document/line_list.h"
#include "document/text_encoding.h"
#include "document/text_file.h"
#include "operations/recipe_log.h"

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;

namespace stravo {

class TAddPage;
class TCasePage;
class TDeletePage;
class TFindBar;
class THelpWindow;
class TLazyPage;
class TLineGridView;
class TLinesPage;
class TMoveCopyPage;
class TOtherPage;
class TPatternFailure;
class TReplacePage;
class TRowEditor;
class TStatusPanel;

/// A file name as the bytes the file system takes.
inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

/// A field's text as bytes of the document's encoding, which is how every command takes its
/// fields.
inline std::string FieldBytes(const QString& text, TTextEncoding encoding) {
    return EncodeText(text.toStdU16String(), encoding);
}

// The window's controls and handlers keep their short names; what each one is:
//
//   Panel2            the tool panel across the top
//     BitBtn1         "&Load File"              BitBtn1Click
//     BitBtn3         "&Reset"                  BitBtn3Click
//     BitBtn2         "&Save as"                BitBtn2Click
//     BitBtn5         "Exit"                    BitBtn5Click
//     BitBtnUndo      "Undo"                    BitBtnUndoClick
//     BitBtnRedo      "Redo"                    BitBtnRedoClick
//   Panel3, VT        the grid panel and its grid of "Old Line" and "New Line"
//   Panel1            the operation panel along the right edge, with the pages:
//     TabSheet2       "Add"
//       SpeedButton4Click     "Add Characters:"
//       SpeedButton5Click     "Add Serial Number:"
//       SpeedButton9Click     "Add DateTime:"
//     TabSheet3       "Delete"
//       btnDeleteFirstClick   "Remove First:"
//       btnDeletelastClick    "Remove Last:"
//       btnDeleteFromClick    "Remove From:" ... "To"
//       SpeedButton7Click     "Remove Chars:"
//       SpeedButton16Click    "Remove All From Chars:"
//       SpeedButton17Click    "Remove All to Chars:"
//       SpeedButton8Click     "Remove All Numbers:"
//       SpeedButton11Click    "Remove All Symbol:"
//       SpeedButton12Click    "Remove All Non Characters:"
//       SpeedButton15Click    "Remove Blank Lines"
//     TabSheet4       "Replace"
//       btnReplaceClick       the text of "Match" replaced, case ignored
//       SpeedButton13Click    the first set of characters replaced (edmatchAll1)
//       SpeedButton14Click    the second set of characters replaced (edmatchAll2)
//     TabSheet5       "Case"
//       btnLowerClick         "Lower Case"
//       btnUpperClick         "Upper Case"
//       SpeedButton10Click    "Title Case"
//     TabSheet1       "Move/Copy"
//       SpeedButton3Click     "Copy"
//       SpeedButton6Click     "Move"
//     TabSheet6       "Other"
//       btnMergeClick         "Merge Lines:"
//       btnDupClick           "Duplicate Lines"
//       btnEmptyClick         "Empty Lines"
//   StatusBar1        the status bar
//   help1, About1     the menu items "Help" and "About"
//   RecipeMenu        the menu "Recipe", after them:
//     actSaveRecipe   "Save Recipe…"              SaveRecipeClick
//     actRunRecipe    "Run Recipe…"               RunRecipeClick

/// The main window: the tool panel, the grid of rows, the operation pages and the menu. It
/// owns the one line list. Every user action is one of its handlers, run through RunHandler.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    /// The filters of the open and save dialogs.
    static const QString kOpenFileFilters;
    /// The first of them: a bare name saved with it gets ".txt".
    static const QString kTextFileFilter;

    /// A file a load or merge did not take, and why.
    struct TLoadProblem {
        QString path;
        QString reason;
        /// The file failed to load and ended the loading; else it was skipped.
        bool failed = false;
    };

    /// With no shell, the desktop's dialogs and message box are used.
    explicit TForm1(std::unique_ptr<TShell> shell = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    TLineList& Lines() { return lines_; }
    /// The dialogs and the message box; the merge of a page uses OpenFile too.
    TShell& Shell() { return *shell_; }
    TLineGridModel& GridModel() { return gridModel_; }

    /// Connects `signal` of `sender` to `handler` (a member function of TForm1 or a callable
    /// with no arguments), run through RunHandler so that a failure ends it silently, as one
    /// action of RunAction.
    template <class Sender, class Signal, class Handler>
    void Connect(Sender* sender, Signal signal, Handler handler) {
        ConnectHandler(sender, signal, this, [this, handler] {
            RunAction([this, &handler] {
                if constexpr (std::is_member_function_pointer_v<Handler>) {
                    (this->*handler)();
                } else {
                    handler();
                }
            });
        });
    }
    /// Runs one user action. Its long work shows its progress on the status bar and stops
    /// at Esc or Stop, leaving the rows as they were and saying so. An action inside another
    /// (the grid's refresh) is part of it; one that the window's events would start while
    /// another's work goes on is refused.
    void RunAction(const std::function<void()>& action);
    /// When long work shows its progress (tests take it at once).
    void SetProgressTiming(TProgressTiming timing) { progressTiming_ = timing; }

    // Handlers.
    void FormShow();
    void BitBtn1Click();     // "&Load File"
    void BitBtn2Click();     // "&Save as"
    void BitBtn3Click();     // "&Reset"
    void BitBtn5Click();     // "Exit"
    void BitBtnUndoClick();  // "Undo"
    void BitBtnRedoClick();  // "Redo"
    /// Opens the user guide in the help window.
    void help1Click();
    /// F10: the menu bar takes the keys, as after a press of Alt.
    void OpenMenu();
    void About1Click();
    /// Loads the local files of a drop, as LoadFiles does.
    void HandleWindowMessage(const QList<QUrl>& urls);
    /// Loads files in their order inside one update bracket, as a drop does: folders and
    /// paths that name no regular file are skipped, and a file that fails to load ends the
    /// loading. The files named on the command line and those picked in the open dialog come
    /// here. The status bar names each file not loaded; they are returned too.
    std::vector<TLoadProblem> LoadFiles(const QStringList& paths);
    /// Settles the saves in place that a crash left unfinished (RecoverUnfinishedSaves) and
    /// tells the user, in one message box, which files got their old text back and which
    /// copies of old text are kept. Called at start and before each save.
    void ReportUnfinishedSaves();
    /// The line end of the files saved from now on.
    void SetLineEnd(TLineEnd lineEnd) { lines_.SetLineEnd(lineEnd); }
    TLineEnd LineEnd() const { return lines_.Format().lineEnd; }
    /// "Convert to UTF-8" and "Convert to Windows-1252": every row, one step; a row that
    /// Windows-1252 cannot hold is named on the status bar and nothing changes.
    void ConvertRows(TTextEncoding to);
    /// Runs the command table's command `name` on the rows and records it for "Save Recipe…":
    /// how every handler changes rows. A failure passes on, recording nothing.
    void RunCommand(std::string_view name, std::vector<std::string> arguments);
    /// The files of recipes, for their dialogs.
    static const QString kRecipeFilters;
    /// "Save Recipe…": the commands since the last load, not those undone, to a recipe file.
    void SaveRecipeClick();
    /// "Run Recipe…": a recipe file checked whole, then run on the rows as one step.
    void RunRecipeClick();
    /// The commands "Save Recipe…" would write now.
    std::vector<TRecipeCall> RecordedCalls() const { return recipeLog_.Calls(); }

    // Handlers of the page "Add".
    void SpeedButton4Click();  // "Add Characters:"
    void SpeedButton5Click();  // "Add Serial Number:"
    void SpeedButton9Click();  // "Add DateTime:"
    // Handlers of the page "Delete".
    void btnDeleteFirstClick();
    void btnDeletelastClick();
    void btnDeleteFromClick();
    void SpeedButton7Click();   // "Remove Chars:"
    void SpeedButton16Click();  // "Remove All From Chars:"
    void SpeedButton17Click();  // "Remove All to Chars:"
    void SpeedButton8Click();   // "Remove All Numbers:"
    void SpeedButton11Click();  // "Remove All Symbol:"
    void SpeedButton12Click();  // "Remove All Non Characters:"
    void SpeedButton15Click();  // "Remove Blank Lines"
    // Handlers of the page "Replace".
    void btnReplaceClick();
    void SpeedButton13Click();
    void SpeedButton14Click();
    // Handlers of the page "Case".
    void btnLowerClick();
    void btnUpperClick();
    void SpeedButton10Click();  // "Title Case"
    // Handlers of the page "Move/Copy".
    void SpeedButton3Click();  // "Copy"
    void SpeedButton6Click();  // "Move"
    // Handlers of the page "Other".
    void btnMergeClick();
    void btnDupClick();
    void btnEmptyClick();
    // Handlers of the page "Lines".
    void btnKeepLinesClick();    // "Keep Matching Lines"
    void btnRemoveLinesClick();  // "Remove Matching Lines"
    void btnSortLinesClick();
    void btnReverseLinesClick();
    void btnShuffleLinesClick();
    void btnTrimClick();
    void btnRemoveDuplicatesClick();
    void btnCountDuplicatesClick();
    // Finding rows; the find bar has its own handlers.
    void GoToRowClick();  // Ctrl+G

    // Controls.
    QMenuBar* MainMenu1 = nullptr;
    QAction* help1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* RecipeMenu = nullptr;
    QAction* actSaveRecipe = nullptr;
    QAction* actRunRecipe = nullptr;
    QFrame* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // The pages, each built when its tab is first shown or it is first asked for.
    TAddPage* TabSheet2();       // "Add"
    TDeletePage* TabSheet3();    // "Delete"
    TReplacePage* TabSheet4();   // "Replace"
    TCasePage* TabSheet5();      // "Case"
    TMoveCopyPage* TabSheet1();  // "Move/Copy"
    TOtherPage* TabSheet6();     // "Other"
    TLinesPage* TabSheet7();     // "Lines"
    QFrame* Panel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtnUndo = nullptr;
    QPushButton* BitBtnRedo = nullptr;
    QFrame* Panel3 = nullptr;
    TLineGridView* VT = nullptr;
    /// Edits and views single rows of VT.
    TRowEditor* RowEditor = nullptr;
    TFindBar* FindBar = nullptr;
    TStatusPanel* StatusBar1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    /// A field's text as bytes of the list's encoding.
    std::string FieldBytes(const QString& text) const {
        return stravo::FieldBytes(text, lines_.Encoding());
    }
    QWidget* BuildOperationPanel(QWidget* parent);
    /// A tab whose page, once built, is named `name` and connected by `connectPage`.
    template <class Page>
    TLazyPage* AddTab(const char* name, const char* caption, void (TForm1::*connectPage)());
    /// The tool buttons, then the grid, follow `last` in the Tab order.
    void PlaceInTabOrderAfter(QWidget* last);
    QWidget* BuildToolPanel(QWidget* parent);
    QWidget* BuildGridPanel(QWidget* parent);
    void BuildMenu();
    void PlaceToolButtons();
    void ConnectHandlers();
    /// The keys Ctrl+O, Ctrl+S, F1 and the close keystroke, and the tooltips that name them.
    void ConnectShortcuts();
    void ConnectStatusBar();
    /// The keys Ctrl+F, F3, Shift+F3 and Ctrl+G.
    void ConnectFind();
    /// The status bar as the list and the choices now stand.
    void ShowStatus();
    /// Makes the page's text fields refuse characters the document's encoding cannot hold.
    void GuardTyping(QWidget& page);
    /// Says on the status bar that character `c` cannot be typed.
    void NoteUnencodable(const QString& c);
    /// LoadFiles inside one update bracket.
    std::vector<TLoadProblem> LoadFilesAsOneStep(const QStringList& paths);
    /// Appends the lines of one file: Loaded, or why it was skipped (`notes` tell whether
    /// the path names a folder). A failure to read it passes on.
    TLoadResult LoadFile(const QString& path, TLoadNotes& notes);
    /// Adds `note` after the status bar's note of this action.
    void AddNote(const QString& note);
    /// The file a save writes, asked about if it exists: none when cancelled. A bare name
    /// saved with `suffixFilter` gets `suffix`.
    std::optional<QString> ChooseSaveTarget(const QString& filters = kOpenFileFilters,
                                            const QString& suffixFilter = kTextFileFilter,
                                            const QString& suffix = QStringLiteral(".txt"));
    // Each page's buttons to their handlers, one function per page.
    void ConnectAddPage();
    void ConnectDeletePage();
    void ConnectReplacePage();
    void ConnectCasePage();
    void ConnectMoveCopyPage();
    void ConnectOtherPage();
    void ConnectLinesPage();
    void ConnectLinesOrder();  // the page's groups of order, trimming and duplicates
    /// Names the fields of the pattern command about to run, in their usual colours: a
    /// failure of its pattern or replacement marks the one it lies in.
    void WatchPatternFields(QLineEdit* pattern, QLineEdit* replacement);
    /// Says on the status bar why a pattern command failed, and marks its field.
    void ShowPatternFailure(const TPatternFailure& failure);
    void CentreOnScreen();

    TLazyPage* addTab_ = nullptr;
    TLazyPage* deleteTab_ = nullptr;
    TLazyPage* replaceTab_ = nullptr;
    TLazyPage* caseTab_ = nullptr;
    TLazyPage* moveCopyTab_ = nullptr;
    TLazyPage* otherTab_ = nullptr;
    TLazyPage* linesTab_ = nullptr;
    // The fields of the pattern command running, while one runs.
    QLineEdit* patternField_ = nullptr;
    QLineEdit* replacementField_ = nullptr;
    // The list outlives the model that listens to it.
    TLineList lines_;
    TRecipeLog recipeLog_;
    TLineGridModel gridModel_;
    std::unique_ptr<TShell> shell_;
    THelpWindow* helpWindow_ = nullptr;  // made on the first "Help"
    bool shown_ = false;
    // The folder in which the dialogs start: that of the last file loaded or saved.
    QString lastFolder_;
    TProgressTiming progressTiming_;
    TWorkProgress* work_ = nullptr;  // the meter of the action running
};

}  // namespace stravo
