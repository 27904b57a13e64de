#pragma once

#include <QStatusBar>
#include <cstdint>

#include "document/file_encoding.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace stravo {

/// What the status bar shows of the document.
struct TDocumentStatus {
    std::uint32_t rows = 0;
    std::uint32_t changedRows = 0;
    /// The loaded file's name, "N files", or empty before the first load.
    QString files;
    /// The rows' form and line end.
    TTextFormat format;
    /// Steps that can be undone.
    std::size_t undoSteps = 0;
};

/// The status bar at the bottom of the window: the row count, the changed-row count, the steps
/// that can be undone, the loaded files and a note on the last action on the left; the
/// document's encoding and the line end of saved files on the right, each a button that offers
/// the choices (and the encoding's, the conversions). It shows what it is given and changes
/// nothing itself: the window connects the choices to its handlers.
class TStatusPanel : public QStatusBar {
    Q_OBJECT

  public:
    explicit TStatusPanel(QWidget* parent = nullptr);

    void Show(const TDocumentStatus& status);
    /// Shows a note on what the last action found or why it failed; empty clears it.
    void ShowNote(const QString& note);
    /// Shows the bar of long work, `done` of `total` along, and its Stop button.
    void ShowProgress(std::uint64_t done, std::uint64_t total);
    /// Hides the bar and its Stop button.
    void HideProgress();
    /// Shows what long work waits for in the place of the document's figures and the note,
    /// which are too narrow beside the Stop button; empty shows them again as they were.
    void ShowWait(const QString& wait);

    /// The caption of a line end on the status bar.
    static QString LineEndCaption(TLineEnd lineEnd);
    /// The name of an encoding as the status bar shows it.
    static QString EncodingCaption(TFileEncoding encoding);
    /// The choice of btnEncoding's menu for `encoding`.
    QAction* EncodingChoice(TFileEncoding encoding) const;

    QLabel* lblRows = nullptr;
    QLabel* lblChanged = nullptr;
    QLabel* lblUndo = nullptr;
    QLabel* lblFiles = nullptr;
    QLabel* lblNote = nullptr;
    /// What long work waits for, shown only while it waits.
    QLabel* lblWait = nullptr;
    /// Long work's progress and the button that stops it, shown only while it runs.
    QProgressBar* barProgress = nullptr;
    QPushButton* btnStop = nullptr;
    QToolButton* btnEncoding = nullptr;
    QToolButton* btnLineEnd = nullptr;
    // The choices of btnEncoding's and btnLineEnd's menus.
    QAction* actUtf8 = nullptr;
    QAction* actUtf8Bom = nullptr;
    QAction* actUtf16Le = nullptr;
    QAction* actUtf16Be = nullptr;
    QAction* actWindows1252 = nullptr;
    QAction* actConvertToUtf8 = nullptr;
    QAction* actConvertToWindows1252 = nullptr;
    QAction* actCrLf = nullptr;
    QAction* actLf = nullptr;
    QAction* actCr = nullptr;

  protected:
    /// A button of the bar that opens `menu` when clicked.
    QToolButton* AddMenuButton(const QString& name, const QString& hint, QMenu* menu);
};

}  // namespace stravo
