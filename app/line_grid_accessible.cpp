/*
 * Presents the grid to assistive technology as a table whose cells exist only once they are asked
 * for. GridFactory makes one TLineGridAccessible per view; its Cell method creates each cell or
 * header cell on first request, registers it with QAccessible and remembers the id. Cells hold a
 * row and a shown column and read everything else through the view and its table. Callers count
 * columns as shown, the model counts them logically, and LogicalColumn translates between the two.
 * Row -1 stands for the header throughout, and a change of the model's structure discards the
 * remembered cells.
 */
#include "app/line_grid_accessible.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <climits>

#include "app/line_grid_view.h"
#include "app/row_colours.h"

namespace stravo {

namespace {

/// One cell of the grid, or a column header cell for `row` -1. It keeps only its place: its
/// texts and states are read from the grid when asked for.
class TGridCellAccessible final : public QAccessibleInterface,
                                  public QAccessibleTableCellInterface {
  public:
    TGridCellAccessible(TLineGridView* view, int row, int column)
        : view_(view), row_(row), column_(column) {}

    // A client may keep a cell after the rows under it are gone. The cell then reports itself
    // invalid, as it does once the view is destroyed; a header cell needs only its column to
    // exist.
    bool isValid() const override {
        const TLineGridAccessible* table = Table();
        return table != nullptr && column_ < table->columnCount() &&
               (row_ < 0 || row_ < table->rowCount());
    }
    // A cell has no QObject behind it; it is known by the id it was registered under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const QAccessibleInterface* table = parent();
        return table != nullptr ? table->window() : nullptr;
    }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Table(); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

    // Only the name and, for a changed row, the description carry text. Other kinds of text come
    // back empty, as does everything once the view or the column is gone.
    QString text(QAccessible::Text t) const override {
        const QAbstractItemModel* model = Model();
        const int logical = Logical();
        if (model == nullptr || logical < 0) return {};
        if (row_ < 0) {
            return t == QAccessible::Name
                       ? model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString()
                       : QString();
        }
        // The model needs the logical column; column_ would name the wrong one after columns have
        // been reordered.
        const QModelIndex index = model->index(row_, logical);
        switch (t) {
            case QAccessible::Name:
                return model->data(index, Qt::DisplayRole).toString();
            case QAccessible::Description:
                return model->data(index, kRowChangedRole).toBool() ? QStringLiteral("changed")
                                                                    : QString();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}

    // The result is in screen coordinates: header sections are mapped from the header, cells from
    // the viewport, since each is placed relative to its own widget.
    QRect rect() const override {
        const TLineGridView* view = view_;
        const int logical = Logical();
        if (view == nullptr || logical < 0) return {};
        if (row_ < 0) {
            const QHeaderView* header = view->header();
            const QRect section(header->sectionViewportPosition(logical), 0,
                                header->sectionSize(logical), header->height());
            return {header->mapToGlobal(section.topLeft()), section.size()};
        }
        const QRect cell = view->cellRect(row_, logical);
        return {view->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const TLineGridView* view = view_;
        if (view == nullptr) {
            state.invalid = true;
            return state;
        }
        const QRect shown = view->viewport()->rect();
        if (row_ >= 0) {
            // A cell that is partly in view still counts as visible; only one wholly outside the
            // viewport is reported as offscreen.
            const QRect cell = view->cellRect(row_, Logical());
            state.invisible = !cell.intersects(shown);
            state.offscreen = state.invisible;
            state.selectable = true;
            state.focusable = true;
            // The current row is the selection, so all its cells are selected at once, while only
            // the one that CurrentCell names can have the focus.
            state.selected = row_ == view->currentRow();
            state.active = state.selected;
            const TLineGridAccessible* table = Table();
            // Comparing pointers works because the table keeps a single object for each place;
            // CurrentCell returns this very cell when the places agree.
            state.focused = state.selected && view->hasFocus() && table != nullptr &&
                            table->CurrentCell() == this;
        }
        return state;
    }

    // The cast must go through the named base: with two base classes, the table cell part lies at
    // a different address from the object's own.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        const TLineGridView* view = view_;
        return view != nullptr && row_ >= 0 && row_ == view->currentRow();
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        const TLineGridAccessible* table = Table();
        QAccessibleInterface* header =
            row_ >= 0 && table != nullptr ? table->HeaderCell(column_) : nullptr;
        return header != nullptr ? QList<QAccessibleInterface*>{header}
                                 : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return Table(); }

  private:
    // Looked up at each call instead of stored, so that a cell never holds a pointer to a table
    // that is gone. The result is null once the view is destroyed.
    TLineGridAccessible* Table() const {
        return view_ != nullptr ? dynamic_cast<TLineGridAccessible*>(
                                      QAccessible::queryAccessibleInterface(view_.data()))
                                : nullptr;
    }
    const QAbstractItemModel* Model() const { return view_ != nullptr ? view_->model() : nullptr; }
    int Logical() const {
        const TLineGridAccessible* table = Table();
        return table != nullptr ? table->LogicalColumn(column_) : -1;
    }

    // Becomes null by itself when the view is destroyed, which the methods above test for.
    QPointer<TLineGridView> view_;
    int row_;
    int column_;  // as shown
};

// Returning null for other objects lets Qt go on to its other factories.
QAccessibleInterface* GridFactory(const QString& /*key*/, QObject* object) {
    auto* view = qobject_cast<TLineGridView*>(object);
    return view != nullptr ? new TLineGridAccessible(view) : nullptr;
}

}  // namespace

TLineGridAccessible::TLineGridAccessible(TLineGridView* view)
    : QAccessibleWidget(view, QAccessible::Table) {}

TLineGridAccessible::~TLineGridAccessible() { ForgetCells(); }

// QAccessible owns the registered cells, so they are deleted through their ids, which also ends
// the registration. Pointers to cells handed out earlier must not be used afterwards. The ids are
// cleared last, so that Cell cannot find a dead one.
void TLineGridAccessible::ForgetCells() {
    for (const QAccessible::Id id : std::as_const(cells_)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    for (const QAccessible::Id id : std::as_const(headerCells_)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    cells_.clear();
    headerCells_.clear();
}

// Header cells are kept separately and are not counted.
int TLineGridAccessible::MadeCellCount() const { return static_cast<int>(cells_.size()); }

TLineGridView* TLineGridAccessible::View() const { return static_cast<TLineGridView*>(widget()); }

// Translates a shown column into the model's. If logical column 2 is shown first, column 0 gives
// 2; a column out of range gives -1.
int TLineGridAccessible::LogicalColumn(int column) const {
    if (column < 0 || column >= columnCount()) return -1;
    return View()->header()->logicalIndex(column);
}

void* TLineGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Returns the one object for a place, made on first request, or null outside the grid. Row -1 is
// allowed here and means the header.
QAccessibleInterface* TLineGridAccessible::Cell(int row, int column) const {
    if (column < 0 || column >= columnCount() || row < -1 || row >= rowCount()) return nullptr;
    if (row < 0) {
        const auto found = headerCells_.constFind(column);
        if (found != headerCells_.cend()) return QAccessible::accessibleInterface(*found);
        auto* cell = new TGridCellAccessible(View(), -1, column);
        headerCells_.insert(column, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // Numbers the cells row by row: with 3 columns, row 4 and column 2 give 4 * 3 + 2 = 14. The
    // numbers are unique only while the column count stays the same, and are 64 bits wide because
    // the product can exceed an int.
    const qint64 key = static_cast<qint64>(row) * columnCount() + column;
    const auto found = cells_.constFind(key);
    if (found != cells_.cend()) return QAccessible::accessibleInterface(*found);
    auto* cell = new TGridCellAccessible(View(), row, column);
    // Registering hands the cell over to QAccessible; only its id is kept here.
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* TLineGridAccessible::HeaderCell(int column) const { return Cell(-1, column); }

// The cell that stands for the keyboard focus. It is null when no row is current or there are no
// columns.
QAccessibleInterface* TLineGridAccessible::CurrentCell() const {
    const TLineGridView* view = View();
    const int row = view->currentRow();
    if (row < 0 || columnCount() == 0) return nullptr;
    // The New Line's cell, the one that F2 edits; the first shown for a model of one column.
    const int newLine = view->header()->visualIndex(1);
    return cellAt(row, newLine >= 0 ? newLine : 0);
}

QAccessibleInterface* TLineGridAccessible::childAt(int x, int y) const {
    const TLineGridView* view = View();
    const QPoint inHeader = view->header()->mapFromGlobal(QPoint(x, y));
    const QPoint inRows = view->viewport()->mapFromGlobal(QPoint(x, y));
    // The column is found from the x position alone, which serves header and rows alike; -1 means
    // that the point lies beyond the last section.
    const int logical = view->header()->logicalIndexAt(inRows.x());
    if (logical < 0) return nullptr;
    const int column = view->header()->visualIndex(logical);
    if (view->header()->rect().contains(inHeader)) return HeaderCell(column);
    // Points outside the viewport are turned away before rowAt, which looks only at the height.
    if (!view->viewport()->rect().contains(inRows)) return nullptr;
    const int row = view->rowAt(inRows.y());
    return row >= 0 ? cellAt(row, column) : nullptr;
}

int TLineGridAccessible::childCount() const {
    // The header counts as one more row: 10 rows of 3 columns make 33 children. Widened before
    // multiplying and capped, because the interface can only return an int.
    const qint64 count = static_cast<qint64>(rowCount() + 1) * columnCount();
    return static_cast<int>(std::min<qint64>(count, INT_MAX));
}

QAccessibleInterface* TLineGridAccessible::child(int index) const {
    const int columns = columnCount();
    // Without columns the division below would be by zero.
    if (index < 0 || columns == 0) return nullptr;
    // The header cells first, then the rows' cells, row by row.
    return Cell(index / columns - 1, index % columns);
}

// The inverse of child: with 3 columns, index 7 is row 7 / 3 - 1 = 1 and column 7 % 3 = 1, and (1
// + 1) * 3 + 1 leads back to 7. Objects that are not cells of this table give -1, as does an index
// too large for an int.
int TLineGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr || child->parent() != this) return -1;
    const QAccessibleTableCellInterface* cell =
        const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (cell == nullptr) return -1;
    const qint64 index =
        static_cast<qint64>(cell->rowIndex() + 1) * columnCount() + cell->columnIndex();
    return index <= INT_MAX ? static_cast<int>(index) : -1;
}

QAccessibleInterface* TLineGridAccessible::focusChild() const {
    return View()->hasFocus() ? CurrentCell() : nullptr;
}

QAccessibleInterface* TLineGridAccessible::caption() const { return nullptr; }

QAccessibleInterface* TLineGridAccessible::summary() const { return nullptr; }

// Turns row -1 away, so that callers of the table interface cannot reach a header cell by a row
// number.
QAccessibleInterface* TLineGridAccessible::cellAt(int row, int column) const {
    return row >= 0 ? Cell(row, column) : nullptr;
}

// Selection goes by whole rows, so a current row selects one cell in each column.
int TLineGridAccessible::selectedCellCount() const {
    return View()->currentRow() >= 0 ? columnCount() : 0;
}

QList<QAccessibleInterface*> TLineGridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    const int row = View()->currentRow();
    if (row < 0) return cells;
    for (int column = 0; column < columnCount(); ++column) cells.append(cellAt(row, column));
    return cells;
}

QString TLineGridAccessible::columnDescription(int column) const {
    const QAbstractItemModel* model = View()->model();
    const int logical = LogicalColumn(column);
    if (model == nullptr || logical < 0) return {};
    return model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString TLineGridAccessible::rowDescription(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    // Rows are counted from 0 inside and from 1 for the user: row 0 reads "Row 1".
    return QStringLiteral("Row %1").arg(row + 1);
}

int TLineGridAccessible::selectedColumnCount() const { return 0; }

int TLineGridAccessible::selectedRowCount() const { return View()->currentRow() >= 0 ? 1 : 0; }

int TLineGridAccessible::columnCount() const {
    const QAbstractItemModel* model = View()->model();
    // Taken from the header, whose positions the shown columns are, and not from the model.
    return model != nullptr ? View()->header()->count() : 0;
}

int TLineGridAccessible::rowCount() const {
    const QAbstractItemModel* model = View()->model();
    return model != nullptr ? model->rowCount() : 0;
}

QList<int> TLineGridAccessible::selectedColumns() const { return {}; }

QList<int> TLineGridAccessible::selectedRows() const {
    const int row = View()->currentRow();
    return row >= 0 ? QList<int>{row} : QList<int>{};
}

bool TLineGridAccessible::isColumnSelected(int /*column*/) const { return false; }

bool TLineGridAccessible::isRowSelected(int row) const {
    // Without the first test, row -1 would count as selected whenever no row is current.
    return row >= 0 && row == View()->currentRow();
}

// The grid has a single current row, so selecting one replaces the selection instead of adding to
// it.
bool TLineGridAccessible::selectRow(int row) {
    if (row < 0 || row >= rowCount()) return false;
    View()->setCurrentRow(row);
    return true;
}

bool TLineGridAccessible::selectColumn(int /*column*/) { return false; }

bool TLineGridAccessible::unselectRow(int row) {
    // Only the current row can be unselected; a request for another leaves the selection alone.
    if (!isRowSelected(row)) return false;
    View()->setCurrentRow(-1);
    return true;
}

bool TLineGridAccessible::unselectColumn(int /*column*/) { return false; }

// Cells kept across a change in the number of columns would also be found under the wrong key,
// since Cell computes its keys from that number.
void TLineGridAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    // A cell is its place in the grid: data changes keep them, other changes move or end
    // rows, and the cells are made again as they are asked for.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) ForgetCells();
}

void InstallGridAccessibility() {
    // A local static is initialised once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&GridFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace stravo
