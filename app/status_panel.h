#pragma once

#include <QStatusBar>
#include <cstdint>

#include "document/line_end.h"
#include "document/text_encoding.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace stravo {

/// What the status bar shows of the document.
struct TDocumentStatus {
    std::uint32_t rows = 0;
    std::uint32_t changedRows = 0;
    /// The loaded file's name, "N files", or empty before the first load.
    QString files;
    TLineEnd lineEnd = TLineEnd::CrLf;
    TTextEncoding encoding = TTextEncoding::Windows1252;
    /// Steps that can be undone.
    std::size_t undoSteps = 0;
};

/// The status bar at the bottom of the window: the row count, the changed-row count, the steps
/// that can be undone and the loaded files on the left; the document's encoding and the line end of
/// saved files on the right, each a button that offers the choices. It shows what it is given and
/// changes nothing itself: the window connects the choices to its handlers.
class TStatusPanel : public QStatusBar {
    Q_OBJECT

  public:
    explicit TStatusPanel(QWidget* parent = nullptr);

    void Show(const TDocumentStatus& status);

    /// The caption of a line end on the status bar.
    static QString LineEndCaption(TLineEnd lineEnd);

    QLabel* lblRows = nullptr;
    QLabel* lblChanged = nullptr;
    QLabel* lblUndo = nullptr;
    QLabel* lblFiles = nullptr;
    QToolButton* btnEncoding = nullptr;
    QToolButton* btnLineEnd = nullptr;
    // The choices of btnEncoding's and btnLineEnd's menus.
    QAction* actUtf8 = nullptr;
    QAction* actWindows1252 = nullptr;
    QAction* actCrLf = nullptr;
    QAction* actLf = nullptr;

  protected:
    /// A button of the bar that opens `menu` when clicked.
    QToolButton* AddMenuButton(const QString& name, const QString& hint, QMenu* menu);
};

}  // namespace stravo
