/*
 * Builds the bar and its two menus once, in the constructor; after that the methods change only
 * texts, check marks and visibility. The labels stand on the left in the order they are added, the
 * progress widgets and menu buttons on the right. Show spreads one TDocumentStatus over the
 * labels, buttons and menu checks. ShowProgress and ShowWait work apart from each other, each with
 * its own call to undo it. No signal is connected here, so the public actions and btnStop do
 * nothing until a caller connects them.
 */
#include "app/status_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace stravo {

namespace {

// Room on either side of a field's text, so that neighbouring fields do not run together.
constexpr int kFieldMargin = 6;
// The progress bar's steps: fine enough to move smoothly on any width.
constexpr int kProgressSteps = 1000;
constexpr int kProgressWidth = 160;

// The parent owns the label, so nothing here deletes it. The margins are added at the left and
// right only, which keeps the bar's height.
QLabel* MakeLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setContentsMargins(kFieldMargin, 0, kFieldMargin, 0);
    return label;
}

// The locale groups the digits: with English settings 1 gives "1 row", 0 gives "0 rows" and 1234
// gives "1,234 rows". Both words are read as Latin-1, so a caption outside it needs another string
// type.
QString Count(std::size_t n, const char* one, const char* many) {
    return QLocale().toString(static_cast<qulonglong>(n)) + QLatin1Char(' ') +
           QLatin1String(n == 1 ? one : many);
}

// An action group is exclusive by default, so checking one choice unchecks the one before it. Each
// menu therefore needs a group of its own, or a line end would uncheck the encoding.
QAction* AddChoice(QMenu& menu, QActionGroup& group, const QString& caption) {
    QAction* action = menu.addAction(caption);
    action->setCheckable(true);
    group.addAction(action);
    return action;
}

}  // namespace

TStatusPanel::TStatusPanel(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    lblRows = MakeLabel(QStringLiteral("lblRows"), this);
    lblChanged = MakeLabel(QStringLiteral("lblChanged"), this);
    lblUndo = MakeLabel(QStringLiteral("lblUndo"), this);
    lblFiles = MakeLabel(QStringLiteral("lblFiles"), this);
    lblNote = MakeLabel(QStringLiteral("lblNote"), this);
    lblWait = MakeLabel(QStringLiteral("lblWait"), this);
    // A long file name or note is cut rather than widening the window.
    lblFiles->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(lblRows);
    addWidget(lblChanged);
    addWidget(lblUndo);
    // Spare width goes to the files and the note, one part to two; the three counts have no
    // stretch and keep the width of their text.
    addWidget(lblFiles, 1);
    addWidget(lblNote, 2);
    lblWait->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(lblWait, 1);
    // Hidden until ShowWait swaps it in for the other five labels; shown beside them it would take
    // a share of their width.
    lblWait->hide();

    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setRange(0, kProgressSteps);
    barProgress->setTextVisible(false);
    barProgress->setFixedWidth(kProgressWidth);
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setToolTip(QStringLiteral("Stops the work and leaves everything as it was (Esc)"));
    btnStop->setFocusPolicy(Qt::NoFocus);  // the focus stays where the work began
    btnStop->setAutoDefault(false);
    addPermanentWidget(barProgress);
    addPermanentWidget(btnStop);
    // Both would otherwise appear together with the bar, before any work has begun.
    HideProgress();

    // The panel is the menu's parent because a tool button does not take ownership of the menu set
    // on it. The group belongs to the menu and goes with it.
    auto* encodings = new QMenu(this);
    auto* encodingGroup = new QActionGroup(encodings);
    actUtf8 = AddChoice(*encodings, *encodingGroup, EncodingCaption(TFileEncoding::Utf8));
    actUtf8Bom = AddChoice(*encodings, *encodingGroup, EncodingCaption(TFileEncoding::Utf8Bom));
    actUtf16Le = AddChoice(*encodings, *encodingGroup, EncodingCaption(TFileEncoding::Utf16Le));
    actUtf16Be = AddChoice(*encodings, *encodingGroup, EncodingCaption(TFileEncoding::Utf16Be));
    actWindows1252 =
        AddChoice(*encodings, *encodingGroup, EncodingCaption(TFileEncoding::Windows1252));
    encodings->addSeparator();
    // The conversions are plain commands outside the group: they carry no check mark, and choosing
    // one leaves the checked encoding as it is until the next Show.
    actConvertToUtf8 = encodings->addAction(QStringLiteral("Convert to UTF-8"));
    actConvertToWindows1252 = encodings->addAction(QStringLiteral("Convert to Windows-1252"));
    btnEncoding = AddMenuButton(
        QStringLiteral("btnEncoding"),
        QStringLiteral("How the bytes of the rows stand for characters, and how a save writes "
                       "them"),
        encodings);

    auto* lineEnds = new QMenu(this);
    auto* lineEndGroup = new QActionGroup(lineEnds);
    actCrLf = AddChoice(*lineEnds, *lineEndGroup, QStringLiteral("CR LF (Windows)"));
    actLf = AddChoice(*lineEnds, *lineEndGroup, QStringLiteral("LF (Unix)"));
    actCr = AddChoice(*lineEnds, *lineEndGroup, QStringLiteral("CR (classic Mac)"));
    btnLineEnd = AddMenuButton(QStringLiteral("btnLineEnd"),
                               QStringLiteral("Line ends of saved files"), lineEnds);
    // Fills the bar from a default status, so that both buttons have a caption and each group has
    // a checked choice before any document is shown.
    Show({});
}

// Buttons line up from left to right in the order of the calls, after the progress widgets. Focus
// comes by Tab only, so a click on a button leaves it where it was. The popup mode opens the menu
// at once, with no default action needed.
QToolButton* TStatusPanel::AddMenuButton(const QString& name, const QString& hint, QMenu* menu) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);  // Space then opens its menu
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addPermanentWidget(button);
    return button;
}

// CrLf leaves the switch and shares the last return, so every path gives a caption. Without a
// default case, a compiler can warn when a new line end is not handled.
QString TStatusPanel::LineEndCaption(TLineEnd lineEnd) {
    switch (lineEnd) {
        case TLineEnd::Lf:
            return QStringLiteral("LF");
        case TLineEnd::Cr:
            return QStringLiteral("CR");
        case TLineEnd::CrLf:
            break;
    }
    return QStringLiteral("CR LF");
}

// The size is passed along because a string_view need not end in a null character.
QString TStatusPanel::EncodingCaption(TFileEncoding encoding) {
    const std::string_view name = FileEncodingName(encoding);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Valid once the constructor has made the actions. The result is never null from then on, which
// Show relies on; a new encoding needs both an action there and a case here.
QAction* TStatusPanel::EncodingChoice(TFileEncoding encoding) const {
    switch (encoding) {
        case TFileEncoding::Utf8:
            return actUtf8;
        case TFileEncoding::Utf8Bom:
            return actUtf8Bom;
        case TFileEncoding::Utf16Le:
            return actUtf16Le;
        case TFileEncoding::Utf16Be:
            return actUtf16Be;
        case TFileEncoding::Windows1252:
            break;
    }
    return actWindows1252;
}

// The tooltip repeats the note because the label may be cut when the window is narrow. An empty
// note clears both.
void TStatusPanel::ShowNote(const QString& note) {
    lblNote->setText(note);
    lblNote->setToolTip(note);
}

// A total of 0 shows an empty bar instead of dividing by zero, and a `done` beyond `total` counts
// as full. Working in double avoids the overflow that done * kProgressSteps could have in 64 bits.
void TStatusPanel::ShowProgress(std::uint64_t done, std::uint64_t total) {
    const double part =
        total == 0 ? 0.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    // The cast cuts the fraction off: 3 of 8 gives step 375, and 2 of 3 gives step 666.
    barProgress->setValue(static_cast<int>(part * kProgressSteps));
    barProgress->show();
    btnStop->show();
}

// Leaves a wait text standing; only ShowWait with an empty text brings the other labels back.
void TStatusPanel::HideProgress() {
    barProgress->hide();
    btnStop->hide();
}

// Only visibility changes for the five labels, so a Show or ShowNote during the wait still updates
// them, and the new texts appear once it ends.
void TStatusPanel::ShowWait(const QString& wait) {
    const bool waiting = !wait.isEmpty();
    for (QLabel* label : {lblRows, lblChanged, lblUndo, lblFiles, lblNote}) {
        label->setVisible(!waiting);
    }
    lblWait->setText(wait);
    lblWait->setVisible(waiting);
}

// The note is left alone, so it outlives a refresh of the figures.
void TStatusPanel::Show(const TDocumentStatus& status) {
    lblRows->setText(Count(status.rows, "row", "rows"));
    lblChanged->setText(Count(status.changedRows, "changed", "changed"));
    lblUndo->setText(Count(status.undoSteps, "step to undo", "steps to undo"));
    lblFiles->setText(status.files);
    QAction* encoding = EncodingChoice(status.format.encoding);
    // Checking from code emits toggled but not triggered, so a handler connected to triggered does
    // not take this for the user's choice.
    encoding->setChecked(true);
    // Taken from the menu entry, so the button and the checked choice read alike.
    btnEncoding->setText(encoding->text());
    const TLineEnd lineEnd = status.format.lineEnd;
    // Mixed line ends still check the one choice for `lineEnd`; only the caption tells, as in "CR
    // LF (mixed)".
    btnLineEnd->setText(LineEndCaption(lineEnd) +
                        (status.format.mixedLineEnds ? QStringLiteral(" (mixed)") : QString()));
    (lineEnd == TLineEnd::Lf ? actLf : lineEnd == TLineEnd::Cr ? actCr : actCrLf)->setChecked(true);
}

}  // namespace stravo
