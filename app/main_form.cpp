#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/application_setup.h"
#include "app/encodable_text.h"
#include "app/failure_text.h"
#include "app/field_undo.h"
#include "app/find_bar.h"
#include "app/help_window.h"
#include "app/lazy_page.h"
#include "app/line_grid_view.h"
#include "app/load_notes.h"
#include "app/row_editor.h"
#include "app/status_panel.h"
#include "app/text_shaping.h"
#include "app/uabout.h"
#include "app/window_style.h"
#include "document/save_records.h"
#include "document/text_file.h"
#include "operations/add_page_ui.h"
#include "operations/button_picture_ui.h"
#include "operations/case_page_ui.h"
#include "operations/command_words.h"
#include "operations/delete_page_ui.h"
#include "operations/lines_page_ui.h"
#include "operations/move_copy_page_ui.h"
#include "operations/other_page_ui.h"
#include "operations/page_layout_ui.h"
#include "operations/replace_page_ui.h"

namespace stravo {

namespace {

constexpr int kWindowWidth = 819;
constexpr int kWindowHeight = 541;
constexpr int kToolPanelHeight = 57;
constexpr int kToolButtonTop = 7;
constexpr int kToolButtonWidth = 119;
constexpr int kNarrowToolButtonWidth = 100;
constexpr int kToolButtonHeight = 41;
constexpr int kOperationPanelWidth = 307;
// Every page fits the operation panel at this height, its buttons at their full size; the
// pages not yet built cannot say what they need, and the window's minimum size must not grow
// when they are.
constexpr int kOperationPanelMinimumHeight = 400;
// The sizes above fit an 11-pixel font; a larger one widens them in proportion.
constexpr double kLayoutFontPixels = 11;

/// `pixels` of the layout for an 11-pixel font, grown for the font of `widget`.
int ForFontOf(const QWidget& widget, int pixels) {
    const double scale = std::max(1.0, QFontInfo(widget.font()).pixelSize() / kLayoutFontPixels);
    return static_cast<int>(std::lround(pixels * scale));
}

// One local file is enough to accept a drag; HandleWindowMessage later leaves out the URLs that
// are not local. A null `data` counts as no files.
bool HasLocalFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

/// The last control of `page` that the Tab key reaches, in the window's focus chain.
QWidget* LastFocusableIn(QWidget& page) {
    // The focus chain is a ring through the whole window, so the walk stops at the first widget
    // outside the page. This needs the page's widgets to follow it without a break. The result
    // stays null when none of them takes the Tab key, and the caller must check for that.
    QWidget* last = nullptr;
    for (QWidget* widget = page.nextInFocusChain(); page.isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0) last = widget;
    }
    return last;
}

/// A panel with a 2-pixel frame: a lowered outer and a raised inner bevel.
QFrame* MakePanel(const QString& name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    return panel;
}

QPushButton* MakeToolButton(const QString& name, const QString& caption, TPicture picture,
                            QWidget* parent) {
    auto* button = new QPushButton(ButtonPicture(picture), caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

/// The file a save writes for the name typed: ".txt" is appended to a name without an
/// extension when the text filter was chosen; any other name is used as typed.
QString SaveTarget(const TSaveChoice& chosen, const QString& suffixFilter, const QString& suffix) {
    const QString name = QFileInfo(chosen.path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot + 1 < name.size();
    if (hasExtension || chosen.filter != suffixFilter) return chosen.path;
    return chosen.path + suffix;
}

/// What the status bar says of a file not loaded.
QString ProblemNote(const TForm1::TLoadProblem& problem) {
    // A failure and a skip are worded differently because they act differently: LoadFiles stops at
    // a failure but goes on after a skip.
    if (problem.failed) {
        return QStringLiteral("Cannot load %1: %2")
            .arg(QuotedFileName(problem.path), problem.reason);
    }
    return QStringLiteral("%1 skipped: %2").arg(QuotedFileName(problem.path), problem.reason);
}

/// `key` as the tooltip names it, in the platform's own words.
QString KeyName(const QKeySequence& key) { return key.toString(QKeySequence::NativeText); }

/// The program sets the window's style for the whole application; a window made without
/// that setup gives it to the widgets that need it itself.
void GiveWindowStyle(QWidget& widget) {
    if (qobject_cast<TWindowStyle*>(QApplication::style()) != nullptr) return;
    // QWidget::setStyle does not take ownership, so the style is made a child of the widget and is
    // deleted with it.
    auto* style = new TWindowStyle(QApplication::style()->name());
    style->setParent(&widget);
    widget.setStyle(style);
}

}  // namespace

const QString TForm1::kOpenFileFilters = QStringLiteral("TXT File (*.txt);;All files (*)");
const QString TForm1::kTextFileFilter = QStringLiteral("TXT File (*.txt)");

TForm1::TForm1(std::unique_ptr<TShell> shell, QWidget* parent)
    : QMainWindow(parent),
      gridModel_(lines_),
      shell_(shell ? std::move(shell) : std::make_unique<TDesktopShell>(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Stravo"));

    auto* client = new QWidget(this);
    // In the Tab key's order the tabs come first, then the shown page's controls, the tool
    // buttons and the grid (see PlaceInTabOrderAfter).
    QWidget* operations = BuildOperationPanel(client);
    QWidget* tools = BuildToolPanel(client);
    QWidget* grid = BuildGridPanel(client);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(grid, 1);
    body->addWidget(operations, 0);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tools, 0);
    column->addLayout(body, 1);
    setCentralWidget(client);
    StatusBar1 = new TStatusPanel(this);
    setStatusBar(StatusBar1);
    PlaceToolButtons();

    PlaceInTabOrderAfter(PageControl1);

    BuildMenu();
    ConnectHandlers();
    // The page shown first is built with the window.
    TabSheet2();
    ShowStatus();
    // A larger font makes a larger window, as far as the screen allows.
    QSize grown(ForFontOf(*this, kWindowWidth), ForFontOf(*this, kWindowHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        grown = grown.boundedTo(screen->availableGeometry().size());
    }
    resize(grown.expandedTo(QSize(kWindowWidth, kWindowHeight)));
    CentreOnScreen();
}

TForm1::~TForm1() = default;

QWidget* TForm1::BuildOperationPanel(QWidget* parent) {
    Panel1 = MakePanel(QStringLiteral("Panel1"), parent);
    Panel1->setMinimumHeight(ForFontOf(*Panel1, kOperationPanelMinimumHeight));
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("Commands"));
    addTab_ = AddTab<TAddPage>("TabSheet2", "Add", &TForm1::ConnectAddPage);
    deleteTab_ = AddTab<TDeletePage>("TabSheet3", "Delete", &TForm1::ConnectDeletePage);
    replaceTab_ = AddTab<TReplacePage>("TabSheet4", "Replace", &TForm1::ConnectReplacePage);
    caseTab_ = AddTab<TCasePage>("TabSheet5", "Case", &TForm1::ConnectCasePage);
    moveCopyTab_ = AddTab<TMoveCopyPage>("TabSheet1", "Move/Copy", &TForm1::ConnectMoveCopyPage);
    otherTab_ = AddTab<TOtherPage>("TabSheet6", "Other", &TForm1::ConnectOtherPage);
    linesTab_ = AddTab<TLinesPage>("TabSheet7", "Lines", &TForm1::ConnectLinesPage);
    PageControl1->setCurrentIndex(0);
    GiveWindowStyle(*PageControl1->tabBar());
    // Wide enough for the pages and for all seven tabs side by side.
    constexpr int kFrames = 12;
    Panel1->setFixedWidth(std::max(ForFontOf(*Panel1, kOperationPanelWidth),
                                   PageControl1->tabBar()->sizeHint().width() + kFrames));
    auto* fill = new QVBoxLayout(Panel1);
    fill->setContentsMargins(2, 2, 2, 2);
    fill->addWidget(PageControl1);
    return Panel1;
}

template <class Page>
TLazyPage* TForm1::AddTab(const char* name, const char* caption, void (TForm1::*connectPage)()) {
    auto build = [](QWidget* parent) -> QWidget* { return new Page(parent); };
    auto ready = [this, name, connectPage](QWidget& page) {
        page.setObjectName(QString::fromLatin1(name));
        (this->*connectPage)();
        GuardTyping(page);
        NameFieldsByTheirLabels(page);
        // Built after the window, the page's controls joined the end of the Tab order.
        if (QWidget* last = LastFocusableIn(page)) PlaceInTabOrderAfter(last);
    };
    auto* tab = new TLazyPage(build, ready, PageControl1);
    PageControl1->addTab(tab, QString::fromLatin1(caption));
    return tab;
}

TAddPage* TForm1::TabSheet2() { return static_cast<TAddPage*>(addTab_->Get()); }
TDeletePage* TForm1::TabSheet3() { return static_cast<TDeletePage*>(deleteTab_->Get()); }
TReplacePage* TForm1::TabSheet4() { return static_cast<TReplacePage*>(replaceTab_->Get()); }
TCasePage* TForm1::TabSheet5() { return static_cast<TCasePage*>(caseTab_->Get()); }
TMoveCopyPage* TForm1::TabSheet1() { return static_cast<TMoveCopyPage*>(moveCopyTab_->Get()); }
TOtherPage* TForm1::TabSheet6() { return static_cast<TOtherPage*>(otherTab_->Get()); }
TLinesPage* TForm1::TabSheet7() { return static_cast<TLinesPage*>(linesTab_->Get()); }

// Each setTabOrder call moves its second widget to just behind its first, so the calls must run
// from the front of the chain to its end. The constructor starts the chain at the tab control.
// Each page built later starts it again at its own last control, which moves the buttons, grid and
// status bar behind that page.
void TForm1::PlaceInTabOrderAfter(QWidget* last) {
    setTabOrder(last, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn5);
    setTabOrder(BitBtn5, BitBtnUndo);
    setTabOrder(BitBtnUndo, BitBtnRedo);
    setTabOrder(BitBtnRedo, VT);
    setTabOrder(VT, StatusBar1->btnEncoding);
    setTabOrder(StatusBar1->btnEncoding, StatusBar1->btnLineEnd);
}

// The buttons are in no layout: they have no useful position until PlaceToolButtons sets one. A
// new button must be added there, and also in PlaceInTabOrderAfter if the Tab key is to reach it
// in its turn.
QWidget* TForm1::BuildToolPanel(QWidget* parent) {
    Panel2 = MakePanel(QStringLiteral("Panel2"), parent);
    BitBtn1 = MakeToolButton(QStringLiteral("BitBtn1"), QStringLiteral("&Load File"),
                             TPicture::Open, Panel2);
    BitBtn2 = MakeToolButton(QStringLiteral("BitBtn2"), QStringLiteral("&Save as"), TPicture::Save,
                             Panel2);
    BitBtn3 = MakeToolButton(QStringLiteral("BitBtn3"), QStringLiteral("&Reset"), TPicture::Reload,
                             Panel2);
    BitBtn5 =
        MakeToolButton(QStringLiteral("BitBtn5"), QStringLiteral("Exit"), TPicture::Close, Panel2);
    BitBtnUndo = MakeToolButton(QStringLiteral("BitBtnUndo"), QStringLiteral("Undo"),
                                TPicture::Undo, Panel2);
    BitBtnRedo = MakeToolButton(QStringLiteral("BitBtnRedo"), QStringLiteral("Redo"),
                                TPicture::Redo, Panel2);
    return Panel2;
}

QWidget* TForm1::BuildGridPanel(QWidget* parent) {
    Panel3 = MakePanel(QStringLiteral("Panel3"), parent);
    VT = new TLineGridView(Panel3);
    VT->setObjectName(QStringLiteral("VT"));
    VT->setAccessibleName(QStringLiteral("Rows"));
    VT->setModel(&gridModel_);
    VT->setColumnsFillWidth(true);
    RowEditor = new TRowEditor(
        *VT, lines_,
        [this](std::uint32_t row, const std::string& text) {
            RunCommand("edit-row", {std::to_string(row), text});
        },
        [this](const QString& note) { StatusBar1->ShowNote(note); },
        [this](const QString& c) { NoteUnencodable(c); }, this);
    FindBar = new TFindBar(lines_, gridModel_, *VT, Panel3);

    auto* fill = new QVBoxLayout(Panel3);
    fill->setContentsMargins(2, 2, 2, 2);
    fill->addWidget(VT);
    fill->addWidget(FindBar);
    return Panel3;
}

void TForm1::BuildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    GiveWindowStyle(*MainMenu1);
    help1 = MainMenu1->addAction(QStringLiteral("&Help"));
    help1->setObjectName(QStringLiteral("help1"));
    About1 = MainMenu1->addAction(QStringLiteral("&About"));
    About1->setObjectName(QStringLiteral("About1"));
    RecipeMenu = MainMenu1->addMenu(QStringLiteral("Re&cipe"));
    RecipeMenu->setObjectName(QStringLiteral("RecipeMenu"));
    GiveWindowStyle(*RecipeMenu);
    actSaveRecipe = RecipeMenu->addAction(QStringLiteral("&Save Recipe\u2026"));
    actSaveRecipe->setObjectName(QStringLiteral("actSaveRecipe"));
    actSaveRecipe->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    actSaveRecipe->setStatusTip(
        QStringLiteral("Save the commands that made the rows since the last load"));
    actRunRecipe = RecipeMenu->addAction(QStringLiteral("&Run Recipe\u2026"));
    actRunRecipe->setObjectName(QStringLiteral("actRunRecipe"));
    actRunRecipe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    actRunRecipe->setStatusTip(QStringLiteral("Run the commands of a recipe file on the rows"));
}

void TForm1::OpenMenu() {
    // As a press and release of Alt does: the menu bar takes the keys, its first item lit.
    MainMenu1->setFocus(Qt::MenuBarFocusReason);
    // The first action is `help1`, added by BuildMenu. constFirst needs a list that is not empty,
    // so the menu must keep at least one item.
    MainMenu1->setActiveAction(MainMenu1->actions().constFirst());
}

/// The tool buttons at their places; a font that needs more room widens a button and moves
/// the buttons after it, keeping the gaps, and the panel grows to fit.
void TForm1::PlaceToolButtons() {
    // `left` and `width` are the planned place of a button, from which the gaps are worked out.
    // The entries must stay in order from left to right, because each position builds on the one
    // before: Reset therefore comes before Save as.
    struct TPlace {
        QPushButton* button;
        int left;
        int width;
    };
    // Undo and Redo, with their short captions, are narrower, so that the window keeps its
    // width.
    const std::array<TPlace, 6> places = {{
        {BitBtn1, 12, kToolButtonWidth},
        {BitBtn3, 148, kToolButtonWidth},
        {BitBtn2, 284, kToolButtonWidth},
        {BitBtn5, 421, kToolButtonWidth},
        {BitBtnUndo, 557, kNarrowToolButtonWidth},
        {BitBtnRedo, 674, kNarrowToolButtonWidth},
    }};
    // All buttons share the height of the tallest one, and never go below the planned height.
    int height = kToolButtonHeight;
    for (const TPlace& place : places) {
        height = std::max(height, place.button->sizeHint().height());
    }
    // `right` is where the previous button really ends, `previousEnd` where it was planned to end.
    // If BitBtn1 needs 150 pixels instead of 119, it ends at 162, not 131. The planned gap to
    // BitBtn3 is 148 - 131 = 17, so BitBtn3 moves from 148 to 179. When nothing needs more room,
    // each button lands exactly on its `left`.
    int right = 0;
    int previousEnd = 0;
    for (const TPlace& place : places) {
        const int gap = place.left - previousEnd;
        const int x = std::max(place.left, right + gap);
        const int width = std::max(place.width, place.button->sizeHint().width());
        place.button->setGeometry(x, kToolButtonTop, width, height);
        right = x + width;
        previousEnd = place.left + place.width;
    }
    // Buttons 50 high make the panel 57 + 9 = 66 high. At the planned widths the last button ends
    // at 774, and the left margin of 12 repeated on the right gives a minimum width of 786.
    Panel2->setFixedHeight(kToolPanelHeight + (height - kToolButtonHeight));
    // The window is never so narrow that it cuts off a tool button: the same margin on its
    // right.
    Panel2->setMinimumWidth(right + places.front().left);
}

void TForm1::ConnectHandlers() {
    Connect(BitBtn1, &QPushButton::clicked, &TForm1::BitBtn1Click);
    Connect(BitBtn2, &QPushButton::clicked, &TForm1::BitBtn2Click);
    Connect(BitBtn3, &QPushButton::clicked, &TForm1::BitBtn3Click);
    Connect(BitBtn5, &QPushButton::clicked, &TForm1::BitBtn5Click);
    Connect(BitBtnUndo, &QPushButton::clicked, &TForm1::BitBtnUndoClick);
    Connect(BitBtnRedo, &QPushButton::clicked, &TForm1::BitBtnRedoClick);
    Connect(help1, &QAction::triggered, &TForm1::help1Click);
    Connect(About1, &QAction::triggered, &TForm1::About1Click);
    Connect(actSaveRecipe, &QAction::triggered, &TForm1::SaveRecipeClick);
    Connect(actRunRecipe, &QAction::triggered, &TForm1::RunRecipeClick);
    ConnectShortcuts();
    ConnectStatusBar();
    ConnectFind();
}

void TForm1::ConnectShortcuts() {
    auto addKey = [this](const QList<QKeySequence>& keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        addAction(action);
        Connect(action, &QAction::triggered, handler);
    };
    const QKeySequence openKey(Qt::CTRL | Qt::Key_O);
    const QKeySequence saveKey(Qt::CTRL | Qt::Key_S);
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    addKey({openKey}, &TForm1::BitBtn1Click);
    addKey({saveKey}, &TForm1::BitBtn2Click);
    addKey(closeKeys, &TForm1::BitBtn5Click);
    addKey({QKeySequence(Qt::Key_F10)}, &TForm1::OpenMenu);
    const QKeySequence undoKey(Qt::CTRL | Qt::Key_Z);
    const QKeySequence redoKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    addKey({undoKey}, &TForm1::BitBtnUndoClick);
    addKey({redoKey, QKeySequence(Qt::CTRL | Qt::Key_Y)}, &TForm1::BitBtnRedoClick);
    // The grid's text zooms as in a browser: Ctrl+= too, which needs no Shift where plus does.
    addKey({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
           [this] { VT->zoomIn(); });
    addKey({QKeySequence(QKeySequence::ZoomOut)}, [this] { VT->zoomOut(); });
    addKey({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { VT->resetZoom(); });
    help1->setShortcut(QKeySequence(Qt::Key_F1));

    const auto hint = [](const char* text, const QKeySequence& key) {
        return QStringLiteral("%1 (%2)").arg(QLatin1String(text), KeyName(key));
    };
    BitBtn1->setToolTip(hint("Load one or more text files", openKey));
    BitBtn2->setToolTip(hint("Save the New Line texts to a file", saveKey));
    BitBtn3->setToolTip(
        hint("Bring every New Line back to its Old Line", QKeySequence(Qt::ALT | Qt::Key_R)));
    if (!closeKeys.isEmpty()) BitBtn5->setToolTip(hint("Close the program", closeKeys.first()));
    BitBtnUndo->setToolTip(hint("Take back the last change to the rows", undoKey));
    BitBtnRedo->setToolTip(hint("Make the change taken back last again", redoKey));
    help1->setToolTip(hint("Open the user guide", help1->shortcut()));
    About1->setToolTip(
        hint("Who made the program, and its version", QKeySequence(Qt::ALT | Qt::Key_A)));
}

void TForm1::ConnectStatusBar() {
    Connect(&gridModel_, &TLineGridModel::Refreshed, &TForm1::ShowStatus);
    // After a change to the rows, Ctrl+Z in a field takes back that change, not the typing
    // before it.
    Connect(&gridModel_, &TLineGridModel::Refreshed, [this] { EndFieldUndoHistories(*this); });
    // These choices go straight to SetFileEncoding. The two convert actions below go through
    // ConvertRows instead, because a conversion of the rows can be refused and the user must then
    // be told which row was the cause.
    for (const TFileEncoding encoding :
         {TFileEncoding::Utf8, TFileEncoding::Utf8Bom, TFileEncoding::Utf16Le,
          TFileEncoding::Utf16Be, TFileEncoding::Windows1252}) {
        Connect(StatusBar1->EncodingChoice(encoding), &QAction::triggered,
                [this, encoding] { lines_.SetFileEncoding(encoding); });
    }
    Connect(StatusBar1->actConvertToUtf8, &QAction::triggered,
            [this] { ConvertRows(TTextEncoding::Utf8); });
    Connect(StatusBar1->actConvertToWindows1252, &QAction::triggered,
            [this] { ConvertRows(TTextEncoding::Windows1252); });
    Connect(StatusBar1->actCrLf, &QAction::triggered, [this] { SetLineEnd(TLineEnd::CrLf); });
    Connect(StatusBar1->actLf, &QAction::triggered, [this] { SetLineEnd(TLineEnd::Lf); });
    Connect(StatusBar1->actCr, &QAction::triggered, [this] { SetLineEnd(TLineEnd::Cr); });
}

// Runs once for each page, when it is built, and covers the line edits that exist at that moment;
// a field added to the page later is not guarded. The encoding is asked for through a function
// rather than passed as a value, so pages built before a conversion follow the new encoding.
void TForm1::GuardTyping(QWidget& page) {
    for (QLineEdit* edit : page.findChildren<QLineEdit*>()) {
        PassUndoKeysWhenDone(*edit);
        ShapeTyping(*edit);
        if (edit->validator() != nullptr) continue;  // a number field takes digits only
        RefuseUnencodableTyping(
            *edit, [this] { return lines_.Encoding(); },
            [this](const QString& c) { NoteUnencodable(c); });
    }
}

void TForm1::NoteUnencodable(const QString& c) {
    StatusBar1->ShowNote(QStringLiteral("\u00AB%1\u00BB cannot be typed: %2 has no such character")
                             .arg(c, TStatusPanel::EncodingCaption(lines_.Format().encoding)));
}

void TForm1::ConvertRows(TTextEncoding to) {
    try {
        RunCommand("convert", {std::string(EncodingWord(to))});
        StatusBar1->ShowNote({});
    } catch (const TRowDoesNotFit& error) {
        StatusBar1->ShowNote(
            QStringLiteral("Nothing converted: row %1 holds a character that Windows-1252 lacks")
                .arg(QLocale().toString(static_cast<qulonglong>(error.Index()) + 1)));
    }
}

// Reads everything afresh from the list, so it can be called at any time after the status bar and
// tool buttons exist. With no source file the name stays empty, with one it is the file name
// without its folder, and with more only their number is shown.
void TForm1::ShowStatus() {
    TDocumentStatus status;
    status.rows = lines_.LineCount();
    status.changedRows = lines_.ChangedCount();
    const std::vector<std::string>& files = lines_.SourceFiles();
    if (files.size() == 1) {
        status.files =
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(files.front()))).fileName();
    }
    if (files.size() > 1) status.files = QStringLiteral("%1 files").arg(files.size());
    status.format = lines_.Format();
    status.undoSteps = lines_.UndoCount();
    StatusBar1->Show(status);
    // Only the buttons are disabled. The keyboard shortcuts have actions of their own that stay
    // enabled, so the Undo and Redo handlers can also run when the count is 0.
    BitBtnUndo->setEnabled(lines_.UndoCount() != 0);
    BitBtnRedo->setEnabled(lines_.RedoCount() != 0);
}

// Adds to the note already shown instead of replacing it, so whoever starts a new series must
// clear the note first, as LoadFiles does.
void TForm1::AddNote(const QString& note) {
    if (note.isEmpty()) return;
    // The notes of a drop's files follow one another.
    const QString before = StatusBar1->lblNote->text();
    StatusBar1->ShowNote(before.isEmpty() ? note : before + QStringLiteral(" \u2014 ") + note);
}

void TForm1::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // The size it will have when shown: the layout may need more than was asked for.
    const QSize shown = size().expandedTo(minimumSizeHint());
    const QPoint corner = area.center() - QPoint(shown.width() / 2, shown.height() / 2);
    move(std::max(corner.x(), area.left()), std::max(corner.y(), area.top()));
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window can be shown more than once, but FormShow must run only the first time. The flag is
    // set before the call, so a failure inside FormShow does not make it run again.
    if (shown_) return;
    shown_ = true;
    RunHandler(this, [this] { FormShow(); });
}

// Drops are accepted from the first show on, not while the window is being built.
void TForm1::FormShow() {
    setWindowTitle(QStringLiteral("Stravo %1").arg(QLatin1String(kProgramVersion)));
    setAcceptDrops(true);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

// The closures hold `urls` by reference, so they must run before this function returns and may not
// be queued for later.
void TForm1::dropEvent(QDropEvent* event) {
    if (!HasLocalFiles(event->mimeData())) return;
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    RunHandler(this, [this, &urls] { RunAction([&] { HandleWindowMessage(urls); }); });
}

void TForm1::HandleWindowMessage(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
    LoadFiles(paths);
}

std::vector<TForm1::TLoadProblem> TForm1::LoadFiles(const QStringList& paths) {
    // The commands before a load did not make the rows it adds: a recipe starts after it.
    const std::uint64_t steps = lines_.StepCount();
    std::vector<TLoadProblem> problems = LoadFilesAsOneStep(paths);
    recipeLog_.RecordLoad(lines_.StepCount() != steps);
    return problems;
}

std::vector<TForm1::TLoadProblem> TForm1::LoadFilesAsOneStep(const QStringList& paths) {
    TUpdateGuard guard(lines_);
    StatusBar1->ShowNote({});
    std::vector<TLoadProblem> problems;
    for (const QString& path : paths) {
        TLoadProblem problem{path, {}, false};
        try {
            TLoadNotes notes;
            const TLoadResult result = LoadFile(path, notes);
            if (result == TLoadResult::NoSuchFile) problem.reason = QStringLiteral("no such file");
            if (result == TLoadResult::NotRegularFile) {
                problem.reason = notes.isFolder ? QStringLiteral("it is a folder")
                                                : QStringLiteral("not a regular file");
            }
        } catch (const TWorkCancelled&) {
            throw;  // the whole action ends, every file of it taken back
        } catch (...) {
            problem.reason = FailureReason(std::current_exception());
            problem.failed = true;
        }
        if (problem.reason.isEmpty()) continue;
        AddNote(ProblemNote(problem));
        problems.push_back(problem);
        if (problem.failed) break;  // the files after it are not loaded
    }
    return problems;
}

TLoadResult TForm1::LoadFile(const QString& path, TLoadNotes& notes) {
    // One bracket around the load and the note of its name: the status bar shows both.
    TUpdateGuard guard(lines_);
    const TLoadResult result = stravo::LoadFile(lines_, LocalPath(path), &notes);
    if (result != TLoadResult::Loaded) return result;
    lastFolder_ = QFileInfo(path).absolutePath();
    AddNote(LoadNote(QFileInfo(path).fileName(), notes, lines_.Encoding()));
    return result;
}

void TForm1::BitBtn1Click() {
    const QStringList paths = shell_->OpenFiles(kOpenFileFilters, lastFolder_);
    // An empty list means nothing was chosen. LoadFiles is not called then, because it would clear
    // the current note. Its result is not needed here, as each problem is already in the status
    // bar.
    if (!paths.isEmpty()) LoadFiles(paths);
}

std::optional<QString> TForm1::ChooseSaveTarget(const QString& filters, const QString& suffixFilter,
                                                const QString& suffix) {
    QString start = lastFolder_;
    for (;;) {
        const std::optional<TSaveChoice> chosen = shell_->SaveFile(filters, start);
        if (!chosen) return std::nullopt;
        const QString target = SaveTarget(*chosen, suffixFilter, suffix);
        // One question, about the file that will be written; "No" goes back to the dialog.
        if (!QFileInfo::exists(target) || shell_->AskReplace(target)) return target;
        start = target;
    }
}

// Runs at program start before files are loaded, and again before each save. All recovered saves
// go into one message, and a single failed recovery turns the whole message into an error.
void TForm1::ReportUnfinishedSaves() {
    const std::vector<TRecoveredSave> found = RecoverUnfinishedSaves();
    if (found.empty()) return;
    QString text = QStringLiteral("Saves that did not finish were found:");
    bool failed = false;
    for (const TRecoveredSave& save : found) {
        text += QStringLiteral("\n\n") + QString::fromLocal8Bit(DescribeRecoveredSave(save));
        failed = failed || save.outcome == TRecoveredSave::TOutcome::Failed;
    }
    if (failed) {
        shell_->ShowError(text);
    } else {
        shell_->ShowMessage(text);
    }
}

void TForm1::BitBtn2Click() {
    const std::optional<QString> target = ChooseSaveTarget();
    if (!target) return;
    // Comes before the write, so that what an earlier save left behind is dealt with before this
    // one touches a file.
    ReportUnfinishedSaves();
    // The two named exceptions must be caught before the general handler, which would otherwise
    // take them and lose their special messages. Each handler returns, so the folder is remembered
    // and success reported only after a complete write.
    try {
        WriteNewLines(LocalPath(*target), lines_);
    } catch (const TWorkCancelled&) {
        StatusBar1->ShowNote(QStringLiteral("Stopped: nothing was saved."));
        return;
    } catch (const TTornFileError& e) {
        // The file may be part new, part old: the user must know where the old text is.
        shell_->ShowError(
            QStringLiteral("Cannot save %1:\n%2\n\nThe file may now be part new, part old. "
                           "Its old text is kept in:\n%3")
                .arg(QuotedFileName(*target), QString::fromLocal8Bit(e.Reason()),
                     QString::fromLocal8Bit(e.CopyPath())));
        return;
    } catch (...) {
        shell_->ShowError(
            QStringLiteral("Cannot save %1:\n%2")
                .arg(QuotedFileName(*target), FailureReason(std::current_exception())));
        return;
    }
    lastFolder_ = QFileInfo(*target).absolutePath();
    shell_->ShowMessage(QStringLiteral("Rename Completed!"));
}

void TForm1::BitBtn3Click() { RunCommand("reset", {}); }

void TForm1::BitBtn5Click() { close(); }

void TForm1::BitBtnUndoClick() {
    // A step kept as its command runs that command again: long work, shown as any other.
    RunAction([this] {
        if (lines_.Undo()) recipeLog_.Undone();
    });
}

void TForm1::BitBtnRedoClick() {
    RunAction([this] {
        if (lines_.Redo()) recipeLog_.Redone();
    });
}

void TForm1::help1Click() {
    // One window, made when first asked for and shown again after it is closed.
    if (helpWindow_ == nullptr) helpWindow_ = new THelpWindow(this);
    helpWindow_->ShowBeside(*this);
}

// exec returns only when the dialog is closed, so the dialog can live on the stack and a new one
// is made for each request.
void TForm1::About1Click() {
    TFMAbout dialog;
    dialog.exec();
}

}  // namespace stravo
