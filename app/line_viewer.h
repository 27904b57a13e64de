#pragma once

#include <QDialog>
#include <cstdint>

#include "document/line_list.h"

class QPlainTextEdit;

namespace stravo {

/// A read-only window over both texts of one row, for lines too long for the grid: a
/// wrapped plain-text view that scrolls, under the row's number. Escape closes it.
class TLineViewer final : public QDialog {
    Q_OBJECT

  public:
    /// Shows `oldText` and `newText` under their captions.
    TLineViewer(const QString& title, const QString& oldText, const QString& newText,
                QWidget* parent = nullptr);

    /// The view of both texts.
    QPlainTextEdit* Text() const { return text_; }

  private:
    QPlainTextEdit* text_;
};

/// Opens a TLineViewer over row `row` of `lines` in front of `window`, which it blocks until
/// closed; each text whole up to kViewerChars characters, else its start and its end.
/// Decodes that row alone.
TLineViewer* ShowRow(QWidget& window, const TLineList& lines, std::uint32_t row);

}  // namespace stravo
