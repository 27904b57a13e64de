/*
 * Drives a TLineGridView with synthetic mouse, key, wheel, tooltip and drop events and judges it
 * by its signals, its geometry and the pixels of grabbed images. Tests mostly put a model on the
 * view through Show, which makes both columns 200 pixels wide; fixed positions such as 190 and 390
 * rely on that. TRowsModel supplies cheap rows and records which ones the view asks for, while
 * tests of changed rows and marks use a TLineList behind a TLineGridModel. A model changed after
 * Show has to signal it, because the view learns of new row counts and texts that way.
 */
#include "app/line_grid_view.h"

#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/line_grid_model.h"
#include "app/row_colours.h"
#include "app/text_mark.h"
#include "app/text_shaping.h"
#include "document/line_list.h"
#include "tests/support/drop_urls.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using testing::TestApplication;

/// Two columns of "r<row>c<column>" texts (or texts set per cell), an optional fill per
/// column, and a count of the texts asked for.
class TRowsModel final : public QAbstractTableModel {
  public:
    // A valid parent is a cell, and the cells of a table have no children, so it gets no rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A default QColor is invalid, so a column without a fill falls through to an empty answer
        // and the view paints its own background.
        if (role == Qt::BackgroundRole && fills[index.column()].isValid()) {
            return QBrush(fills[index.column()]);
        }
        if (role == Qt::ToolTipRole) {
            toolTipRow = index.row();
            return toolTip;
        }
        if (role != Qt::DisplayRole) return {};
        // The ask is counted before the row may throw, so a failing row is counted too. Asks for
        // other roles leave the counters alone.
        ++textAsks;
        lowestRowAsked = std::min(lowestRowAsked, index.row());
        highestRowAsked = std::max(highestRowAsked, index.row());
        if (index.row() == throwAtRow) throw std::runtime_error("unreadable row");
        // Texts are stored by row and column without any signal, so set them before the view
        // paints or follow with a method that signals.
        const auto found = texts.find({index.row(), index.column()});
        if (found != texts.end()) return found->second;
        return QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return section == 0 ? QStringLiteral("First") : QStringLiteral("Second");
        }
        return {};
    }

    void Reset(int rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    // The announced last row is inclusive: with 100 rows, adding 10 announces 100 to 109. The
    // count must be at least 1, since 0 would put the last row before the first.
    void Append(int count) {
        beginInsertRows(QModelIndex(), rows_, rows_ + count - 1);
        rows_ += count;
        endInsertRows();
    }
    // Only the row count shrinks. Default texts are made from the row number, so later rows take
    // on the texts of their new places, and entries in `texts` stay at their old row numbers.
    void Remove(int first, int count) {
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        rows_ -= count;
        endRemoveRows();
    }
    // Needs at least one row, because the range ends at row rows_ - 1.
    void ChangeAll() { emit dataChanged(index(0, 0), index(rows_ - 1, 1)); }
    void ForgetAsks() {
        textAsks = 0;
        // The extremes start at the far ends so that the first ask replaces both, through min and
        // max.
        lowestRowAsked = INT_MAX;
        highestRowAsked = -1;
    }

    std::map<std::pair<int, int>, QString> texts;
    std::array<QColor, 2> fills;
    QString toolTip;
    // Mutable, like the counters below, because data() is const and still has to record what was
    // asked.
    mutable int toolTipRow = -1;
    // No row has the number -1, so nothing throws until a test sets this.
    int throwAtRow = -1;
    mutable int textAsks = 0;
    mutable int lowestRowAsked = INT_MAX;
    mutable int highestRowAsked = -1;

  private:
    int rows_ = 0;
};

// The model is declared before the view, so the view is destroyed first, while that model still
// exists.
class LineGridViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first because a QWidget cannot be created without a QApplication.
        TestApplication();
        view_ = std::make_unique<TLineGridView>();
        // Wider than the two columns together, which leaves empty space to the right of x = 400
        // for tests that look past the cells.
        view_->resize(460, 300);
    }

    void Show(QAbstractItemModel& model) {
        view_->setModel(&model);
        // The widths follow setModel because the header has no sections to size until a model
        // supplies columns.
        view_->setColumnWidth(0, 200);
        view_->setColumnWidth(1, 200);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    }

    // Each call renders the viewport anew, so an image shows the state at the time of the call and
    // later changes need another one.
    QImage Painted() const { return view_->viewport()->grab().toImage(); }
    /// A pixel of `row` at viewport position `x`, half way down the row.
    QColor PixelAt(const QImage& image, int x, int row) const {
        return image.pixelColor(x, view_->rowViewportPosition(row) + view_->rowHeight() / 2);
    }
    /// The highlight colour, give or take the faint shading of a focus frame over it.
    bool IsHighlight(const QColor& colour) const {
        const auto near = [&colour](const QColor& highlight) {
            return std::abs(colour.red() - highlight.red()) <= 8 &&
                   std::abs(colour.green() - highlight.green()) <= 8 &&
                   std::abs(colour.blue() - highlight.blue()) <= 8;
        };
        const QPalette& palette = view_->palette();
        // Both colour groups are accepted, since whether the test window is active depends on the
        // desktop it runs on.
        return near(palette.color(QPalette::Active, QPalette::Highlight)) ||
               near(palette.color(QPalette::Inactive, QPalette::Highlight));
    }
    QColor Base() const { return view_->palette().color(QPalette::Base); }
    // The division drops a row that is only partly visible: a height of 270 with rows of 20 gives
    // 13.
    int FullyVisibleRows() const { return view_->viewport()->height() / view_->rowHeight(); }
    // The vertical scroll bar counts rows, not pixels, so its value is the number of the first row
    // shown.
    int TopRow() const { return view_->verticalScrollBar()->value(); }

    TRowsModel model_;
    std::unique_ptr<TLineGridView> view_;
};

TEST_F(LineGridViewTest, ChangedRowsAreFilledInBothCellsAndTheFillFollowsTheList) {
    TLineList lines;
    for (const char* text : {"a", "b", "c"}) lines.AppendLine(text, text);
    TLineGridModel model(lines);
    {
        TUpdateGuard guard(lines);
        lines.SetNewLineAt(1, "B");
    }
    Show(model);
    // Right ends of the cells, away from the one-letter texts, and the empty space after them.
    const int inOld = 190;
    const int inNew = 390;
    const int pastColumns = 430;
    QImage image = Painted();
    EXPECT_EQ(PixelAt(image, inOld, 1), ChangedRowFill(view_->palette()));
    EXPECT_EQ(PixelAt(image, inNew, 1), ChangedRowFill(view_->palette()));
    // The fill belongs to the cells and ends with the last column.
    EXPECT_EQ(PixelAt(image, pastColumns, 1), Base());
    for (const int row : {0, 2}) {
        EXPECT_EQ(PixelAt(image, inOld, row), Base()) << row;
        EXPECT_EQ(PixelAt(image, inNew, row), Base()) << row;
    }

    // The selection is drawn over the fill, across the whole row.
    view_->setCurrentRow(1);
    image = Painted();
    EXPECT_TRUE(IsHighlight(PixelAt(image, inOld, 1)));
    EXPECT_TRUE(IsHighlight(PixelAt(image, inNew, 1)));

    // Nothing is kept: once the row is back to its old text it paints unfilled.
    view_->setCurrentRow(-1);
    {
        TUpdateGuard guard(lines);
        // Only the list is told of the edit. The view has to ask the model again while painting,
        // or the old fill would remain.
        lines.SetNewLineAt(1, "b");
    }
    image = Painted();
    EXPECT_EQ(PixelAt(image, inOld, 1), Base());
    EXPECT_EQ(PixelAt(image, inNew, 1), Base());
}

// In a changed row the New Line's changed characters, and only they, lie on the mark; the
// current row marks them in a shade of its highlight.
TEST_F(LineGridViewTest, TheChangedCharactersOfANewLineAreMarked) {
    TLineList lines;
    lines.SetDetectsEncoding(false);
    lines.SetEncoding(TTextEncoding::Utf8);
    lines.AppendLine("same start", "same start");
    lines.AppendLine("same start", "same start");
    TLineGridModel model(lines);
    {
        TUpdateGuard guard(lines);
        // The old text is a prefix of the new one, so exactly the added " and more" counts as
        // changed.
        lines.SetNewLineAt(0, "same start and more");
    }
    Show(model);
    // The columns of one row's midline that have `colour`, in the New Line's cell.
    const auto columnsOf = [this](const QImage& image, int row, const QColor& colour) {
        std::vector<int> xs;
        // The second column spans x from 200 to 399.
        for (int x = 200; x < 400; ++x) {
            if (PixelAt(image, x, row) == colour) xs.push_back(x);
        }
        return xs;
    };
    const int textStart = 200 + QFontMetrics(view_->font()).horizontalAdvance("same start");
    QImage image = Painted();
    std::vector<int> marked = columnsOf(image, 0, TextMarkFill(view_->palette()));
    ASSERT_FALSE(marked.empty());
    EXPECT_GE(marked.front(), textStart);
    // The measured start leaves out the cell's own margin before the text; the 8 pixels allow for
    // it.
    EXPECT_LE(marked.front(), textStart + 8);
    // The same allowance, plus the width of the added words, bounds the mark on the right, so it
    // cannot run on to the end of the cell.
    EXPECT_LT(marked.back(),
              textStart + 8 + QFontMetrics(view_->font()).horizontalAdvance(" and more"));
    EXPECT_TRUE(columnsOf(image, 1, TextMarkFill(view_->palette())).empty());

    // On the current row the mark is darker than the highlight around it, behind light text.
    view_->setCurrentRow(0);
    image = Painted();
    // This far right there is no text and no mark, so the pixel gives the plain highlight to
    // compare with.
    const int highlight = PixelAt(image, 395, 0).value();
    marked.clear();
    for (int x = 200; x < 400; ++x) {
        // Only pixels clearly darker than the highlight count. The light glyphs are brighter than
        // it and drop out, which leaves the mark.
        if (PixelAt(image, x, 0).value() < highlight - 20) marked.push_back(x);
    }
    ASSERT_FALSE(marked.empty());
    EXPECT_GE(marked.front(), textStart);
}

/// The dark palette that desktops commonly give the Fusion style.
QPalette DarkFusionPalette() {
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2A, 0x2A, 0x2A);
    const QColor text(0xFF, 0xFF, 0xFF);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, text);
    // Setting a colour without a group writes it to all groups, so this line must follow the one
    // for Text or it would be overwritten.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return dark;
}

/// The colour that most pixels of `area` have, and the one of them that contrasts most with
/// it: a cell's fill and its text's ink.
std::pair<QColor, QColor> FillAndInk(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The area has to lie inside the image and hold at least one pixel, because the most
        // frequent entry is dereferenced below without a check for an empty map.
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    const QColor fill = QColor::fromRgb(most->first);
    // Starting from the fill means that an area of a single colour returns that colour twice.
    QColor ink = fill;
    for (const auto& [rgb, count] : counts) {
        if (ContrastRatio(QColor::fromRgb(rgb), fill) > ContrastRatio(ink, fill)) {
            ink = QColor::fromRgb(rgb);
        }
    }
    return {fill, ink};
}

// A shaded row and the mark of its changed characters, as painted, keep text readable in the
// light and the dark Fusion palettes, and each is a shade of its palette, not a fixed colour.
TEST_F(LineGridViewTest, ShadedRowsKeepTheirTextReadableInLightAndDarkPalettes) {
    TLineList lines;
    lines.SetDetectsEncoding(false);
    lines.SetEncoding(TTextEncoding::Utf8);
    lines.AppendLine("HHHH", "HHHH");
    lines.AppendLine("HHHH", "HHHH");
    TLineGridModel model(lines);
    {
        TUpdateGuard guard(lines);
        lines.SetNewLineAt(0, "HHHHMMMMMMMM");
    }
    QFont font = view_->font();
    // Large bold strokes are wide enough to contain pixels of pure ink. Thin smoothed strokes
    // would give only blends with the fill and understate the contrast.
    font.setPixelSize(24);
    font.setBold(true);
    view_->setFont(font);
    Show(model);
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {{"light", QApplication::style()->standardPalette()},
                    {"dark", DarkFusionPalette()}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        // Neither the list nor the model changes between the palettes, so a fill or mark
        // remembered from the first one would fail in the second.
        view_->setPalette(palette);
        const QImage image = Painted();
        const int top = view_->rowViewportPosition(0);
        const int textStart = 200 + QFontMetrics(font).horizontalAdvance("HHHH");
        // The Old Line's cell: the row's fill; the end of the New Line: the mark.
        const auto [fill, ink] = FillAndInk(image, QRect(2, top, 190, view_->rowHeight()));
        // A tint of the base, not a colour of its own that glares in a dark palette.
        EXPECT_NE(fill, palette.color(QPalette::Base));
        // The upper bound keeps the fill close to the base, while the inequality above ensures
        // that it can be told apart from it.
        EXPECT_LT(ContrastRatio(fill, palette.color(QPalette::Base)), 2.0);
        EXPECT_GE(ContrastRatio(fill, ink), kLeastTextContrast)
            << qPrintable(fill.name()) << " " << qPrintable(ink.name());
        // The rectangle starts 4 pixels after the unchanged letters and stays 3 pixels inside the
        // row's top and bottom, so that the mark, not the row's fill around it, is the most
        // frequent colour.
        const auto [mark, markInk] =
            FillAndInk(image, QRect(textStart + 4, top + 3, 100, view_->rowHeight() - 6));
        EXPECT_NE(mark, fill);
        EXPECT_GE(ContrastRatio(mark, markInk), kLeastTextContrast)
            << qPrintable(mark.name()) << " " << qPrintable(markInk.name());
        // An unchanged row keeps the base.
        EXPECT_EQ(PixelAt(image, 190, 1), palette.color(QPalette::Base));
    }
}

TEST_F(LineGridViewTest, KeysAndADoubleClickAskToEditOrViewTheRow) {
    TLineList lines;
    for (const char* text : {"a", "b", "c"}) lines.AppendLine(text, text);
    TLineGridModel model(lines);
    Show(model);
    // QSignalSpy keeps the arguments of each signal, so the tests can check which row was asked
    // for as well as how often.
    QSignalSpy edits(view_.get(), &TLineGridView::editRequested);
    QSignalSpy views(view_.get(), &TLineGridView::viewRequested);
    QTest::keyClick(view_.get(), Qt::Key_F2);  // no current row: nothing to ask for
    EXPECT_EQ(edits.count(), 0);
    view_->setCurrentRow(1);
    QTest::keyClick(view_.get(), Qt::Key_F2);
    QTest::keyClick(view_.get(), Qt::Key_Space);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toInt(), 1);
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(views[0][0].toInt(), 1);

    // The Old Line is no editable cell.
    const QPoint inRow2(0, view_->rowViewportPosition(2) + view_->rowHeight() / 2);
    // x = 50 lies in the Old Line: the double click makes row 2 current but adds no edit request
    // to the one from F2.
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, inRow2 + QPoint(50, 0));
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(view_->currentRow(), 2);
    // x = 250 is 50 pixels into the New Line of the same row, which does ask for an edit.
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, inRow2 + QPoint(250, 0));
    ASSERT_EQ(edits.count(), 2);
    EXPECT_EQ(edits[1][0].toInt(), 2);
}

TEST_F(LineGridViewTest, AnEditorStaysOverItsCellAsTheGridScrolls) {
    model_.Reset(100);
    Show(model_);
    // Being a child of the viewport, the editor has its geometry in the same coordinates as
    // cellRect, and the viewport deletes it.
    auto* editor = new QWidget(view_->viewport());
    view_->setCellEditor(editor, 5, 1);
    EXPECT_EQ(editor->geometry(), view_->cellRect(5, 1));
    EXPECT_EQ(editor->geometry().left(), 200);
    view_->verticalScrollBar()->setValue(3);
    // With row 3 at the top, row 5 stands 5 - 3 = 2 rows down.
    EXPECT_EQ(editor->geometry().top(), 2 * view_->rowHeight());
    // Narrowing the first column shifts the second one to x = 150 without any scrolling, and the
    // editor has to follow that as well.
    view_->setColumnWidth(0, 150);
    EXPECT_EQ(editor->geometry(), view_->cellRect(5, 1));
    EXPECT_EQ(editor->geometry().left(), 150);
}

TEST_F(LineGridViewTest, ACellShowsTheModelsToolTip) {
    model_.Reset(3);
    model_.toolTip = QStringLiteral("the tip");
    Show(model_);
    const QPoint inRow1(250, view_->rowViewportPosition(1) + view_->rowHeight() / 2);
    // The event is sent directly to the viewport, so the test does not depend on a real pointer
    // resting there for the tooltip delay.
    QHelpEvent help(QEvent::ToolTip, inRow1, view_->viewport()->mapToGlobal(inRow1));
    QApplication::sendEvent(view_->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "the tip");
    // Shows that the tip was asked for the row under the pointer, since the text is the same for
    // all rows.
    EXPECT_EQ(model_.toolTipRow, 1);
    // The tooltip is shared by the whole application, so it is hidden here to keep it out of later
    // tests.
    QToolTip::hideText();
}

// The grid draws Latin text glyph by glyph, as the program's font asks; a row of a script
// whose letters join is shaped, and one written from the right stands at the cell's right.
TEST_F(LineGridViewTest, ArabicRowsAreShapedAndStandAtTheRight) {
    QFont font = view_->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    view_->setFont(font);
    const QString arabic =
        QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645");
    model_.texts[{0, 0}] = arabic;
    model_.texts[{1, 0}] = QStringLiteral("plain");
    model_.Reset(2);
    Show(model_);
    const int shaped = QFontMetrics(ShapingFont(font)).horizontalAdvance(arabic);
    const int unshaped = QFontMetrics(font).horizontalAdvance(arabic);
    // When joined and unjoined letters measure almost the same, the painted width cannot tell
    // which form was drawn, so the test has nothing to decide.
    if (std::abs(shaped - unshaped) < 4) GTEST_SKIP() << "no font here joins Arabic letters";

    // The columns of a row's cell that hold ink.
    const QImage image = Painted();
    const auto ink = [&](int row) {
        int left = INT_MAX;
        int right = -1;
        const int top = view_->rowViewportPosition(row);
        for (int y = top; y < top + view_->rowHeight(); ++y) {
            for (int x = 0; x < 200; ++x) {
                // Everything that differs from the base colour counts as ink, including the faint
                // edges of smoothed glyphs.
                if (image.pixelColor(x, y) == Base()) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        return std::pair{left, right};
    };
    const auto [left, right] = ink(0);
    const int width = right - left + 1;
    // Ink bounds seldom equal the text's advance exactly, so the test asks which of the two widths
    // the ink is nearer to.
    EXPECT_LT(std::abs(width - shaped), std::abs(width - unshaped))
        << "ink " << width << ", shaped " << shaped << ", unshaped " << unshaped;
    // Text flush with the right edge would begin near 200 - shaped; 20 pixels are allowed for
    // margins and for the glyphs' own bearings.
    EXPECT_GT(left, 200 - shaped - 20) << "the Arabic row does not stand at the right";
    EXPECT_LT(ink(1).first, 20) << "the Latin row does not stand at the left";
}

TEST_F(LineGridViewTest, AMovedColumnPaintsWithItsOwnTextsAndFills) {
    model_.Reset(5);
    // A different colour for each column makes a mix-up of texts and fills visible in the pixels.
    model_.fills = {QColor(0xFF, 0xE0, 0xE0), QColor(0xE0, 0xFF, 0xE0)};
    Show(model_);
    const QImage before = Painted();
    const QRect first(0, 0, 200, before.height());
    const QRect second(200, 0, 200, before.height());

    // Moving a section changes its visual place only; the model's column numbers remain. After the
    // move x = 5 therefore lies in logical column 1.
    view_->header()->moveSection(0, 1);
    EXPECT_EQ(view_->header()->logicalIndexAt(5), 1);
    EXPECT_EQ(view_->header()->logicalIndexAt(205), 0);
    const QImage after = Painted();
    EXPECT_EQ(PixelAt(after, 190, 0), model_.fills[1]);
    // Whole columns are compared pixel by pixel, which works only because both have the same
    // width.
    EXPECT_EQ(after.copy(first), before.copy(second)) << "the second column did not move whole";
    EXPECT_EQ(after.copy(second), before.copy(first)) << "the first column did not move whole";
}

TEST_F(LineGridViewTest, HorizontalScrollingMovesTheHeaderWithTheCells) {
    model_.Reset(3);
    model_.fills = {QColor(0xFF, 0xE0, 0xE0), QColor(0xE0, 0xFF, 0xE0)};
    // Narrower than the 400 pixels of the two columns, so that there is something to scroll
    // horizontally.
    view_->resize(250, 200);
    Show(model_);
    const QRect header = view_->header()->geometry();
    EXPECT_GT(header.height(), 0);
    EXPECT_EQ(header.bottom() + 1, view_->viewport()->geometry().top()) << "header not on the rows";
    EXPECT_EQ(header.width(), view_->viewport()->width());
    QScrollBar* bar = view_->horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), 400 - view_->viewport()->width());

    bar->setValue(100);
    EXPECT_EQ(view_->header()->offset(), 100);
    // The second column begins at 200 in the content, so after scrolling by 100 it stands at 200 -
    // 100 = 100, in the header as in the cells.
    EXPECT_EQ(view_->header()->sectionViewportPosition(1), 100);
    const QImage image = Painted();
    // x = 95 is 195 in the content and still in the first column; x = 195 is 295 in the content
    // and lies in the second.
    EXPECT_EQ(PixelAt(image, 95, 0), model_.fills[0]);
    EXPECT_EQ(PixelAt(image, 105 + 90, 0), model_.fills[1]);
}

TEST_F(LineGridViewTest, FittingAColumnMeasuresTheVisibleRowsOnly) {
    // The short text is in row 0, on screen, and the longer one in row 900, far below. A fitted
    // width between their two advances shows that the hidden row was not measured.
    const QString visibleText(60, QChar(u'w'));
    const QString hiddenText(200, QChar(u'w'));
    model_.Reset(1000);
    model_.texts[{0, 0}] = visibleText;
    model_.texts[{900, 0}] = hiddenText;
    Show(model_);
    const QFontMetrics metrics = view_->fontMetrics();

    // A double click on the divider after the first column fits it.
    QHeaderView* header = view_->header();
    // Offset 199 is the last pixel of the 200-pixel section, where the header takes the pointer to
    // be on the divider and not on the caption.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(header->sectionViewportPosition(0) + 199, header->height() / 2));
    EXPECT_GE(view_->columnWidth(0), metrics.horizontalAdvance(visibleText));
    EXPECT_LT(view_->columnWidth(0), metrics.horizontalAdvance(hiddenText));

    // Short texts narrow the column, but never below its caption.
    view_->resizeColumnToContents(1);
    EXPECT_LT(view_->columnWidth(1), 200);
    // The size hint covers the caption and the header's own margins, and the fitted width may not
    // fall below it.
    EXPECT_GE(view_->columnWidth(1), header->sectionSizeHint(1));
    EXPECT_GT(view_->columnWidth(1),
              header->fontMetrics().horizontalAdvance(QStringLiteral("Second")));
    EXPECT_GE(view_->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("r999c1")));
}

TEST_F(LineGridViewTest, ClickAndKeysMoveTheCurrentRowIntoView) {
    model_.Reset(100);
    Show(model_);
    const int height = view_->rowHeight();
    // Two pixels below the top edge of row 2, well inside it.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, QPoint(50, 2 * height + 2));
    EXPECT_EQ(view_->currentRow(), 2);
    // The click was in the first column, but the highlight is looked for at the end of the second:
    // a whole row is selected, not a cell.
    EXPECT_TRUE(IsHighlight(PixelAt(Painted(), 390, 2)));
    EXPECT_FALSE(IsHighlight(PixelAt(Painted(), 390, 1)));

    const int page = FullyVisibleRows();
    struct Step {
        Qt::Key key;
        int row;
    };
    // Each step starts from the row the previous one left, beginning with the clicked row 2, so
    // the order cannot be changed freely. Down at row 99 and Up at row 0 check that the ends hold.
    const Step steps[] = {
        {Qt::Key_Down, 3}, {Qt::Key_Up, 2},    {Qt::Key_PageDown, 2 + page},
        {Qt::Key_End, 99}, {Qt::Key_Down, 99}, {Qt::Key_PageUp, 99 - page},
        {Qt::Key_Home, 0}, {Qt::Key_Up, 0},
    };
    for (const Step& step : steps) {
        QTest::keyClick(view_.get(), step.key);
        EXPECT_EQ(view_->currentRow(), step.row) << QKeySequence(step.key).toString().toStdString();
        EXPECT_LE(TopRow(), step.row);
        // A row is fully visible when it lies from the top row up to, but not including, the top
        // row plus a page.
        EXPECT_LT(step.row, TopRow() + page) << "the current row is out of view";
    }

    // A click below the last row selects nothing new.
    model_.Reset(2);
    view_->setCurrentRow(1);
    // With two rows left, five row heights down is empty space, and the click there must leave row
    // 1 current.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, QPoint(50, 5 * height));
    EXPECT_EQ(view_->currentRow(), 1);
}

TEST_F(LineGridViewTest, ScrollingReachesTheLastRowAndTheWheelScrollsRows) {
    model_.Reset(1000);
    Show(model_);
    const int page = FullyVisibleRows();
    // The steps below need several full rows, for instance to find a row half a page above 600
    // that differs from it.
    ASSERT_GT(page, 3);
    // The largest value is the top row that puts the last row on the last full line: a page of 13
    // gives 987.
    EXPECT_EQ(view_->verticalScrollBar()->maximum(), 1000 - page);
    EXPECT_EQ(view_->verticalScrollBar()->pageStep(), page);

    // At the end the last row stands on the bottom edge, as in a table view.
    view_->scrollToBottom();
    const int bottom = view_->viewport()->height() - 1;
    EXPECT_EQ(view_->rowAt(bottom), 999);
    // The viewport's height need not be a multiple of the row height, so at the very end the rows
    // are shifted to make the last one finish on the bottom edge.
    EXPECT_EQ(view_->rowViewportPosition(999) + view_->rowHeight(), bottom + 1);
    EXPECT_EQ(view_->rowAt(view_->viewport()->height() + view_->rowHeight()), -1);

    // Coming from the end, row 500 lies above the shown rows, so the view scrolls just far enough
    // to make it the top row.
    view_->scrollTo(500);
    EXPECT_EQ(TopRow(), 500);
    view_->scrollTo(600);
    // Going down, row 600 enters from below and stops on the last full line, not at the top.
    EXPECT_EQ(view_->rowAt(page * view_->rowHeight() - 1), 600);
    view_->scrollTo(600 - page / 2);
    EXPECT_EQ(view_->rowAt(page * view_->rowHeight() - 1), 600) << "scrolled for a visible row";
    view_->scrollToTop();
    EXPECT_EQ(view_->rowAt(0), 0);

    const QPoint at = view_->viewport()->rect().center();
    // An angle of 120 is one notch of an ordinary wheel, and a negative one scrolls down. One
    // notch moves as many rows as the desktop is set to scroll lines.
    QWheelEvent wheel(at, view_->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_->viewport(), &wheel);
    EXPECT_EQ(TopRow(), QApplication::wheelScrollLines());

    // With Ctrl the wheel zooms the text instead, and scrolls nothing.
    const int height = view_->rowHeight();
    QWheelEvent zoom(at, view_->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_->viewport(), &zoom);
    // One notch up takes the zoom to 110 percent, and the rows grow with the text while the top
    // row stays where it was.
    EXPECT_EQ(view_->zoomPercent(), 110);
    EXPECT_GT(view_->rowHeight(), height);
    EXPECT_EQ(TopRow(), QApplication::wheelScrollLines());
}

TEST_F(LineGridViewTest, PaintingAMillionRowsAsksOnlyForTheVisibleOnes) {
    model_.Reset(1'000'000);
    Show(model_);
    const int page = FullyVisibleRows();
    view_->verticalScrollBar()->setValue(500'000);
    // Handles the paints left over from showing and scrolling, so that they are not counted after
    // the counters are cleared.
    QApplication::processEvents();

    model_.ForgetAsks();
    // repaint() paints before it returns, whereas update() would wait for the event loop and leave
    // the counters at zero here.
    view_->viewport()->repaint();
    EXPECT_GT(model_.textAsks, 0);
    // Two columns, each with a page of full rows and one row that is partly visible.
    EXPECT_LE(model_.textAsks, 2 * (page + 1));
    EXPECT_EQ(model_.lowestRowAsked, 500'000);
    EXPECT_LE(model_.highestRowAsked, 500'000 + page);

    // One change of every row repaints once, and again only what is visible.
    model_.ForgetAsks();
    model_.ChangeAll();
    // A change only schedules a paint, so the test runs the event loop until the first text is
    // asked for. The limit on the asks then also rules out a paint for each changed row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model_.textAsks > 0; }));
    EXPECT_LE(model_.textAsks, 2 * (page + 1));
    EXPECT_GE(model_.lowestRowAsked, 500'000);
}

TEST_F(LineGridViewTest, ModelChangesKeepTheRangesAndTheCurrentRowInStep) {
    model_.Reset(100);
    Show(model_);
    const int page = FullyVisibleRows();
    QScrollBar* bar = view_->verticalScrollBar();
    view_->setCurrentRow(50);

    model_.Append(10);
    // 100 + 10 = 110 rows, and the range follows at once, without a paint in between.
    EXPECT_EQ(bar->maximum(), 110 - page);
    EXPECT_EQ(view_->currentRow(), 50);
    // Rows 0 to 9 go, so the same line is now found at 50 - 10 = 40.
    model_.Remove(0, 10);  // rows before it
    EXPECT_EQ(view_->currentRow(), 40);
    // Rows 38 to 42 go, current row 40 among them. The row that was 43 moves up to 38 and becomes
    // current.
    model_.Remove(38, 5);  // the current row itself: the next row takes its place
    EXPECT_EQ(view_->currentRow(), 38);
    // 110 - 10 - 5 = 95 rows are left. Removing 30 to 94 leaves 0 to 29, so nothing follows the
    // gap and 29 becomes current.
    model_.Remove(30, 65);  // it and every row after it: the new last row
    EXPECT_EQ(view_->currentRow(), 29);
    EXPECT_EQ(bar->maximum(), std::max(0, 30 - page));

    model_.Reset(3);
    // After a reset the old row numbers mean nothing, so no row stays current even though three
    // rows exist.
    EXPECT_EQ(view_->currentRow(), -1);
    EXPECT_EQ(bar->maximum(), 0);
    view_->setCurrentRow(7);
    EXPECT_EQ(view_->currentRow(), -1) << "a row past the end";
    model_.Reset(0);
    EXPECT_EQ(view_->rowAt(0), -1);
    // An empty grid has no last row for End to go to, so there must still be no current row.
    QTest::keyClick(view_.get(), Qt::Key_End);
    EXPECT_EQ(view_->currentRow(), -1);
}

TEST_F(LineGridViewTest, AFailingCellStaysInsideThePaint) {
    model_.Reset(5);
    model_.throwAtRow = 2;
    Show(model_);
    // The grab paints within this call, so an exception leaving the paint handler would surface
    // here. Qt does not support exceptions that pass through its event handling.
    EXPECT_NO_THROW(Painted());
}

/// A window that takes file drops, like the main window.
class TDropTarget final : public QWidget {
  public:
    TDropTarget() { setAcceptDrops(true); }
    int entered = 0;
    int dropped = 0;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        ++entered;
        // Without this acceptance Qt would not go on to deliver the drop to the window.
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        ++dropped;
        event->acceptProposedAction();
    }
};

TEST_F(LineGridViewTest, AFileDroppedOnTheGridReachesTheWindow) {
    TDropTarget window;
    // The window owns the view and covers no more than it does, so the events land on the view's
    // viewport and reach the window only if the view lets them pass.
    auto* view = new TLineGridView(&window);
    view->setModel(&model_);
    window.resize(300, 200);
    view->resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    testing::DropUrls(view->viewport(), {QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.txt"))});
    // One drop gives exactly one enter and one drop event at the window; higher counts would mean
    // that the file was handled twice.
    EXPECT_EQ(window.entered, 1);
    EXPECT_EQ(window.dropped, 1);
}

}  // namespace
}  // namespace stravo
