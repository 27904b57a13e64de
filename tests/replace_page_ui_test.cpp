/*
 * Checks the replace page of a real window in three ways: how its three groups are laid out and
 * filled at the start, the order in which Tab visits its fields, and what each group's button does
 * to the loaded rows. The tests share the fixture's form_, through which the page is looked up,
 * and are driven by tables of widget pointers or cases. Geometry and focus mean something only
 * once the page is shown, so ShowPage comes first in each. The button test also needs a new window
 * before it loads rows, fills fields and clicks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <cstdlib>
#include <functional>

#include "operations/replace_page_ui.h"
#include "tests/page_layout_checks.h"
#include "tests/page_window_fixture.h"

namespace stravo {
namespace {

using testing::GeometryIn;

class ReplacePageTest : public testing::PageWindowTest {
  protected:
    // Looked up through form_ at each call, so a caller that has just run NewWindow works on the
    // current page and not on a kept reference.
    TReplacePage& Page() const { return *form_->TabSheet4(); }
};

TEST_F(ReplacePageTest, ThreeUncaptionedGroupsWithTheirFieldsAndDefaults) {
    TReplacePage& page = Page();
    // Each row sets exactly one of caption and matchLabel. A non-null caption selects the checks
    // for a set field; otherwise matchLabel is dereferenced, so a row with neither would crash.
    struct Group {
        QGroupBox* box;
        QLabel* caption;     // above the match field, or none
        QLabel* matchLabel;  // left of the match field, or none
        QLineEdit* match;
        QString matchText;
        QLabel* replaceLabel;
        QLineEdit* replacement;
        QString replacementText;
        TApplyButton* button;
    };
    // Compared verbatim, including the double space and the trailing one.
    const QString setCaption = "Match  all symbol as below ";
    const Group groups[] = {
        {page.GroupBox1, nullptr, page.Label11, page.edmatch, "", page.Label12, page.edReplace, "",
         page.btnReplace},
        {page.GroupBox2, page.Label1, nullptr, page.edmatchAll1, ").+'!\"///", page.Label2,
         page.edReplaceAll1, "", page.SpeedButton13},
        {page.GroupBox4, page.Label3, nullptr, page.edmatchAll2, ".-~:,[]{}-+-@#$%^&*(!`|<>?/ __ ",
         page.Label4, page.edReplaceAll2, "-", page.SpeedButton14},
    };
    ShowPage(&page);
    testing::ExpectReadingOrderUnclipped(
        &page, {page.GroupBox1, page.Label11, page.edmatch, page.Label12, page.edReplace,
                page.btnReplace, page.GroupBox2, page.Label1, page.edmatchAll1, page.Label2,
                page.edReplaceAll1, page.SpeedButton13, page.GroupBox4, page.Label3,
                page.edmatchAll2, page.Label4, page.edReplaceAll2, page.SpeedButton14});
    // Starts at -1 so that a first group whose top is 0 still passes the strict comparison.
    int previousBottom = -1;
    for (const Group& g : groups) {
        SCOPED_TRACE(g.box->objectName().toStdString());
        EXPECT_TRUE(g.box->title().isEmpty());
        const QRect box = GeometryIn(g.box, &page);
        EXPECT_GT(box.top(), previousBottom) << "groups stand one under the other";
        // QRect::right() is left + width - 1, so the last column inside the page is width() - 1.
        EXPECT_LE(box.right(), page.width() - 1);
        previousBottom = box.bottom();

        EXPECT_EQ(g.match->text(), g.matchText);
        EXPECT_EQ(g.replacement->text(), g.replacementText);
        EXPECT_EQ(g.replaceLabel->text(), "Replace");
        testing::ExpectApplyButton(g.button, "");

        // These rectangles are relative to the widgets' parent, whereas the box above was mapped
        // to the page; the two kinds must not be compared with each other.
        const QRect match = g.match->geometry();
        const QRect replacement = g.replacement->geometry();
        const QRect button = g.button->geometry();
        const QRect replaceLabel = g.replaceLabel->geometry();
        EXPECT_LT(match.bottom(), replacement.top()) << "match field above the replacement";
        EXPECT_LT(replaceLabel.right(), replacement.left());
        EXPECT_GT(button.left(), replacement.right()) << "button right of the replacement";
        // Centres are whole pixels, so widgets of odd and even height on one line may differ by
        // one.
        EXPECT_LE(std::abs(button.center().y() - replacement.center().y()), 1) << "same line";
        EXPECT_LE(button.right(), g.box->contentsRect().right());
        for (const QLabel* label : {g.caption, g.matchLabel, g.replaceLabel}) {
            if (label == nullptr) continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << "caption clipped";
        }
        if (g.caption != nullptr) {
            // The caption above a set field as wide as the group.
            EXPECT_EQ(g.caption->text(), setCaption);
            EXPECT_LT(g.caption->geometry().bottom(), match.top());
            EXPECT_EQ(match.left(), replaceLabel.left());
            EXPECT_EQ(match.right(), button.right());
        } else {
            EXPECT_EQ(g.matchLabel->text(), "Match");
            EXPECT_LT(g.matchLabel->geometry().right(), match.left());
        }
    }
}

TEST_F(ReplacePageTest, TabGoesDownTheGroupsReplacementBeforeSetField) {
    TReplacePage& page = Page();
    ShowPage(&page);
    form_->activateWindow();
    // Activation is asynchronous, and QApplication::focusWidget() stays null until the window is
    // active; the assertion stops the test before a key is sent to no widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->isActiveWindow(); }));
    page.edmatch->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == page.edmatch; }));
    // In the second and third groups the replacement comes before the set field, although it
    // stands below it on the page.
    const QList<QWidget*> expected = {
        page.edmatch,       page.edReplace,     page.btnReplace,   page.chkRegex,
        page.chkMatchCase,  page.edReplaceAll1, page.edmatchAll1,  page.SpeedButton13,
        page.edReplaceAll2, page.edmatchAll2,   page.SpeedButton14};
    QList<QWidget*> seen = {QApplication::focusWidget()};
    // Bounded by the count, ten Tabs for eleven entries, so a focus that sticks or circles gives a
    // wrong list and not an endless loop.
    while (seen.size() < expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget());
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ReplacePageTest, EachButtonReplacesWithItsOwnGroupsFields) {
    struct Case {
        const char* name;
        std::function<void(TReplacePage&)> fill;
        // A pointer to member, since every case has its own window and a plain widget pointer
        // could not be filled in beforehand.
        TApplyButton* TReplacePage::*button;
        std::string before;
        std::string after;
    };
    // The "()" case shows that a set is applied one character after another, each to the result so
    // far: "a.b" becomes "a()b" at the dot, then the later "(" of the set turns it into "a())b".
    // The ")" is not in that set and stays.
    const Case cases[] = {
        {"set 1 at its defaults", [](TReplacePage&) {}, &TReplacePage::SpeedButton13,
         "it's (a) test!", "its (a test"},
        {"set 2 at its defaults", [](TReplacePage&) {}, &TReplacePage::SpeedButton14,
         "2021-05_10 page 7.5", "2021-05-10-page-7-5"},
        {"set 2 with the replacement ()", [](TReplacePage& p) { Type(p.edReplaceAll2, "()"); },
         &TReplacePage::SpeedButton14, "a.b", "a())b"},
        {"a typed set",
         [](TReplacePage& p) {
             Type(p.edmatchAll1, "a");
             Type(p.edReplaceAll1, "o");
         },
         &TReplacePage::SpeedButton13, "Banana", "Bonono"},
        {"a text",
         [](TReplacePage& p) {
             Type(p.edmatch, "one");
             Type(p.edReplace, "1");
         },
         &TReplacePage::btnReplace, "One two ONE", "1 two 1"},
        // The fields reach the command as code page bytes; é matches É.
        {"an accented text",
         [](TReplacePage& p) {
             Type(p.edmatch, "\u00e9");
             Type(p.edReplace, "\u00e8");
         },
         &TReplacePage::btnReplace, "\xC9t\xE9", "\xE8t\xE8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case the default field texts again; otherwise the "()" typed in one case
        // could reach the next.
        NewWindow();
        ShowPage(&Page());
        // The empty row and "xyz" match none of the patterns, so they show that a command leaves
        // other rows as they were.
        FillSame({c.before, "", "xyz"});
        c.fill(Page());
        (Page().*c.button)->click();
        EXPECT_EQ(Snapshot(), (Rows{{c.before, c.after}, {"", ""}, {"xyz", "xyz"}}));
        ExpectShadingFollowsChanges();
        EXPECT_TRUE(IsShaded(0, 1));
    }
}

}  // namespace
}  // namespace stravo
