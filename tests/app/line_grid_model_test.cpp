/*
 * Checks how TLineGridModel presents a TLineList to Qt: which signals it emits when an update
 * bracket closes, and what each role answers for a cell. Tests change the list inside a
 * TUpdateGuard, then read cells through the model or count its signals with a QSignalSpy. In the
 * fixture a QAbstractItemModelTester watches the model too, so a broken signal sequence fails a
 * test even where no expectation names it. Spies are made after the first lines are in when only
 * the later change should count.
 */
#include "app/line_grid_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QLocale>
#include <QSignalSpy>
#include <QTextDocument>
#include <memory>
#include <string>

#include "app/row_colours.h"
#include "app/text_mark.h"
#include "document/text_encoding.h"

namespace stravo {
namespace {

// The order of the fields matters: they are destroyed from last to first, so the tester goes
// before the model it watches, and the model before the list it was built on.
class LineGridModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_ = std::make_unique<TLineGridModel>(lines_);
        // In Fatal mode the first broken model rule aborts the whole test program instead of being
        // logged.
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model_.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // The guard makes all the texts one update, and it nests inside a guard the caller already
    // holds. Each text becomes both the old and the new line, so the rows start unchanged.
    void Append(std::initializer_list<const char*> texts) {
        TUpdateGuard guard(lines_);
        for (const char* text : texts) lines_.AppendLine(text, text);
    }
    QVariant Cell(int row, int column, int role = Qt::DisplayRole) const {
        return model_->data(model_->index(row, column), role);
    }
    // An invalid QVariant converts to false, so a cell without an answer for this role counts as
    // unshaded.
    bool IsShaded(int row, int column) const { return Cell(row, column, kRowChangedRole).toBool(); }

    TLineList lines_;
    std::unique_ptr<TLineGridModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(LineGridModelTest, ShowsTwoColumnsWithTheirHeaders) {
    EXPECT_EQ(model_->columnCount(), 2);
    EXPECT_EQ(model_->rowCount(), 0);
    EXPECT_EQ(model_->headerData(0, Qt::Horizontal).toString(), "Old Line");
    EXPECT_EQ(model_->headerData(1, Qt::Horizontal).toString(), "New Line");
}

TEST_F(LineGridModelTest, AnnouncesAppendedRowsOnceWhenTheOutermostBracketCloses) {
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    {
        TUpdateGuard outer(lines_);
        // Both calls open and close a bracket of their own within the outer one; neither closing
        // may announce rows.
        Append({"a", "b"});
        Append({"c"});
        EXPECT_EQ(model_->rowCount(), 0) << "rows shown before they were announced";
        EXPECT_EQ(inserted.count(), 0);
    }
    ASSERT_EQ(inserted.count(), 1);
    // The signal carries parent, first and last, with last inclusive: three rows added to an empty
    // list are 0 to 2.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model_->rowCount(), 3);
    EXPECT_EQ(Cell(2, 0).toString(), "c");
}

TEST_F(LineGridModelTest, AnnouncesEditedTextsWithOneChangeOverTheShownRows) {
    Append({"a", "b", "c"});
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    {
        TUpdateGuard guard(lines_);
        lines_.SetNewLineAt(0, "x");
        lines_.SetNewLineAt(2, "y");
    }
    ASSERT_EQ(changed.count(), 1);
    // Edits in rows 0 and 2 are reported as one rectangle that also spans the untouched row 1 and
    // both columns.
    EXPECT_EQ(changed[0][0].toModelIndex(), model_->index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model_->index(2, 1));
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(Cell(0, 1).toString(), "x");
    EXPECT_EQ(Cell(0, 0).toString(), "a");
}

TEST_F(LineGridModelTest, ResetsAfterARemovalEvenWhenRowsWereAddedToo) {
    Append({"a", "", "b"});
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    {
        TUpdateGuard guard(lines_);
        // One row goes and two come, 3 - 1 + 2 = 4, so the list ends longer than it began. A plain
        // insertion would leave views wrong about the removed row, hence the reset.
        lines_.RemoveLinesIf([&](std::uint32_t i) { return lines_.OldLineAt(i).empty(); });
        lines_.AppendLine("c", "c");
        lines_.AppendLine("d", "d");
    }
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_EQ(model_->rowCount(), 4);
    EXPECT_EQ(Cell(1, 0).toString(), "b");
    EXPECT_EQ(Cell(3, 1).toString(), "d");
}

TEST_F(LineGridModelTest, AsksForNothingPastTheListWhileABracketIsOpen) {
    Append({"a", "b", "c"});
    TUpdateGuard guard(lines_);
    lines_.RemoveLinesIf([](std::uint32_t) { return true; });
    // The model still reports the three announced rows although the list is already empty. A view
    // may ask for row 2 in this gap and must get an invalid value, not a read past the end of the
    // list.
    EXPECT_EQ(model_->rowCount(), 3);
    EXPECT_FALSE(Cell(2, 0).isValid());
    EXPECT_FALSE(Cell(2, 0, kRowChangedRole).isValid());
}

TEST_F(LineGridModelTest, ShadesBothCellsOfExactlyTheChangedRows) {
    Append({"a", "b", "c"});
    {
        TUpdateGuard guard(lines_);
        lines_.SetNewLineAt(1, "B");
        lines_.SetNewLineAt(2, "x");
        lines_.SetNewLineAt(2, "c");  // edited back to its loaded text
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Row 2 was edited twice but ends at its loaded text, so shading must depend on the
            // texts as they stand, not on an edit having taken place.
            EXPECT_EQ(IsShaded(row, column), row == 1) << row << "," << column;
        }
    }
    lines_.Reset();
    EXPECT_FALSE(IsShaded(1, 0));
    EXPECT_FALSE(IsShaded(1, 1));
}

TEST_F(LineGridModelTest, DecodesTheCodePage) {
    // In Windows-1252 the bytes 0x80 and 0x9C are the euro sign and the oe ligature, while Latin-1
    // has control characters there, so this line tells the two code pages apart.
    Append({"caf\xE9 \x80 \x9C"});
    EXPECT_EQ(Cell(0, 0).toString(), QString::fromUtf8("café € œ"));
    EXPECT_EQ(Cell(0, 1).toString(), QString::fromUtf8("café € œ"));
}

TEST_F(LineGridModelTest, CutsAVeryLongLineForTheView) {
    const std::string longLine(std::size_t{1} << 20, 'q');
    // A line of exactly the limit must come through whole, without an ellipsis.
    const std::string fits(TLineGridModel::kMaxShownBytes, 'f');
    {
        TUpdateGuard guard(lines_);
        lines_.AppendLine(longLine, longLine);
        lines_.AppendLine(fits, fits);
    }
    const QString shown = Cell(0, 1).toString();
    // ASCII gives one UTF-16 unit per byte, so the size is the byte limit plus one for the
    // ellipsis.
    ASSERT_EQ(static_cast<std::size_t>(shown.size()), TLineGridModel::kMaxShownBytes + 1);
    EXPECT_EQ(shown.back(), QChar(u'\u2026'));
    EXPECT_EQ(shown.front(), QChar(u'q'));
    EXPECT_EQ(Cell(1, 0).toString(), QString::fromStdString(fits));
}

// A long UTF-8 line is cut before the first character that does not fit whole: never in a
// code point, nor between a letter and its accent or within joined emoji.
TEST_F(LineGridModelTest, CutsALongUtf8LineBetweenCharacters) {
    lines_.SetEncoding(TTextEncoding::Utf8);
    const std::size_t most = TLineGridModel::kMaxShownBytes;
    // Three bytes in all: after most - 2 letters it ends at most + 1, after most - 3 exactly at
    // most.
    const std::string accent = "e\xCC\x81";                                     // e and U+0301
    // 4 + 3 + 4 = 11 bytes, so after most - 10 letters it ends at most + 1.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // man ZWJ woman
    const struct {
        std::string line;
        std::string shownBytes;  // the part shown before the ellipsis
    } cases[] = {
        // The accent's second byte would be the first that does not fit.
        {std::string(most - 2, 'a') + accent + "zz", std::string(most - 2, 'a')},
        // The accent fits exactly.
        {std::string(most - 3, 'a') + accent + "zz", std::string(most - 3, 'a') + accent},
        // The joined emoji would end one byte past the limit.
        {std::string(most - 10, 'a') + family + "z", std::string(most - 10, 'a')},
        // The limit falls within the bytes of a code point of two, three or four bytes.
        {std::string(most - 1, 'a') + "\xC3\xA9z", std::string(most - 1, 'a')},
        {std::string(most - 1, 'a') + "\xE2\x82\xACz", std::string(most - 1, 'a')},
        {std::string(most - 2, 'a') + "\xE2\x82\xACz", std::string(most - 2, 'a')},
        {std::string(most - 3, 'a') + "\xF0\x9F\x98\x80z", std::string(most - 3, 'a')},
        // A long line of nothing but three-byte letters.
        {[&] {
             std::string s;
             while (s.size() <= most) s += "\xE2\x82\xAC";
             return s;
         }(),
         [&] {
             // Stops at the largest multiple of three bytes that is within the limit.
             std::string s;
             while (s.size() + 3 <= most) s += "\xE2\x82\xAC";
             return s;
         }()},
        // A stray byte is a character of its own, and fits alone.
        {std::string(most - 1, 'a') + "\xFF\xCC\x81z", std::string(most - 1, 'a') + "\xFF"},
    };
    {
        TUpdateGuard guard(lines_);
        for (const auto& c : cases) lines_.AppendLine(c.line, c.line);
    }
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        // The expectation goes through DecodeText as well, so a stray byte may become whatever
        // that function makes of it.
        const QString expected =
            QString::fromStdU16String(DecodeText(cases[row].shownBytes, TTextEncoding::Utf8)) +
            QChar(u'\u2026');
        EXPECT_EQ(Cell(row, 0).toString(), expected) << row;
    }
}

// The mark of a changed New Line counts UTF-16 units of the text as shown.
TEST_F(LineGridModelTest, MarksWhatChangedInTheShownNewLine) {
    struct TCase {
        const char* name;
        TTextEncoding encoding;
        std::string oldText;
        std::string newText;
        int begin;
        int end;
    };
    // The length must stay above kMaxShownBytes, or the last case's mark would end at 5000 and not
    // at the cut.
    const std::string longOld(5000, 'a');
    const std::string longNew(5000, 'b');
    // In the first case the ten letters and spaces before the change take twelve bytes, yet the
    // mark begins at 10 and covers the eight units of the added words. The emoji counts as two
    // units, so the change after it begins at 1 + 2 = 3. Text taken out leaves an empty mark, with
    // begin equal to end.
    const TCase cases[] = {
        {"two-byte letters before the change", TTextEncoding::Utf8, "na\xC3\xAFve caf\xC3\xA9",
         "na\xC3\xAFve caf\xC3\xA9 au lait", 10, 18},
        {"an emoji of two units before", TTextEncoding::Utf8, "a\xF0\x9F\x98\x80z",
         "a\xF0\x9F\x98\x80xyz", 3, 5},
        {"text taken out", TTextEncoding::Utf8, "abcd", "ad", 1, 1},
        {"Windows-1252", TTextEncoding::Windows1252, "caf\xE9", "caf\xE8s", 3, 5},
        {"a change that runs past the cut", TTextEncoding::Utf8, longOld, longNew, 0,
         static_cast<int>(TLineGridModel::kMaxShownBytes)},
    };
    for (const TCase& c : cases) {
        TLineList lines;
        lines.SetDetectsEncoding(false);
        lines.SetEncoding(c.encoding);
        TLineGridModel model(lines);
        {
            TUpdateGuard guard(lines);
            lines.AppendLine(c.oldText, c.newText);
            // An unchanged second row, to show that only a changed New Line carries a mark.
            lines.AppendLine(c.oldText, c.oldText);
        }
        const QVariant mark = model.data(model.index(0, 1), kTextMarkRole);
        ASSERT_TRUE(mark.canConvert<TTextMark>()) << c.name;
        EXPECT_EQ(mark.value<TTextMark>().begin, c.begin) << c.name;
        EXPECT_EQ(mark.value<TTextMark>().end, c.end) << c.name;
        EXPECT_FALSE(model.data(model.index(0, 0), kTextMarkRole).isValid()) << c.name;
        EXPECT_FALSE(model.data(model.index(1, 1), kTextMarkRole).isValid()) << c.name;
    }
}

TEST_F(LineGridModelTest, AChangePastTheCutMarksNothing) {
    const std::string longText(5000, 'a');
    {
        TUpdateGuard guard(lines_);
        // The sole difference stands at position 5000, beyond the shown text: the row still counts
        // as changed, but there is no shown character to mark.
        lines_.AppendLine(longText, longText + "b");
    }
    EXPECT_TRUE(lines_.IsChangedAt(0));
    EXPECT_FALSE(Cell(0, 1, kTextMarkRole).isValid());
}

TEST_F(LineGridModelTest, OnlyTheNewLineIsEditable) {
    Append({"a"});
    EXPECT_FALSE(model_->flags(model_->index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model_->flags(model_->index(0, 1)).testFlag(Qt::ItemIsEditable));
}

// A row's tooltip holds both texts as plain text, however they look; a long one shows its
// start and end.
TEST_F(LineGridModelTest, TheToolTipShowsBothTextsOfTheRow) {
    const std::string longText =
        std::string(1000, 's') + std::string(3000, 'm') + std::string(1000, 'e');
    {
        TUpdateGuard guard(lines_);
        lines_.AppendLine("<b>a & b</b>", "new");
        lines_.AppendLine(longText, longText);
    }
    const auto plain = [this](int row, int column) {
        QTextDocument document;
        // Reading the tooltip back as HTML proves the escaping: an unescaped <b> would vanish from
        // the plain text. Zero-width spaces are removed so that the comparison does not depend on
        // them.
        document.setHtml(Cell(row, column, Qt::ToolTipRole).toString());
        return document.toPlainText().remove(QChar(0x200B));
    };
    EXPECT_EQ(plain(0, 0), "Old Line:\n<b>a & b</b>\nNew Line:\nnew");
    EXPECT_EQ(plain(0, 1), plain(0, 0));
    // The count is formatted by the default locale, so its digit grouping follows the machine that
    // runs the test.
    const QString shown = QString(1000, u's') + "\n\u2026 " + QLocale().toString(3000) +
                          " characters not shown \u2026\n" + QString(1000, u'e');
    EXPECT_EQ(plain(1, 0), "Old Line:\n" + shown + "\nNew Line:\n" + shown);
}

TEST(LineGridModelLifetimeTest, StopsListeningWhenDestroyed) {
    TLineList lines;
    {
        // The list outlives the model here, so a listener left registered would point to a
        // destroyed model at the next update.
        TLineGridModel model(lines);
        EXPECT_TRUE(lines.HasUpdateListener());
    }
    EXPECT_FALSE(lines.HasUpdateListener());
}

}  // namespace
}  // namespace stravo
