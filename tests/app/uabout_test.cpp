#include "app/uabout.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using testing::TestApplication;

class AboutDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { TestApplication(); }
};

TEST_F(AboutDialogTest, HasItsCaptionSizeAndBorder) {
    TFMAbout dialog;
    EXPECT_EQ(dialog.windowTitle(), "About");
    EXPECT_EQ(dialog.size(), QSize(292, 152));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "resizable";
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.font().pixelSize(), 13);
}

TEST_F(AboutDialogTest, LabelsStandInTheirPlacesWithTheirLooks) {
    TFMAbout dialog;
    struct Case {
        QLabel* label;
        QRect place;
        QString text;
    };
    const Case cases[] = {
        {dialog.Label1, QRect(85, 22, 129, 16), "Stravo"},
        {dialog.Label2, QRect(39, 53, 214, 16), "Made by the Stravo team"},
        {dialog.Label5, QRect(77, 93, 138, 13), "Version 1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        EXPECT_EQ(c.label->text(), c.text);
        // A label keeps its place; it only widens, about its centre, where the font needs it.
        const QRect shown = c.label->geometry();
        EXPECT_EQ(shown.top(), c.place.top());
        EXPECT_EQ(shown.height(), c.place.height());
        EXPECT_GE(shown.width(), c.place.width());
        EXPECT_LE(shown.left(), c.place.left());
        EXPECT_TRUE(dialog.rect().contains(shown));
    }
    EXPECT_EQ(dialog.Label1->geometry(), QRect(85, 22, 129, 16));
    EXPECT_TRUE(dialog.Label1->font().bold());
    EXPECT_FALSE(dialog.Label2->font().bold());
    EXPECT_EQ(dialog.Label5->font().pixelSize(), 11);
    EXPECT_FALSE(dialog.Label5->font().underline()) << "no link: there is no web page";
}

}  // namespace
}  // namespace stravo
