#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>
#include <vector>

class QAbstractItemModel;
class QAccessibleInterface;
class QHelpEvent;
class QHeaderView;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace stravo {

struct TTextMark;

/// A flat grid of the rows of a model under a header of movable, resizable columns. It
/// keeps nothing per row: rows have one fixed height, the vertical scroll bar counts rows,
/// and each paint asks the model for the texts, fills, text colours and marked parts
/// (kTextMarkRole) of the visible cells only, so a model of millions of rows costs no more
/// than one of ten. One row at a time is the current row, highlighted across the row. A
/// cell's tooltip is the model's. The grid edits nothing itself: it asks for an edit of a row
/// (F2, or a double click on a cell the model calls editable) or a view of it (Space), and
/// keeps an editor that it is given over its cell.
class TLineGridView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit TLineGridView(QWidget* parent = nullptr);
    ~TLineGridView() override;
    TLineGridView(const TLineGridView&) = delete;
    TLineGridView& operator=(const TLineGridView&) = delete;

    /// Shows `model` (not owned; it may be destroyed first), or nothing for null.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    /// The column header above the rows; it owns the columns' order and widths.
    QHeaderView* header() const;

    /// The height of every row, in pixels: that of the cell font's lines and some room.
    int rowHeight() const { return rowHeight_; }

    /// The font of the cells: the grid's own, zoomed.
    const QFont& cellFont() const { return cellFont_; }
    /// The zoom of the cells' text, in percent of the grid's font.
    int zoomPercent() const;
    /// One step larger, one step smaller, back to the grid's font; the rows follow.
    void zoomIn();
    void zoomOut();
    void resetZoom();
    /// The row at viewport position `y`, or -1 above the first or past the last row.
    int rowAt(int y) const;
    /// The top of `row` in the viewport; it may lie outside it.
    int rowViewportPosition(int row) const;
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    /// With `fill`, the columns share the viewport's width, in equal parts at first; a column
    /// the user resizes keeps its new share of the width as the grid is resized.
    void setColumnsFillWidth(bool fill);
    /// Fits a column to the widest of its header and its cells in the visible rows.
    void resizeColumnToContents(int column);

    /// The highlighted row, or -1 for none.
    int currentRow() const { return currentRow_; }
    /// Highlights `row` (-1 or a row out of range: none) and scrolls it into view.
    void setCurrentRow(int row);

    void scrollToTop();
    void scrollToBottom();
    /// Scrolls as little as needed to show `row` whole.
    void scrollTo(int row);

    /// The cell of `row` and the logical `column` in viewport coordinates; it may lie outside
    /// the viewport.
    QRect cellRect(int row, int column) const;
    /// Keeps `editor` (a child of the viewport; null for none) over the cell of `row` and
    /// `column` as the grid scrolls and its columns change.
    void setCellEditor(QWidget* editor, int row, int column);

  signals:
    /// F2 on the current row, or a double click on an editable cell of `row`.
    void editRequested(int row);
    /// Space on the current row.
    void viewRequested(int row);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    int RowCount() const;
    /// The top of `row` in viewport pixels: the top row at the scroll bar's value, or at the
    /// end of the range the last row on the bottom edge.
    qint64 RowTop(qint64 row) const;
    /// The row at viewport position `bottom`, or the last row when `bottom` is past it.
    int LastVisibleRow(int bottom) const;
    /// Rows that fit the viewport whole; at least 1, so that paging always moves.
    int FullyVisibleRows() const;
    /// Places the header above the viewport and sets both scroll ranges.
    void UpdateGeometries();
    /// Gives every column its share of the viewport's width.
    void ShareWidth();
    /// Equal shares for the header's columns.
    void ResetShares();
    void UpdateScrollRanges();
    void SetCurrentRowQuietly(int row);
    /// The current cell as a screen reader knows it; null with no reader or no current row.
    QAccessibleInterface* ReaderCurrentCell();
    /// Tells a screen reader of the current cell: focused, when the grid has the focus.
    void AnnounceCurrentCell();
    /// Tells a screen reader that the current cell's text may have changed.
    void AnnounceCurrentText();
    /// Tells a screen reader that the rows changed: `type` of rows `first` to `last`.
    void AnnounceRows(int type, int first, int last);
    void UpdateRow(int row);
    /// Makes the row under the mouse current, if there is one.
    void SelectRowUnder(QMouseEvent& event);
    void PaintRows(const QRect& area);
    /// The style's focus frame around the current row, whose top is at `y`.
    void PaintFocusFrame(QPainter& painter, int y) const;
    QStyleOptionViewItem CellOption() const;
    /// Fills `option` with the text, fill and text colour of one cell, asked of the model now.
    void ReadCell(QStyleOptionViewItem& option, const QModelIndex& index) const;
    /// Paints one cell, with the model's mark behind part of its text if it has one.
    void PaintCell(QPainter& painter, QStyleOptionViewItem& option, const QModelIndex& index);
    /// Paints a cell whose text has the part `mark` marked: fill, mark, then text.
    void PaintMarkedCell(QPainter& painter, const QStyleOptionViewItem& option,
                         const TTextMark& mark);
    /// Shows the model's tooltip of the cell under `event`'s position.
    void ShowToolTip(const QHelpEvent& event);
    /// Places the cell editor over its cell.
    void PlaceEditor();

    // Model notifications.
    void RowsInserted(const QModelIndex& parent, int first, int last);
    void RowsRemoved(const QModelIndex& parent, int first, int last);
    void RowsReset();
    void LayoutChanged();

    /// Takes the grid's font at the zoom step `step` and sizes the rows to it.
    void ApplyZoom(int step);

    QHeaderView* header_ = nullptr;
    QPointer<QAbstractItemModel> model_;
    QFont cellFont_;
    int zoomStep_ = 0;  // steps from 100 percent
    int rowHeight_ = 0;
    int currentRow_ = -1;
    bool placingHeader_ = false;
    // Each column's width as a part of the viewport's, by logical index.
    std::vector<double> shares_;
    bool fillWidth_ = false;
    bool sharingWidth_ = false;  // the view itself is setting the widths
    QPointer<QWidget> editor_;
    int editorRow_ = -1;
    int editorColumn_ = -1;
};

}  // namespace stravo
