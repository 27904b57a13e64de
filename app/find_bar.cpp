/*
 * Finds the rows that match the typed text and moves the grid's current row among them. A change
 * of text, column or rows drops the stored matches through ForgetMatches; text and row changes
 * then wait on one shared timer, while a column change searches at once. Search and both steps go
 * through Match, which scans the rows only while matched_ is false, and a successful pass ends in
 * GoTo, which sets the row and updates the label. Whatever changes the input of a search must
 * therefore clear matched_ first.
 */
#include "app/find_bar.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <new>

#include "app/handler_guard.h"
#include "app/line_grid_model.h"
#include "app/line_grid_view.h"
#include "app/main_form.h"
#include "operations/button_picture_ui.h"

namespace stravo {

namespace {

QString Number(std::uint32_t n) { return QLocale().toString(static_cast<qulonglong>(n)); }

/// A button with a picture only; a screen reader calls it by its hint, less the key.
QToolButton* MakeButton(const QString& name, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    // Cuts the hint at the first " (": "Next matching row (F3)" is read out as "Next matching
    // row".
    button->setAccessibleName(hint.section(QStringLiteral(" ("), 0, 0));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TFindBar::TFindBar(TLineList& lines, TLineGridModel& model, TLineGridView& grid, QWidget* parent)
    : QFrame(parent), lines_(lines), grid_(grid) {
    setObjectName(QStringLiteral("FindBar"));
    auto* caption = new QLabel(QStringLiteral("Find:"), this);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("text in the rows, any case"));
    caption->setBuddy(edtFind);
    auto* in = new QLabel(QStringLiteral("in"), this);
    cmbColumn = new QComboBox(this);
    cmbColumn->setObjectName(QStringLiteral("cmbColumn"));
    cmbColumn->addItems({QStringLiteral("New Line"), QStringLiteral("Old Line")});
    cmbColumn->setToolTip(QStringLiteral("The text of the rows to look in"));
    in->setBuddy(cmbColumn);
    btnPrevious = MakeButton(QStringLiteral("btnPrevious"),
                             QStringLiteral("Previous matching row (Shift+F3)"), this);
    btnPrevious->setArrowType(Qt::UpArrow);
    btnNext = MakeButton(QStringLiteral("btnNext"), QStringLiteral("Next matching row (F3)"), this);
    btnNext->setArrowType(Qt::DownArrow);
    lblMatches = new QLabel(this);
    lblMatches->setObjectName(QStringLiteral("lblMatches"));
    btnClose = MakeButton(QStringLiteral("btnClose"), QStringLiteral("Close (Esc)"), this);
    btnClose->setIcon(ButtonPicture(TPicture::Close));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->addWidget(caption);
    row->addWidget(edtFind, 2);
    row->addWidget(in);
    row->addWidget(cmbColumn);
    row->addWidget(btnPrevious);
    row->addWidget(btnNext);
    row->addWidget(lblMatches, 1);
    row->addWidget(btnClose);

    typingPause_ = new QTimer(this);
    typingPause_->setSingleShot(true);
    typingPause_->setInterval(kTypingPause);
    // Hidden explicitly, so that showing the parent does not show the bar with it.
    hide();
    // Connected last, because filling the combo box above already changes its index and would run
    // the column's handler.
    ConnectHandlers(model);
}

void TFindBar::ConnectHandlers(TLineGridModel& model) {
    ConnectHandler(edtFind, &QLineEdit::textChanged, this, [this] {
        ForgetMatches();
        // Starting a running timer begins its interval anew, so a burst of keystrokes leads to one
        // search after the last of them.
        typingPause_->start();
    });
    ConnectHandler(typingPause_, &QTimer::timeout, this, [this] { Search(); });
    ConnectHandler(cmbColumn, &QComboBox::currentIndexChanged, this, [this] {
        ForgetMatches();
        Search();
    });
    ConnectHandler(btnNext, &QToolButton::clicked, this, [this] { FindNext(); });
    ConnectHandler(btnPrevious, &QToolButton::clicked, this, [this] { FindPrevious(); });
    ConnectHandler(btnClose, &QToolButton::clicked, this, [this] { Close(); });
    // Changed rows are searched again once the command is done, as if typed anew.
    ConnectHandler(&model, &TLineGridModel::Refreshed, this, [this] {
        ForgetMatches();
        // A hidden or empty bar only forgets its matches; the next step scans the rows again
        // through Match.
        if (!isHidden() && !edtFind->text().isEmpty()) typingPause_->start();
    });

    // Keys of the bar, wherever the focus is in it.
    auto addKeys = [this](const QList<QKeySequence>& keys, void (TFindBar::*handler)()) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        ConnectHandler(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    addKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, &TFindBar::FindNext);
    addKeys({QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)},
            &TFindBar::FindPrevious);
    addKeys({QKeySequence(Qt::Key_Escape)}, &TFindBar::Close);
}

void TFindBar::Open() {
    show();
    edtFind->setFocus(Qt::ShortcutFocusReason);
    edtFind->selectAll();
}

void TFindBar::Close() {
    // A timer left running would search from the hidden bar and move the grid's current row.
    typingPause_->stop();
    ForgetMatches();
    lblMatches->clear();
    hide();
    grid_.setFocus(Qt::ShortcutFocusReason);
}

void TFindBar::Search() {
    // Search also runs ahead of the timer, from a column change or a step; stopping it here
    // prevents a second run for the same text.
    typingPause_->stop();
    if (edtFind->text().isEmpty()) {
        ForgetMatches();
        lblMatches->clear();
        return;
    }
    if (!Match()) return;
    // The current row itself may match, so typing further letters stays on it for as long as it
    // does. A negative row means that none is current, and the search begins at row 0.
    const int current = grid_.currentRow();
    GoTo(matches_.FirstFrom(current < 0 ? 0 : static_cast<std::uint32_t>(current)));
}

bool TFindBar::ReadyToStep() {
    if (edtFind->text().isEmpty()) {
        Open();
        return false;
    }
    show();
    // Search already moves to a match for the new text; returning true as well would step past
    // that match at once.
    if (typingPause_->isActive()) {
        Search();
        return false;
    }
    return Match();
}

void TFindBar::FindNext() {
    if (!ReadyToStep()) return;
    const int current = grid_.currentRow();
    // Without a current row, After(0) would pass over a match in row 0, so FirstFrom(0) is asked
    // instead.
    GoTo(current < 0 ? matches_.FirstFrom(0) : matches_.After(static_cast<std::uint32_t>(current)));
}

void TFindBar::FindPrevious() {
    if (!ReadyToStep()) return;
    const int current = grid_.currentRow();
    GoTo(matches_.Before(current < 0 ? 0 : static_cast<std::uint32_t>(current)));
}

void TFindBar::ForgetMatches() {
    matches_ = TRowMatches();
    matched_ = false;
}

bool TFindBar::Match() {
    if (matched_) return true;
    const auto column =
        cmbColumn->currentIndex() == 1 ? TSearchColumn::OldLine : TSearchColumn::NewLine;
    try {
        // The text is turned into bytes of the document's encoding, so that it is compared with
        // the rows in the form they are stored in.
        matches_ = TRowMatches(lines_, column, FieldBytes(edtFind->text(), lines_.Encoding()));
    } catch (const std::bad_alloc&) {
        // matched_ stays false, so the next search or step tries the scan again.
        ForgetMatches();
        lblMatches->setText(QStringLiteral("Not enough memory to search the rows"));
        return false;
    }
    matched_ = true;
    return true;
}

void TFindBar::GoTo(std::optional<std::uint32_t> row) {
    // With no match the grid keeps its current row and only the label changes.
    if (row) grid_.setCurrentRow(static_cast<int>(*row));
    ShowPlace();
}

void TFindBar::ShowPlace() {
    // Tested before the current row is read: without a match GoTo has set no row, and a current
    // row of -1 would turn into a huge number in the cast below.
    if (matches_.Count() == 0) {
        lblMatches->setText(QStringLiteral("No row matches"));
        return;
    }
    const auto current = static_cast<std::uint32_t>(grid_.currentRow());
    lblMatches->setText(QStringLiteral("Row %1 of %2 matching")
                            .arg(Number(matches_.Ordinal(current)), Number(matches_.Count())));
}

}  // namespace stravo
