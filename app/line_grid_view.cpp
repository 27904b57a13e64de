/*
 * Draws a table model as a scrolling grid of rows of one height, reading cells from the model as
 * they are painted. The vertical scroll bar counts rows and the horizontal one pixels; RowTop and
 * rowAt turn rows into viewport positions and back, and the header gives the columns' places.
 * Painting, the mouse, tooltips and the cell editor all rest on these. Model signals first correct
 * currentRow_, then tell the screen reader, then set the scroll ranges and repaint. ApplyZoom sets
 * rowHeight_, by which the geometry code divides, so it has to run before that code does.
 */
#include "app/line_grid_view.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QBrush>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QToolTip>
#include <QVarLengthArray>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "app/line_grid_accessible.h"
#include "app/row_colours.h"
#include "app/text_mark.h"
#include "app/text_shaping.h"

namespace stravo {

namespace {

constexpr int kRowPadding = 6;
constexpr int kHorizontalStep = 20;
/// The width of the mark where text was only taken out.
constexpr int kPointMarkWidth = 2;
// The zoom steps, in percent of the grid's font, as a browser's.
constexpr std::array kZoomPercents = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
// The place of 100 percent in the table. zoomStep_ counts from here, so it runs from -5 (50
// percent) to 7 (300 percent).
constexpr int kUnzoomedStep = 5;
static_assert(kZoomPercents[kUnzoomedStep] == 100);

/// `font` at `percent` of its size, in pixels or points as it is given.
QFont Zoomed(QFont font, int percent) {
    if (percent == 100) return font;
    // A font given in points has a pixel size of -1. Pixel sizes are whole and at least 1, so 13
    // at 150 percent is 19.5 and becomes 20; point sizes keep their fraction.
    if (font.pixelSize() > 0) {
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(font.pixelSize() * percent / 100.0))));
    } else {
        font.setPointSizeF(font.pointSizeF() * percent / 100.0);
    }
    return font;
}

/// A header that measures its captions in its own font. The stock header measures them in
/// bold, for highlighted sections this grid never shows, and the bold face alone costs
/// noticeable time at program start.
class TGridHeader final : public QHeaderView {
  public:
    using QHeaderView::QHeaderView;

  protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        if (model() == nullptr) return {};
        // The style may still change the font; measuring before that would give the width of
        // another font.
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.fontMetrics = fontMetrics();
        option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

// A column to paint: `logical` is its number in the model, `x` its left edge in the viewport,
// negative when it is partly scrolled out to the left.
struct TPaintedColumn {
    int logical;
    int x;
    int width;
};

}  // namespace

TLineGridView::TLineGridView(QWidget* parent)
    : QAbstractScrollArea(parent), header_(new TGridHeader(Qt::Horizontal, this)) {
    InstallGridAccessibility();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // A file dragged over the grid belongs to the window.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Gives rowHeight_ its first value, which UpdateGeometries below needs to work out the visible
    // rows.
    ApplyZoom(0);

    header_->setSectionsMovable(true);
    header_->setSectionsClickable(false);
    header_->setSortIndicatorShown(false);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setFocusPolicy(Qt::NoFocus);
    header_->setAcceptDrops(false);
    connect(header_, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // A width the user gives a column becomes its share.
        const int total = viewport()->width();
        // ShareWidth's own resizing comes through here too; sharingWidth_ keeps its rounded widths
        // from being taken for the user's. A column dragged to 300 of 1200 pixels gets the share
        // 0.25, and the other columns keep theirs, so the shares need not add up to 1.
        if (fillWidth_ && !sharingWidth_ && isVisible() && total > 0 && column >= 0 &&
            static_cast<std::size_t>(column) < shares_.size()) {
            shares_[static_cast<std::size_t>(column)] = static_cast<double>(width) / total;
        }
        UpdateScrollRanges();
        PlaceEditor();
        viewport()->update();
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this] {
        PlaceEditor();
        viewport()->update();
    });
    connect(header_, &QHeaderView::sectionCountChanged, this, [this] {
        // The shares must match the new column count first, as ShareWidth does nothing while the
        // two differ.
        ResetShares();
        UpdateGeometries();
        ShareWidth();
        viewport()->update();
    });
    connect(header_, &QHeaderView::geometriesChanged, this, &TLineGridView::UpdateGeometries);
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this,
            &TLineGridView::resizeColumnToContents);
    UpdateGeometries();
}

TLineGridView::~TLineGridView() {
    // QWidget's destructor hides the header, whose signals must not reach this half-gone view.
    header_->disconnect(this);
    if (model_ != nullptr) model_->disconnect(this);
}

void TLineGridView::setModel(QAbstractItemModel* model) {
    if (model_ == model) return;
    // Otherwise the old model's row signals would go on moving the current row of the new one.
    if (model_ != nullptr) disconnect(model_, nullptr, this, nullptr);
    // Set before the header gets the model: the header then reports its new section count, and the
    // handler for that counts rows through model_.
    model_ = model;
    header_->setModel(model);
    if (model != nullptr) {
        connect(model, &QAbstractItemModel::dataChanged, this, [this] {
            viewport()->update();
            AnnounceCurrentText();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, &TLineGridView::RowsInserted);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TLineGridView::RowsRemoved);
        connect(model, &QAbstractItemModel::modelReset, this, &TLineGridView::RowsReset);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TLineGridView::LayoutChanged);
    }
    RowsReset();
    UpdateGeometries();
}

QAbstractItemModel* TLineGridView::model() const { return model_; }

QHeaderView* TLineGridView::header() const { return header_; }

int TLineGridView::RowCount() const { return model_ != nullptr ? model_->rowCount() : 0; }

// At least 1, so that Page Up and Page Down still move in a viewport lower than one row. A height
// of 250 with rows of 20 gives 12.
int TLineGridView::FullyVisibleRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

// Worked out in 64 bits, as a row number times the row height can pass the range of int. With 100
// rows of 20 pixels in a height of 250, the bar ends at 88. There row 99 stands at 230, row 88 at
// 10, and row 87 shows its lower half at -10. At any other value the bar's row stands at 0.
qint64 TLineGridView::RowTop(qint64 row) const {
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() == bar->maximum()) {
        // At the end the last row sits on the bottom edge, as in a table view.
        return (row - RowCount()) * rowHeight_ + viewport()->height();
    }
    return (row - bar->value()) * rowHeight_;
}

int TLineGridView::rowViewportPosition(int row) const {
    return static_cast<int>(std::clamp<qint64>(RowTop(row), INT_MIN, INT_MAX));
}

int TLineGridView::rowAt(int y) const {
    // Division rounds towards zero, so a place just above the top edge could otherwise pass for a
    // row.
    if (y < 0) return -1;
    // Row 0 stands at or above the top edge, so the distance is never negative.
    const qint64 row = (y - RowTop(0)) / rowHeight_;
    // Below the last row, and in an empty grid, there is no row. At the end of the 100 rows of 20
    // pixels in a height of 250, row 0 stands at -1750, so y = 15 gives 1765 / 20 = row 88.
    return row < RowCount() ? static_cast<int>(row) : -1;
}

// rowAt gives -1 where the rows end above `bottom`; the last row is then the answer, or -1 in an
// empty grid.
int TLineGridView::LastVisibleRow(int bottom) const {
    const int row = rowAt(bottom);
    return row >= 0 ? row : RowCount() - 1;
}

int TLineGridView::columnWidth(int column) const { return header_->sectionSize(column); }

void TLineGridView::setColumnWidth(int column, int width) { header_->resizeSection(column, width); }

// Takes the widest of the caption and the cells from the first row in view to the last, so the
// result depends on where the grid is scrolled. The new width passes through the sectionResized
// handler like a dragged one, and so can become the column's share.
void TLineGridView::resizeColumnToContents(int column) {
    if (model_ == nullptr || column < 0 || column >= header_->count()) return;
    int width = header_->sectionSizeHint(column);
    const int count = RowCount();
    if (count > 0) {
        const int first = std::max(0, rowAt(0));
        const int last = LastVisibleRow(viewport()->height() - 1);
        QStyleOptionViewItem option = CellOption();
        for (int row = first; row <= last; ++row) {
            ReadCell(option, model_->index(row, column));
            const QSize size =
                style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, {}, this);
            width = std::max(width, size.width());
        }
    }
    setColumnWidth(column, width);
}

int TLineGridView::zoomPercent() const {
    const int step = kUnzoomedStep + zoomStep_;
    return kZoomPercents[static_cast<std::size_t>(step)];
}

void TLineGridView::zoomIn() { ApplyZoom(zoomStep_ + 1); }

void TLineGridView::zoomOut() { ApplyZoom(zoomStep_ - 1); }

void TLineGridView::resetZoom() { ApplyZoom(0); }

// A step past either end of the table is held at that end, so zooming in at 300 percent stays
// there. Step 2 is entry 7, 125 percent.
void TLineGridView::ApplyZoom(int step) {
    constexpr int kSteps = static_cast<int>(kZoomPercents.size());
    zoomStep_ = std::clamp(step, -kUnzoomedStep, kSteps - 1 - kUnzoomedStep);
    // Worked out from the widget's own font, not from the last cellFont_, so that repeated steps
    // do not pile up rounding.
    cellFont_ = Zoomed(font(), zoomPercent());
    if (editor_ != nullptr) editor_->setFont(cellFont_);
    const int height = QFontMetrics(cellFont_).height() + kRowPadding;
    // Neighbouring steps can round to the same row height; then no row moves and a repaint is
    // enough.
    if (height == rowHeight_) {
        viewport()->update();
        return;
    }
    rowHeight_ = height;
    // The scroll range must fit the new row height before scrollTo runs, as the bar cuts the
    // values it is given to its range.
    UpdateGeometries();
    // The current row stays in view as the rows grow.
    scrollTo(currentRow_);
    viewport()->update();
}

void TLineGridView::setCurrentRow(int row) {
    SetCurrentRowQuietly(row);
    scrollTo(currentRow_);
}

// Moves the current row without scrolling to it; a number outside the model becomes -1, no row.
// Both the row left and the row entered are repainted, since the selection is drawn on the current
// row alone. The same row again does nothing, so a reader does not hear it twice.
void TLineGridView::SetCurrentRowQuietly(int row) {
    if (row < 0 || row >= RowCount()) row = -1;
    if (row == currentRow_) return;
    UpdateRow(currentRow_);
    currentRow_ = row;
    UpdateRow(currentRow_);
    AnnounceCurrentCell();
}

// The cell to name in an announcement, or null when no reader is active, no row is current or the
// grid's interface is of another kind. The announcing methods send nothing on null.
QAccessibleInterface* TLineGridView::ReaderCurrentCell() {
    // Nothing is made for a reader that is not there.
    if (!QAccessible::isActive() || currentRow_ < 0) return nullptr;
    const auto* table =
        dynamic_cast<TLineGridAccessible*>(QAccessible::queryAccessibleInterface(this));
    return table != nullptr ? table->CurrentCell() : nullptr;
}

void TLineGridView::AnnounceCurrentCell() {
    QAccessibleInterface* cell = ReaderCurrentCell();
    if (cell == nullptr) return;
    QAccessibleEvent selection(cell, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    // Without the keyboard focus only the selection is told; a focus event would draw the reader
    // to a widget the user is not in.
    if (hasFocus()) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// For a current row that stays the same while its text may not: the name and the description are
// told anew, without a selection or focus event, which would say that the user had moved.
void TLineGridView::AnnounceCurrentText() {
    QAccessibleInterface* cell = ReaderCurrentCell();
    if (cell == nullptr) return;
    QAccessibleEvent name(cell, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent description(cell, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

// Tells a reader which rows came or went; a reset passes -1 for both ends. Qt also hands such an
// event to the table interface's modelChange. `type` is a ModelChangeType passed as an int.
void TLineGridView::AnnounceRows(int type, int first, int last) {
    if (!QAccessible::isActive()) return;
    QAccessibleTableModelChangeEvent change(
        this, static_cast<QAccessibleTableModelChangeEvent::ModelChangeType>(type));
    change.setFirstRow(first);
    change.setLastRow(last);
    QAccessible::updateAccessibility(&change);
}

void TLineGridView::UpdateRow(int row) {
    if (row < 0) return;
    const qint64 top = RowTop(row);
    // Rows out of view need no repaint. The test also keeps `top` near the viewport, so that the
    // cast to int below loses nothing.
    if (top + rowHeight_ <= 0 || top >= viewport()->height()) return;
    viewport()->update(0, static_cast<int>(top), viewport()->width(), rowHeight_);
}

QRect TLineGridView::cellRect(int row, int column) const {
    // Half the range of int leaves room to add the height without overflow. A row far out of view
    // still gets a rectangle well outside the viewport.
    const qint64 top = std::clamp<qint64>(RowTop(row), INT_MIN / 2, INT_MAX / 2);
    return {header_->sectionViewportPosition(column), static_cast<int>(top),
            header_->sectionSize(column), rowHeight_};
}

// The grid places the editor over its cell, and again whenever it scrolls, zooms or changes its
// columns; a null editor ends this. The places are in viewport coordinates, so the editor has to
// be a child of the viewport.
void TLineGridView::setCellEditor(QWidget* editor, int row, int column) {
    editor_ = editor;
    editorRow_ = row;
    editorColumn_ = column;
    PlaceEditor();
}

void TLineGridView::PlaceEditor() {
    if (editor_ == nullptr) return;
    editor_->setGeometry(cellRect(editorRow_, editorColumn_));
}

void TLineGridView::scrollToTop() { verticalScrollBar()->setValue(0); }

void TLineGridView::scrollToBottom() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TLineGridView::scrollTo(int row) {
    if (row < 0 || row >= RowCount()) return;
    QScrollBar* bar = verticalScrollBar();
    const int visible = FullyVisibleRows();
    // Scrolls no further than needed: a row above the view becomes the top row, and one below
    // becomes the last that fits. With 12 rows visible from row 0, row 15 sets the bar to 15 - 12
    // + 1 = 4, which shows rows 4 to 15. A row already in view moves nothing.
    if (row < bar->value()) {
        bar->setValue(row);
    } else if (row - bar->value() >= visible) {
        bar->setValue(row - visible + 1);
    }
}

void TLineGridView::UpdateGeometries() {
    // Setting the margins and the header's geometry can lead back here through resizeEvent and the
    // header's geometriesChanged; the flag stops that loop.
    if (placingHeader_) return;
    const QScopedValueRollback placing(placingHeader_, true);
    // isVisibleTo also holds for a grid not yet on screen, so its header gets its room before the
    // first show. A hidden header takes none.
    const int height = header_->isVisibleTo(this)
                           ? std::max(header_->minimumHeight(), header_->sizeHint().height())
                           : 0;
    if (viewportMargins().top() != height) setViewportMargins(0, height, 0, 0);
    const QRect area = viewport()->geometry();
    // The header lies in the margin directly above the viewport and has its width, so that the
    // sections stand over their cells.
    header_->setGeometry(area.left(), area.top() - height, area.width(), height);
    UpdateScrollRanges();
    PlaceEditor();
}

void TLineGridView::UpdateScrollRanges() {
    const int visible = FullyVisibleRows();
    QScrollBar* rows = verticalScrollBar();
    // The highest value is the first row of the last full page: 100 rows with 12 visible give 0 to
    // 88, and 0 alone when all rows fit.
    rows->setRange(0, std::max(0, RowCount() - visible));
    rows->setPageStep(visible);
    rows->setSingleStep(1);

    const int width = viewport()->width();
    QScrollBar* pixels = horizontalScrollBar();
    pixels->setRange(0, std::max(0, header_->length() - width));
    pixels->setPageStep(width);
    pixels->setSingleStep(kHorizontalStep);
    // Cells take their x from the header, so its offset is what scrolls them sideways.
    header_->setOffset(pixels->value());
}

void TLineGridView::RowsInserted(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    // The current row stays on the same line: with row 7 current, inserting rows 3 to 5 makes it
    // row 10.
    if (currentRow_ >= first) currentRow_ += last - first + 1;
    AnnounceRows(QAccessibleTableModelChangeEvent::RowsInserted, first, last);
    UpdateScrollRanges();
    viewport()->update();
}

void TLineGridView::RowsRemoved(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    // With row 7 current, removing rows 2 to 4 makes it row 4. If the current row itself goes,
    // RowCount() is already the new count: of 10 rows with row 9 current, removing 8 and 9 leaves
    // row 7, and removing all leaves -1.
    if (currentRow_ > last) {
        currentRow_ -= last - first + 1;
    } else if (currentRow_ >= first) {
        // The row that took the removed one's place, or the new last row.
        currentRow_ = std::min(first, RowCount() - 1);
    }
    AnnounceRows(QAccessibleTableModelChangeEvent::RowsRemoved, first, last);
    UpdateScrollRanges();
    viewport()->update();
}

// After a reset no old row number can be matched to a new row, so the grid is left with no current
// row.
void TLineGridView::RowsReset() {
    currentRow_ = -1;
    AnnounceRows(QAccessibleTableModelChangeEvent::ModelReset, -1, -1);
    UpdateScrollRanges();
    PlaceEditor();
    viewport()->update();
}

// The current row keeps its number, not its line, and is cut to the last row; an empty model gives
// -1. Readers are told of a reset, as rows may have changed places.
void TLineGridView::LayoutChanged() {
    currentRow_ = std::min(currentRow_, RowCount() - 1);
    AnnounceRows(QAccessibleTableModelChangeEvent::ModelReset, -1, -1);
    UpdateScrollRanges();
    viewport()->update();
}

QStyleOptionViewItem TLineGridView::CellOption() const {
    // The options a table view gives its cells, so that the rows look like one.
    QStyleOptionViewItem option;
    option.initFrom(this);
    // initFrom copies the state of the whole widget; left in, these two would show on every cell.
    // The focus is drawn once, around the current row, by PaintFocusFrame.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    // Gives the selection its inactive colours while the focus is elsewhere.
    if (!hasFocus()) option.state &= ~QStyle::State_Active;
    option.font = cellFont_;
    option.locale = locale();
    option.widget = this;
    option.showDecorationSelected = true;
    option.textElideMode = Qt::ElideRight;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return option;
}

// One option serves cell after cell, so whatever is set here must be set on every path, or a cell
// would keep the fill, ink, font or direction of the one before it. That is why a cell without a
// fill gets an empty brush and one without an ink the palette's.
void TLineGridView::ReadCell(QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant text = model_->data(index, Qt::DisplayRole);
    option.text = text.toString();
    // Each row in its own direction: a Hebrew or Arabic one from the right.
    option.direction = option.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    option.font = NeedsShaping(option.text) ? ShapingFont(cellFont_) : cellFont_;
    option.features.setFlag(QStyleOptionViewItem::HasDisplay, text.isValid());
    // A changed row in the palette's colours; other fills and inks as the model gives them.
    if (model_->data(index, kRowChangedRole).toBool()) {
        option.backgroundBrush = ChangedRowFill(palette());
        option.palette.setBrush(QPalette::Text, palette().text());
        return;
    }
    const QVariant fill = model_->data(index, Qt::BackgroundRole);
    option.backgroundBrush = fill.canConvert<QBrush>() ? fill.value<QBrush>() : QBrush();
    const QVariant ink = model_->data(index, Qt::ForegroundRole);
    option.palette.setBrush(QPalette::Text,
                            ink.canConvert<QBrush>() ? ink.value<QBrush>() : palette().text());
}

void TLineGridView::PaintCell(QPainter& painter, QStyleOptionViewItem& option,
                              const QModelIndex& index) {
    ReadCell(option, index);
    const QVariant mark = model_->data(index, kTextMarkRole);
    if (mark.canConvert<TTextMark>()) {
        PaintMarkedCell(painter, option, mark.value<TTextMark>());
    } else {
        style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, this);
    }
}

// The mark's places count UTF-16 units of option.text, so ReadCell must have filled the option
// first.
void TLineGridView::PaintMarkedCell(QPainter& painter, const QStyleOptionViewItem& option,
                                    const TTextMark& mark) {
    // The fill and the selection first, the mark over them and the text over all, so that
    // the mark lies behind the text as a highlighter's would.
    style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, this);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        !option.state.testFlag(QStyle::State_Enabled) ? QPalette::Disabled
        : option.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                      : QPalette::Inactive;
    // Where the style puts the text: its rectangle, less the margin it keeps on each side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QRect text = style()
                           ->subElementRect(QStyle::SE_ItemViewItemText, &option, this)
                           .adjusted(margin, 0, -margin, 0);
    // The text laid out on one line as the style lays it out.
    QTextOption textOption(QStyle::visualAlignment(option.direction, option.displayAlignment));
    textOption.setTextDirection(option.direction);
    textOption.setWrapMode(QTextOption::NoWrap);
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Right-aligned text is placed against this width, so the line needs it before cursorToX can
    // give true positions.
    if (line.isValid()) line.setLineWidth(text.width());
    layout.endLayout();
    if (line.isValid()) {
        const auto x = [&line](int position) {
            return static_cast<int>(std::lround(line.cursorToX(position)));
        };
        // Text of both directions lays a part out in pieces: the mark spans all of them, for
        // a part short enough to look at each of its places.
        constexpr int kPlacesLookedAt = 256;
        // In right-to-left text the beginning lies to the right of the end, so the two are sorted.
        int left = std::min(x(mark.begin), x(mark.end));
        int right = std::max(x(mark.begin), x(mark.end));
        if (mark.end - mark.begin <= kPlacesLookedAt) {
            for (int position = mark.begin + 1; position < mark.end; ++position) {
                left = std::min(left, x(position));
                right = std::max(right, x(position));
            }
        }
        // An empty part has no width of its own: it gets 2 pixels, moved left by 1 so that they
        // lie on both sides of the place.
        const int width = mark.begin == mark.end ? kPointMarkWidth : right - left;
        const QRect area(text.left() + left - (mark.begin == mark.end ? 1 : 0),
                         option.rect.top() + 2, width, option.rect.height() - 4);
        const QColor colour =
            selected ? SelectedTextMarkFill(option.palette, group) : TextMarkFill(option.palette);
        // Cut to the text's rectangle, so that a change beyond the column's edge does not colour
        // the next cell. A point mark at the very start keeps only its right pixel.
        painter.fillRect(area.intersected(text), colour);
    }
    // The text alone: no fill, and on the current row the selection's text colour without
    // its panel, which would hide the mark.
    QStyleOptionViewItem plain = option;
    // The panel has already drawn the fill; drawn again, it would cover the mark.
    plain.backgroundBrush = QBrush();
    if (selected) {
        plain.palette.setColor(QPalette::Text,
                               option.palette.color(group, QPalette::HighlightedText));
        plain.state &= ~QStyle::State_Selected;
    }
    style()->drawControl(QStyle::CE_ItemViewItem, &plain, &painter, this);
}

void TLineGridView::paintEvent(QPaintEvent* event) {
    // Nothing may escape into the event loop: a row that cannot be painted stays blank.
    try {
        PaintRows(event->rect());
        if (RowCount() == 0 && hasFocus()) {
            // No row to show the focus on: the empty grid shows it.
            QPainter painter(viewport());
            QStyleOptionFocusRect frame;
            frame.initFrom(this);
            frame.rect = viewport()->rect().adjusted(1, 1, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
        }
    } catch (...) {
    }
}

void TLineGridView::PaintRows(const QRect& area) {
    const int count = RowCount();
    if (count == 0 || area.isEmpty()) return;
    // An area that starts above the viewport is read from its top edge, as rowAt gives -1 there. A
    // result of -1 now means that the area lies wholly below the last row.
    const int firstRow = rowAt(std::max(0, area.top()));
    if (firstRow < 0) return;
    const int lastRow = LastVisibleRow(area.bottom());

    // Columns in the order the header shows them, each with its own texts and fills.
    QVarLengthArray<TPaintedColumn, 4> columns;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (header_->isSectionHidden(logical)) continue;
        const int x = header_->sectionViewportPosition(logical);
        const int width = header_->sectionSize(logical);
        // `x + width` is the first pixel after the column, while area.right() is the last pixel
        // inside the area; hence `<=` on one side and `>` on the other.
        if (x + width <= area.left() || x > area.right()) continue;
        columns.append({logical, x, width});
    }

    QPainter painter(viewport());
    QStyleOptionViewItem option = CellOption();
    const QStyle::State plain = option.state;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = static_cast<int>(RowTop(row));
        // Built from the plain state for each row, so that the selection does not carry over to
        // the rows below.
        option.state = row == currentRow_ ? plain | QStyle::State_Selected : plain;
        for (const TPaintedColumn& column : columns) {
            option.rect = QRect(column.x, y, column.width, rowHeight_);
            PaintCell(painter, option, model_->index(row, column.logical));
        }
        // Drawn after the row's cells, whose fills would otherwise cover it.
        if (row == currentRow_ && hasFocus()) PaintFocusFrame(painter, y);
    }
}

void TLineGridView::PaintFocusFrame(QPainter& painter, int y) const {
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // Spans the columns' whole length, including what is scrolled out, so the frame's ends show
    // only where the first and last columns do.
    frame.rect = QRect(-header_->offset(), y, header_->length(), rowHeight_);
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item | QStyle::State_Selected;
    frame.backgroundColor = palette().color(QPalette::Highlight);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void TLineGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateGeometries();
    ShareWidth();
}

// Shares are kept by logical column, so a column that is moved takes its share along. Two columns
// get 0.5 each.
void TLineGridView::ResetShares() {
    const int count = header_->count();
    shares_.assign(static_cast<std::size_t>(count), count > 0 ? 1.0 / count : 0.0);
}

void TLineGridView::setColumnsFillWidth(bool fill) {
    fillWidth_ = fill;
    ResetShares();
    ShareWidth();
}

void TLineGridView::ShareWidth() {
    const int total = viewport()->width();
    // The shares can lag behind the header while its sections change; the sectionCountChanged
    // handler evens them out and calls again.
    if (!fillWidth_ || total <= 0 || shares_.size() != static_cast<std::size_t>(header_->count())) {
        return;
    }
    const QScopedValueRollback sharing(sharingWidth_, true);
    // Column edges are rounded, not widths, so that equal halves fill the width exactly.
    double edge = 0;
    int left = 0;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        edge += shares_[static_cast<std::size_t>(logical)];
        // Two halves of 801 pixels have their edges at 400.5, rounded to 401, and at 801, so the
        // widths are 401 and 400.
        const int right = static_cast<int>(std::lround(edge * total));
        // A column held at the minimum size can be wider than its share. `left` still moves to the
        // shared edge, so the next column is not narrowed for it, and the horizontal bar covers
        // what sticks out.
        header_->resizeSection(logical, std::max(header_->minimumSectionSize(), right - left));
        left = right;
    }
}

void TLineGridView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Keeps the zoom step and works the cell font out anew from the widget's font.
        // UpdateGeometries follows because ApplyZoom leaves early when the row height is
        // unchanged, though the header's height may differ.
        ApplyZoom(zoomStep_);
        UpdateGeometries();
    }
}

void TLineGridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The focus shows on the current row: reached by the keys with none, the grid takes the
    // top row shown.
    const Qt::FocusReason reason = event->reason();
    const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                        reason == Qt::ShortcutFocusReason;
    // A click picks its own row, so only the keys choose one here. The top row may be partly
    // hidden; setCurrentRow then scrolls it into view and announces it, which is why the other
    // branch announces and this one does not.
    if (currentRow_ < 0 && RowCount() > 0 && byKeys) {
        setCurrentRow(rowAt(0));
    } else {
        AnnounceCurrentCell();
    }
    viewport()->update();
}

void TLineGridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// The vertical step counts rows, not pixels, and the last position is aligned to the bottom edge,
// so the picture is painted anew rather than shifted.
void TLineGridView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    header_->setOffset(horizontalScrollBar()->value());
    PlaceEditor();
    viewport()->update();
}

void TLineGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    SelectRowUnder(*event);
}

void TLineGridView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    SelectRowUnder(*event);
}

// Serves both a press and a drag with the left button. Above the top edge or below the last row
// the current row stays as it is; a row partly out of view is scrolled in by setCurrentRow.
void TLineGridView::SelectRowUnder(QMouseEvent& event) {
    const int row = rowAt(event.position().toPoint().y());
    if (row >= 0) setCurrentRow(row);
    event.accept();
}

void TLineGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

void TLineGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || model_ == nullptr) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    SelectRowUnder(*event);
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    const int column = header_->logicalIndexAt(at.x());
    if (row < 0 || column < 0) return;
    // The model decides which cells can be edited: with TLineGridModel a double click in column 1
    // asks for the editor, and one in column 0 only selects the row.
    if (model_->flags(model_->index(row, column)).testFlag(Qt::ItemIsEditable)) {
        emit editRequested(row);
    }
}

bool TLineGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Ctrl and the wheel zoom the text, as in a browser or an editor.
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        // One event is one zoom step, however large its delta. Ctrl together with another modifier
        // does not zoom and goes on to the base class.
        if (wheel.modifiers() == Qt::ControlModifier && wheel.angleDelta().y() != 0) {
            if (wheel.angleDelta().y() > 0) {
                zoomIn();
            } else {
                zoomOut();
            }
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        // Nothing may escape into the event loop: a tooltip that cannot be made is not shown.
        try {
            ShowToolTip(static_cast<QHelpEvent&>(*event));
        } catch (...) {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Beside the columns or below the rows there is no cell, and the text stays empty, which hides a
// tooltip left from another cell.
void TLineGridView::ShowToolTip(const QHelpEvent& event) {
    const int row = rowAt(event.pos().y());
    const int column = header_->logicalIndexAt(event.pos().x());
    const QString text = model_ != nullptr && row >= 0 && column >= 0
                             ? model_->data(model_->index(row, column), Qt::ToolTipRole).toString()
                             : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // The tooltip stays while the mouse is over the cell it tells about.
    QToolTip::showText(event.globalPos(), text, viewport(), cellRect(row, column));
}

void TLineGridView::keyPressEvent(QKeyEvent* event) {
    // Both keys are accepted even with no current row, so that they do not travel on to the parent
    // widget.
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_F2 || event->key() == Qt::Key_Space)) {
        if (currentRow_ >= 0) {
            if (event->key() == Qt::Key_F2) {
                emit editRequested(currentRow_);
            } else {
                emit viewRequested(currentRow_);
            }
        }
        event->accept();
        return;
    }
    // In 64 bits, so that a page added to a row near INT_MAX does not overflow before the target
    // is cut to the rows there are.
    const qint64 current = currentRow_;
    const qint64 page = FullyVisibleRows();
    const int count = RowCount();
    qint64 target = 0;
    switch (event->key()) {
        case Qt::Key_Up:
            // With no current row the arrow and page keys all start at row 0.
            target = current < 0 ? 0 : current - 1;
            break;
        case Qt::Key_Down:
            target = current < 0 ? 0 : current + 1;
            break;
        case Qt::Key_PageUp:
            target = current < 0 ? 0 : current - page;
            break;
        case Qt::Key_PageDown:
            target = current < 0 ? 0 : current + page;
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = count - 1;
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    // Cuts the target to the rows there are: from row 95 of 100, a page of 12 gives 107 and so row
    // 99. An empty grid is left out because std::clamp needs a low end no higher than its high
    // end, which would be -1.
    if (count > 0) setCurrentRow(static_cast<int>(std::clamp<qint64>(target, 0, count - 1)));
    event->accept();
}

}  // namespace stravo
