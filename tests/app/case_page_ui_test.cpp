/*
 * Clicks the three case buttons of the window's case page and compares each row's old and new
 * text, and separately checks how the buttons are laid out. The fixture reaches the page through
 * form_. Page() is called again after each NewWindow(), so a case works on the page of its own
 * window.
 */
#include <gtest/gtest.h>

#include "operations/case_page_ui.h"
#include "tests/support/page_layout_checks.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

using testing::GeometryIn;

class CasePageTest : public testing::PageWindowTest {
  protected:
    TCasePage& Page() const { return *form_->TabSheet5(); }
};

TEST_F(CasePageTest, ThreeCaptionedButtonsOneUnderTheOther) {
    TCasePage& page = Page();
    const std::pair<TApplyButton*, QString> buttons[] = {
        {page.SpeedButton1, "Lower Case"},
        {page.SpeedButton2, "Upper Case"},
        {page.SpeedButton10, "Title Case"},
    };
    ShowPage(&page);
    testing::ExpectReadingOrderUnclipped(
        &page, {page.SpeedButton1, page.SpeedButton2, page.SpeedButton10});
    // Starting at -1 lets the first button stand at pixel 0; after that each top must lie strictly
    // below the bottom of the button before.
    int previousBottom = -1;
    for (const auto& [button, caption] : buttons) {
        SCOPED_TRACE(caption.toStdString());
        testing::ExpectApplyButton(button, caption);
        const QRect place = GeometryIn(button, &page);
        EXPECT_GT(place.top(), previousBottom);
        EXPECT_GE(place.width(), button->sizeHint().width()) << "caption clipped";
        EXPECT_LE(place.right(), page.width() - 1);
        previousBottom = place.bottom();
    }
}

TEST_F(CasePageTest, EachButtonRunsItsCaseCommandOnEveryRow) {
    // The title rows show that only the first character of a row is raised and the rest lowered: "
    // hello WORLD" starts with a space, so no letter becomes a capital.
    struct Case {
        const char* name;
        TApplyButton* TCasePage::*button;
        std::string before;
        std::string after;
    };
    // Accented letters stay as they are (\300 is À, \337 ß, \351 é); a blank row stays
    // unchanged.
    const Case cases[] = {
        {"lower", &TCasePage::SpeedButton1, "Hello \300B", "hello \300b"},
        {"upper", &TCasePage::SpeedButton2, "stra\337e \351", "STRA\337E \351"},
        {"title", &TCasePage::SpeedButton10, "hello WORLD", "Hello world"},
        {"title after a space", &TCasePage::SpeedButton10, " hello WORLD", " hello world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        // Blanks and digits have no case, so all three commands must leave these two rows as they
        // are.
        FillSame({c.before, "   ", "123"});
        (Page().*c.button)->click();
        EXPECT_EQ(Snapshot(), (Rows{{c.before, c.after}, {"   ", "   "}, {"123", "123"}}));
        ExpectShadingFollowsChanges();
        EXPECT_TRUE(IsShaded(0, 0));
    }
}

}  // namespace
}  // namespace stravo
