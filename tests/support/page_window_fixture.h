#pragma once

// A window with a fake shell for the tests of the operation pages: rows put in, fields
// typed, buttons clicked, and the grid's texts and shading read back.

#include <gtest/gtest.h>

#include <QBrush>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/row_colours.h"
#include "tests/support/fake_shell.h"
#include "tests/support/page_test_rows.h"
#include "tests/support/qt_test_application.h"

namespace stravo::testing {

class PageWindowTest : public ::testing::Test {
  protected:
    using Rows = testing_rows::Rows;

    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(dir_.isValid());
        NewWindow();
    }

    /// A fresh window, as at program start: no rows, every field at its default.
    void NewWindow() {
        form_.reset();
        auto shell = std::make_unique<FakeShell>();
        shell_ = shell.get();
        form_ = std::make_unique<TForm1>(std::move(shell));
    }

    /// Appends rows as one load does, inside one update bracket.
    void Fill(const Rows& rows) {
        TUpdateGuard guard(form_->Lines());
        testing_rows::Fill(form_->Lines(), rows);
    }
    void FillSame(const std::vector<std::string>& lines) {
        TUpdateGuard guard(form_->Lines());
        testing_rows::FillSame(form_->Lines(), lines);
    }
    /// The rows as (OldLine, NewLine) bytes; checks that Index counts from 0.
    Rows Snapshot() { return testing_rows::Snapshot(form_->Lines()); }
    /// The rows' NewLine texts, in order.
    std::vector<std::string> NewLines() {
        std::vector<std::string> lines;
        for (const auto& row : Snapshot()) lines.push_back(row.second);
        return lines;
    }

    int GridRows() const { return form_->GridModel().rowCount(); }
    QString Cell(int row, int column) const {
        return form_->GridModel().index(row, column).data().toString();
    }
    bool IsShaded(int row, int column) const {
        return form_->GridModel().index(row, column).data(kRowChangedRole).toBool();
    }
    /// Every grid row is shaded in both columns exactly when its two texts differ.
    void ExpectShadingFollowsChanges() const {
        for (int row = 0; row < GridRows(); ++row) {
            const bool changed = Cell(row, 0) != Cell(row, 1);
            EXPECT_EQ(IsShaded(row, 0), changed) << "row " << row;
            EXPECT_EQ(IsShaded(row, 1), changed) << "row " << row;
        }
    }

    /// Shows the window with `page` in front, so that its layout is done.
    /// Makes the tab that holds `page` the current one.
    void SelectPage(QWidget* page) {
        QTabWidget* pages = form_->PageControl1;
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(page)) pages->setCurrentIndex(i);
        }
        ASSERT_TRUE(pages->currentWidget()->isAncestorOf(page));
    }
    void ShowPage(QWidget* page) {
        SelectPage(page);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    /// Replaces the field's text by typing, key by key; letters beyond ASCII too.
    static void Type(QLineEdit* field, const QString& text) {
        field->clear();
        for (const QChar c : text) {
            const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Click, field, key, QString(c), Qt::NoModifier);
        }
    }

    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir dir_;
    FakeShell* shell_ = nullptr;
    std::unique_ptr<TForm1> form_;
};

/// Where `widget` stands inside `ancestor`.
inline QRect GeometryIn(const QWidget* widget, const QWidget* ancestor) {
    return {widget->mapTo(ancestor, QPoint(0, 0)), widget->size()};
}

}  // namespace stravo::testing
