#include "app/line_grid_accessible.h"

#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QTest>
#include <climits>
#include <memory>

#include "app/line_grid_model.h"
#include "app/line_grid_view.h"
#include "document/line_list.h"
#include "document/text_encoding.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using testing::TestApplication;

/// Rows of "r<row>" texts, none of them kept, and a count of the texts asked for.
class TCountingModel final : public QAbstractTableModel {
  public:
    explicit TCountingModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        ++asks;
        return QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("Old Line") : QStringLiteral("New Line");
    }
    mutable int asks = 0;

  private:
    int rows_;
};

class LineGridAccessibleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        view_ = std::make_unique<TLineGridView>();
        view_->resize(460, 300);
    }
    void Show(QAbstractItemModel& model) {
        view_->setModel(&model);
        view_->setColumnWidth(0, 200);
        view_->setColumnWidth(1, 200);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    }
    /// The grid as a screen reader reaches it.
    QAccessibleInterface* Grid() const {
        return QAccessible::queryAccessibleInterface(view_.get());
    }
    QAccessibleTableInterface* Table() const { return Grid()->tableInterface(); }
    QString CellText(int row, int column, QAccessible::Text t = QAccessible::Name) const {
        QAccessibleInterface* cell = Table()->cellAt(row, column);
        return cell != nullptr ? cell->text(t) : QStringLiteral("<no cell>");
    }

    std::unique_ptr<TLineGridView> view_;
};

// Rows and columns, the headers, and each cell's text decoded as the grid shows it: UTF-8 and
// Windows-1252 alike; a changed row says so in its cells' description.
TEST_F(LineGridAccessibleTest, TheGridIsATableOfTheRowsAsShown) {
    for (const TTextEncoding encoding : {TTextEncoding::Utf8, TTextEncoding::Windows1252}) {
        SCOPED_TRACE(encoding == TTextEncoding::Utf8 ? "UTF-8" : "Windows-1252");
        TLineList lines;
        lines.SetDetectsEncoding(false);
        lines.SetEncoding(encoding);
        const std::string cafe = EncodeText(u"caf\u00E9 \u20AC", encoding);
        lines.AppendLine(cafe, cafe);
        lines.AppendLine("plain", "plain");
        lines.AppendLine("third", "third");
        TLineGridModel model(lines);
        {
            TUpdateGuard guard(lines);
            lines.SetNewLineAt(1, "PLAIN");
        }
        Show(model);
        QAccessibleInterface* grid = Grid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->role(), QAccessible::Table);
        QAccessibleTableInterface* table = Table();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->columnCount(), 2);
        EXPECT_EQ(table->columnDescription(0), "Old Line");
        EXPECT_EQ(table->columnDescription(1), "New Line");
        EXPECT_EQ(CellText(0, 0), QStringLiteral("caf\u00E9 \u20AC"));
        EXPECT_EQ(CellText(0, 1), QStringLiteral("caf\u00E9 \u20AC"));
        EXPECT_EQ(CellText(1, 0), "plain");
        EXPECT_EQ(CellText(1, 1), "PLAIN");
        EXPECT_EQ(CellText(1, 0, QAccessible::Description), "changed");
        EXPECT_EQ(CellText(1, 1, QAccessible::Description), "changed");
        EXPECT_EQ(CellText(2, 1, QAccessible::Description), "");
        EXPECT_EQ(table->cellAt(3, 0), nullptr);
        EXPECT_EQ(table->cellAt(0, 2), nullptr);

        // Each cell's header, role and place; the walk of the children meets the same cells.
        QAccessibleInterface* cell = table->cellAt(1, 1);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->parent(), grid);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), 1);
        EXPECT_EQ(place->columnIndex(), 1);
        ASSERT_EQ(place->columnHeaderCells().size(), 1);
        EXPECT_EQ(place->columnHeaderCells().front()->text(QAccessible::Name), "New Line");
        EXPECT_EQ(place->columnHeaderCells().front()->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(grid->childCount(), 2 * 4);
        EXPECT_EQ(grid->child(grid->indexOfChild(cell)), cell);
        EXPECT_EQ(grid->child(1)->text(QAccessible::Name), "New Line");
        EXPECT_EQ(cell->rect().center(),
                  view_->viewport()->mapToGlobal(view_->cellRect(1, 1).center()));
        EXPECT_EQ(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);

        // The current row is selected; its New Line is the current cell.
        EXPECT_EQ(table->selectedRowCount(), 0);
        view_->setCurrentRow(2);
        EXPECT_TRUE(table->isRowSelected(2));
        EXPECT_TRUE(table->cellAt(2, 0)->state().selected);
        EXPECT_FALSE(table->cellAt(1, 0)->state().selected);
        view_->setFocus();
        EXPECT_EQ(grid->focusChild(), table->cellAt(2, 1));
        EXPECT_TRUE(table->selectRow(0));
        EXPECT_EQ(view_->currentRow(), 0);
        view_->setModel(nullptr);
    }
}

// The table follows the columns as the header shows them, after a move too.
TEST_F(LineGridAccessibleTest, ColumnsStandInTheOrderShown) {
    TCountingModel model(3);
    Show(model);
    view_->header()->moveSection(1, 0);
    EXPECT_EQ(Table()->columnDescription(0), "New Line");
    EXPECT_EQ(CellText(2, 0), "r2c1");
    EXPECT_EQ(CellText(2, 1), "r2c0");
}

// Asking for one cell of ten million rows makes that cell's interface and reads its text
// only; the same cell asked again is the same interface.
TEST_F(LineGridAccessibleTest, OneCellOfTenMillionRowsCostsOneCell) {
    TCountingModel model(10'000'000);
    Show(model);
    auto* grid = dynamic_cast<TLineGridAccessible*>(Grid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->MadeCellCount(), 0);
    EXPECT_EQ(Table()->rowCount(), 10'000'000);
    EXPECT_EQ(grid->childCount(), 2 * 10'000'001);
    model.asks = 0;
    QAccessibleInterface* cell = Table()->cellAt(9'999'999, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(grid->MadeCellCount(), 1);
    EXPECT_EQ(cell->text(QAccessible::Name), "r9999999c1");
    EXPECT_EQ(model.asks, 1);
    EXPECT_EQ(Table()->cellAt(9'999'999, 1), cell);
    EXPECT_EQ(grid->MadeCellCount(), 1);
    EXPECT_TRUE(cell->state().offscreen);
}

// The same over the window's own model of a list of ten million rows.
TEST_F(LineGridAccessibleTest, OneCellOfATenMillionRowListIsReadAlone) {
    TLineList lines;
    {
        TUpdateGuard guard(lines);
        for (int i = 0; i < 10'000'000; ++i) lines.AppendLine("row", "row");
        lines.SetNewLineAt(7'654'321, "changed row");
    }
    TLineGridModel model(lines);
    Show(model);
    auto* grid = dynamic_cast<TLineGridAccessible*>(Grid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Table()->rowCount(), 10'000'000);
    QAccessibleInterface* cell = Table()->cellAt(7'654'321, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(grid->MadeCellCount(), 1);
    EXPECT_EQ(cell->text(QAccessible::Name), "changed row");
    EXPECT_EQ(cell->text(QAccessible::Description), "changed");
    EXPECT_EQ(CellText(7'654'322, 1, QAccessible::Description), "");
    EXPECT_EQ(grid->MadeCellCount(), 2);
}

// A cell that a reader keeps past a change of the rows is no longer valid once its row is
// gone, and the grid goes on answering for the rows as they now are.
TEST_F(LineGridAccessibleTest, CellsOfRowsThatAreGoneAreInvalid) {
    TLineList lines;
    for (const char* text : {"a", "b", "c"}) lines.AppendLine(text, text);
    TLineGridModel model(lines);
    Show(model);
    QAccessibleInterface* last = Table()->cellAt(2, 0);
    const QAccessible::Id id = QAccessible::uniqueId(last);
    ASSERT_TRUE(last->isValid());
    lines.RemoveLinesIf([](std::uint32_t row) { return row == 2; });
    QAccessibleInterface* kept = QAccessible::accessibleInterface(id);
    if (kept != nullptr) {
        EXPECT_FALSE(kept->isValid());
    }
    EXPECT_EQ(Table()->rowCount(), 2);
    EXPECT_EQ(CellText(1, 0), "b");
}

}  // namespace
}  // namespace stravo
