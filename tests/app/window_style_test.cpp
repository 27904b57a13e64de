#include "app/window_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QTabBar>

#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

TEST(WindowStyle, TabsGetAQuarterOfTheRoomOfTheBaseStyle) {
    testing::TestApplication();
    const QString base = QApplication::style()->name();
    const TWindowStyle style(base);
    QTabBar tabs;
    EXPECT_EQ(style.pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs),
              QApplication::style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs) / 4);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, nullptr),
              QApplication::style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, nullptr));
}

TEST(WindowStyle, TheOverflowButtonsShowDrawnPictures) {
    testing::TestApplication();
    const TWindowStyle style(QApplication::style()->name());
    for (const auto which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = style.standardIcon(which, nullptr, nullptr);
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(QSize(12, 12), 2.0).toImage();
        EXPECT_EQ(image.size(), QSize(24, 24));
    }
}

}  // namespace
}  // namespace stravo
