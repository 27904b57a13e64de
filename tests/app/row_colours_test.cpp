#include "app/row_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace stravo {
namespace {

TEST(RowColoursTest, ContrastRatioRunsFromOneToTwentyOne) {
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
    // The grey that just passes on white.
    EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

// Whatever the palette, the text keeps 4.5:1 on a shaded row and on a mark, or at least the
// contrast it has on the base where that is less; the current row's mark keeps its
// highlighted text as readable as the highlight itself does.
TEST(RowColoursTest, AnyPaletteKeepsItsTextReadable) {
    std::mt19937 random(20270102);
    std::uniform_int_distribution<int> channel(0, 255);
    const auto colour = [&] { return QColor(channel(random), channel(random), channel(random)); };
    for (int i = 0; i < 2000; ++i) {
        QPalette palette;
        palette.setColor(QPalette::Base, colour());
        palette.setColor(QPalette::Text, colour());
        palette.setColor(QPalette::Highlight, colour());
        palette.setColor(QPalette::HighlightedText, colour());
        const QColor base = palette.color(QPalette::Base);
        const QColor text = palette.color(QPalette::Text);
        const double least = std::min(kLeastTextContrast, ContrastRatio(base, text));
        const QColor fill = ChangedRowFill(palette);
        const QColor mark = TextMarkFill(palette);
        SCOPED_TRACE(qPrintable(base.name() + " " + text.name() + " " +
                                palette.color(QPalette::Highlight).name()));
        EXPECT_GE(ContrastRatio(fill, text), least - 1e-9);
        EXPECT_GE(ContrastRatio(mark, text), least - 1e-9);
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        const QColor onHighlight = palette.color(QPalette::Active, QPalette::HighlightedText);
        EXPECT_GE(ContrastRatio(SelectedTextMarkFill(palette, QPalette::Active), onHighlight),
                  std::min(kLeastTextContrast, ContrastRatio(highlight, onHighlight)) - 1e-9);
    }
}

}  // namespace
}  // namespace stravo
