#pragma once

#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <memory>
#include <type_traits>

#include "handler_guard.h"
#include "line_grid_model.h"
#include "line_list.h"
#include "shell.h"

class QAction;
class QFrame;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace stravo {

/// The main window: the tool panel, the grid of rows, the operation pages and the menu. It
/// owns the one line list. Every user action is one of its handlers, run through RunHandler.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    /// The filter of the open and save dialogs.
    static const QString kTextFileFilter;

    /// With no shell, the desktop's dialogs, message box and browser are used.
    explicit TForm1(std::unique_ptr<TShell> shell = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    TLineList& Lines() { return lines_; }
    /// The dialogs, the message box and the browser; the merge of a page uses OpenFile too.
    TShell& Shell() { return *shell_; }
    TLineGridModel& GridModel() { return gridModel_; }

    /// Connects `signal` of `sender` to `handler` (a member function of TForm1 or a callable
    /// with no arguments), run through RunHandler so that a failure ends it silently.
    template <class Sender, class Signal, class Handler>
    void Connect(Sender* sender, Signal signal, Handler handler) {
        ConnectHandler(sender, signal, this, [this, handler] {
            if constexpr (std::is_member_function_pointer_v<Handler>) {
                (this->*handler)();
            } else {
                handler();
            }
        });
    }

    // Handlers.
    void FormShow();
    void BitBtn1Click();  // "&Load File"
    void BitBtn2Click();  // "&Save as"
    void BitBtn3Click();  // "&Reset"
    void BitBtn5Click();  // "Exit"
    void help1Click();
    void About1Click();
    /// Loads the files of a drop in their order inside one update bracket; folders and paths
    /// that name no file are skipped, and a file that fails to load ends the drop.
    void HandleWindowMessage(const QList<QUrl>& urls);
    /// Appends the lines of one file; a failure to read it passes on.
    void LoadFile(const QString& path);

    // Controls.
    QMenuBar* MainMenu1 = nullptr;
    QAction* help1 = nullptr;
    QAction* About1 = nullptr;
    QFrame* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet2 = nullptr;  // "Add"
    QWidget* TabSheet3 = nullptr;  // "Delete"
    QWidget* TabSheet4 = nullptr;  // "Replace"
    QWidget* TabSheet5 = nullptr;  // "Case"
    QWidget* TabSheet1 = nullptr;  // "Move/Copy"
    QWidget* TabSheet6 = nullptr;  // "Other"
    QFrame* Panel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QFrame* Panel3 = nullptr;
    QTableView* VT = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QWidget* BuildOperationPanel(QWidget* parent);
    QWidget* BuildToolPanel(QWidget* parent);
    QWidget* BuildGridPanel(QWidget* parent);
    void BuildMenu();
    void PlaceToolButtons();
    void ConnectHandlers();
    void CentreOnScreen();

    // The list outlives the model that listens to it.
    TLineList lines_;
    TLineGridModel gridModel_;
    std::unique_ptr<TShell> shell_;
    bool shown_ = false;
};

}  // namespace stravo
