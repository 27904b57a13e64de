#include "app/application_setup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "app/help_window.h"
#include "app/main_form.h"
#include "tests/support/fake_shell.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using testing::TestApplication;

// The program's set-up changes the whole application (its font and style too), so its tests
// run in a program of their own.
class ApplicationSetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        SetUpApplication();
    }
};

TEST_F(ApplicationSetupTest, TheDesktopKnowsTheProgramByItsNames) {
    EXPECT_EQ(QApplication::applicationName(), "Stravo");
    EXPECT_EQ(QApplication::desktopFileName(), "stravo");
}

// The installed icon, compiled in, drawn by Qt's SVG icon engine: the window has it when the
// program runs from the build folder too.
TEST_F(ApplicationSetupTest, TheWindowsHaveTheProgramsIcon) {
    TForm1 form(std::make_unique<testing::FakeShell>());
    const QIcon icon = form.windowIcon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(32, 32).isNull()) << "the SVG icon engine is missing";
    form.help1->trigger();
    const auto* help = form.findChild<THelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowIcon().cacheKey(), icon.cacheKey());
}

}  // namespace
}  // namespace stravo
