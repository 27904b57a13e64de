#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace stravo {

class TLineGridView;

/// The grid as a screen reader sees it: a table of the model's rows and the header's columns
/// in the order shown, with a column header cell each. A cell's interface is made when it is
/// first asked for and kept until the rows change, so that a list of millions of rows costs
/// nothing until a reader walks it. A cell's name is its text as the grid shows it; a changed
/// row's cells say "changed" in their description. The current row is selected, and its New
/// Line's cell is the current cell.
class TLineGridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit TLineGridAccessible(TLineGridView* view);
    ~TLineGridAccessible() override;
    TLineGridAccessible(const TLineGridAccessible&) = delete;
    TLineGridAccessible& operator=(const TLineGridAccessible&) = delete;

    /// The cells whose interfaces have been made and are kept (header cells not counted).
    int MadeCellCount() const;

    TLineGridView* View() const;
    /// The column as the model knows it, of the column shown at `column`; -1 for none.
    int LogicalColumn(int column) const;
    /// The cell that the grid's current row makes current, or null.
    QAccessibleInterface* CurrentCell() const;
    /// The header cell above `column`, or null.
    QAccessibleInterface* HeaderCell(int column) const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

  private:
    /// The interface of a cell (`row` -1: a header cell), made on first use.
    QAccessibleInterface* Cell(int row, int column) const;
    void ForgetCells();

    // Interfaces made so far, by row * column count + column; the header cells by column.
    mutable QHash<qint64, QAccessible::Id> cells_;
    mutable QHash<int, QAccessible::Id> headerCells_;
};

/// Lets Qt's accessibility find TLineGridAccessible for every grid; once per program.
void InstallGridAccessibility();

}  // namespace stravo
