/*
 * Drives the replace page of the main window through its own fields, check boxes and buttons. The
 * first two tests look at layout, default texts and tab order; the others fill the rows, set the
 * fields, run a replace by click or Enter and read back the rows, the shading, the undo count or
 * the status note. Tests that loop over cases open a new window for each, so no field text or
 * check mark carries over to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <cstdlib>
#include <functional>

#include "app/field_mark.h"
#include "app/status_panel.h"
#include "operations/replace_page_ui.h"
#include "tests/support/page_layout_checks.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

using testing::GeometryIn;

class ReplacePageTest : public testing::PageWindowTest {
  protected:
    // Looked up in form_ on every call, so after NewWindow() it gives the page of the window now
    // open; loops over cases must call it again rather than keep a reference from an earlier
    // round.
    TReplacePage& Page() const { return *form_->TabSheet4(); }
};

TEST_F(ReplacePageTest, ThreeUncaptionedGroupsWithTheirFieldsAndDefaults) {
    TReplacePage& page = Page();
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
    // Starts at -1 so that a first group at the very top of the page, with top() 0, still passes
    // the strict comparison.
    int previousBottom = -1;
    for (const Group& g : groups) {
        SCOPED_TRACE(g.box->objectName().toStdString());
        EXPECT_TRUE(g.box->title().isEmpty());
        const QRect box = GeometryIn(g.box, &page);
        EXPECT_GT(box.top(), previousBottom) << "groups stand one under the other";
        EXPECT_LE(box.right(), page.width() - 1);
        previousBottom = box.bottom();

        EXPECT_EQ(g.match->text(), g.matchText);
        EXPECT_EQ(g.replacement->text(), g.replacementText);
        EXPECT_EQ(g.replaceLabel->text(), "Replace");
        testing::ExpectApplyButton(g.button, "");

        // geometry() is relative to the parent widget, so these rectangles can be compared with
        // each other and with the box's contentsRect(), but not with `box`, which is in page
        // coordinates.
        const QRect match = g.match->geometry();
        const QRect replacement = g.replacement->geometry();
        const QRect button = g.button->geometry();
        const QRect replaceLabel = g.replaceLabel->geometry();
        EXPECT_LT(match.bottom(), replacement.top()) << "match field above the replacement";
        EXPECT_LT(replaceLabel.right(), replacement.left());
        EXPECT_GT(button.left(), replacement.right()) << "button right of the replacement";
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
    // Activation arrives through the event loop, and QApplication::focusWidget() is null while no
    // window has the focus. Asserting here keeps the key clicks below from going to a null widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->isActiveWindow(); }));
    page.edmatch->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == page.edmatch; }));
    // This differs from the reading order: in the two set groups Tab reaches the replacement
    // first, then the set field above it, then the button.
    const QList<QWidget*> expected = {page.edmatch,     page.edReplace,     page.btnReplace,
                                      page.chkRegex,    page.chkMatchCase,  page.edReplaceAll1,
                                      page.edmatchAll1, page.SpeedButton13, page.edReplaceAll2,
                                      page.edmatchAll2, page.SpeedButton14};
    // The field focused at the start counts as seen, so eleven expected widgets take ten Tabs.
    // Stopping by count ends the loop even when the focus takes a wrong path.
    QList<QWidget*> seen = {QApplication::focusWidget()};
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
        // A pointer to member, because the table is built before the loop opens its windows; the
        // button is picked from the page of the case at hand. `fill` takes the page for the same
        // reason.
        TApplyButton* TReplacePage::*button;
        std::string before;
        std::string after;
    };
    // Set 1 holds no "(", so that one stays in the first case. The characters of a set act in
    // turn, also on what earlier ones put in: with "()" in set 2, the "." turns "a.b" into "a()b",
    // and the later "(" makes that "a())b".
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
        NewWindow();
        ShowPage(&Page());
        // The empty row and "xyz" hold nothing that a case looks for, so they show that a command
        // leaves other rows unchanged.
        FillSame({c.before, "", "xyz"});
        c.fill(Page());
        (Page().*c.button)->click();
        EXPECT_EQ(Snapshot(), (Rows{{c.before, c.after}, {"", ""}, {"xyz", "xyz"}}));
        ExpectShadingFollowsChanges();
        EXPECT_TRUE(IsShaded(0, 1));
    }
}

TEST_F(ReplacePageTest, TheCheckBoxesStartOffAndChooseHowTheMatchIsRead) {
    struct Case {
        const char* name;
        bool regex;
        bool matchCase;
        QString match;
        QString replacement;
        std::string after;
    };
    const std::string before = "Apple apple a.c abc";
    // As plain text "a.c" fits only itself, as a pattern also "abc". In the last case (\w)(\w*)
    // splits "apple" into "a" and "pple", and \E ends the upper case before the rest; the dot is
    // no \w, so "a.c" is two matches and gives "A.C".
    const Case cases[] = {
        {"plain text, case ignored", false, false, "a.c", "X", "Apple apple X abc"},
        {"plain text, case matched", false, true, "Apple", "X", "X apple a.c abc"},
        {"pattern, case ignored", true, false, "a.c", "X", "Apple apple X X"},
        {"pattern, case matched", true, true, "(A)pple", "[$1]", "[A] apple a.c abc"},
        {"groups and upper case", true, false, "(\\w)(\\w*)", "\\U$1\\E$2", "Apple Apple A.C Abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        ShowPage(&Page());
        // This holds only because the window is new in each round; the previous case may have left
        // both boxes checked.
        EXPECT_FALSE(Page().chkRegex->isChecked());
        EXPECT_FALSE(Page().chkMatchCase->isChecked());
        EXPECT_EQ(Page().chkRegex->text(), "Regular expression");
        EXPECT_EQ(Page().chkMatchCase->text(), "Match case");
        FillSame({before});
        Page().chkRegex->setChecked(c.regex);
        Page().chkMatchCase->setChecked(c.matchCase);
        Type(Page().edmatch, c.match);
        Type(Page().edReplace, c.replacement);
        Page().btnReplace->click();
        EXPECT_EQ(NewLines(), std::vector<std::string>{c.after});
        ExpectShadingFollowsChanges();
    }
}

TEST_F(ReplacePageTest, EnterInEitherFieldRunsThePatternReplace) {
    for (QLineEdit* TReplacePage::*field : {&TReplacePage::edmatch, &TReplacePage::edReplace}) {
        NewWindow();
        ShowPage(&Page());
        FillSame({"a1b22"});
        Page().chkRegex->setChecked(true);
        // \d+ takes a run of digits whole and $0 stands for the match, so "a1b22" has two matches,
        // "1" and "22", not three.
        Type(Page().edmatch, "\\d+");
        Type(Page().edReplace, "<$0>");
        QTest::keyClick(Page().*field, Qt::Key_Return);
        EXPECT_EQ(NewLines(), std::vector<std::string>{"a<1>b<22>"});
    }
}

TEST_F(ReplacePageTest, ABadPatternOrReplacementTurnsItsFieldRedAndSaysWhatAndWhere) {
    ShowPage(&Page());
    FillSame({"abc"});
    const std::size_t steps = form_->Lines().UndoCount();
    TReplacePage& page = Page();
    const auto note = [this] { return form_->StatusBar1->lblNote->text(); };
    page.chkRegex->setChecked(true);
    Type(page.edmatch, "(abcd");
    page.btnReplace->click();
    EXPECT_TRUE(IsFieldMarkedWrong(*page.edmatch));
    EXPECT_EQ(page.edmatch->palette().color(QPalette::Base), QColor(255, 204, 204));
    EXPECT_FALSE(IsFieldMarkedWrong(*page.edReplace));
    // The position counts characters from 0: "(abcd" is five long, so 5 is its end. Below, "$7"
    // fails at 2, just after the group number, because "(b)" has only group 1.
    EXPECT_EQ(note(), "missing closing parenthesis at 5");
    EXPECT_EQ(NewLines(), std::vector<std::string>{"abc"});
    EXPECT_EQ(form_->Lines().UndoCount(), steps);

    // Typing in the field takes the mark away; a bad replacement marks its own field.
    Type(page.edmatch, "(b)");
    EXPECT_FALSE(IsFieldMarkedWrong(*page.edmatch));
    Type(page.edReplace, "$7");
    page.btnReplace->click();
    EXPECT_TRUE(IsFieldMarkedWrong(*page.edReplace));
    EXPECT_FALSE(IsFieldMarkedWrong(*page.edmatch));
    EXPECT_EQ(note(), "unknown substring in the replacement at 2");

    // A run that works clears both the mark and the note.
    page.edReplace->setText("[$1]");  // set, not typed: the mark stays until the run
    ASSERT_TRUE(IsFieldMarkedWrong(*page.edReplace));
    page.btnReplace->click();
    EXPECT_FALSE(IsFieldMarkedWrong(*page.edReplace));
    EXPECT_TRUE(note().isEmpty());
    EXPECT_EQ(NewLines(), std::vector<std::string>{"a[b]c"});
}

TEST_F(ReplacePageTest, ARowPastTheEnginesLimitsIsNamedAndNothingChanges) {
    ShowPage(&Page());
    // Thirty a's can be shared out between the nested repeats in 2^29 ways, and the b after them
    // keeps each from reaching the $, so the engine hits its limit. "aaa" does match, which shows
    // that a failure in row 2 also keeps row 1 from changing.
    FillSame({"aaa", std::string(30, 'a') + "b"});
    Page().chkRegex->setChecked(true);
    Type(Page().edmatch, "(a+)+$");
    Page().btnReplace->click();
    EXPECT_TRUE(form_->StatusBar1->lblNote->text().startsWith("Nothing changed: row 2: "))
        << form_->StatusBar1->lblNote->text().toStdString();
    // The pattern itself is well formed; the trouble lies in the row, so the note names that and
    // the field stays unmarked.
    EXPECT_FALSE(IsFieldMarkedWrong(*Page().edmatch));
    EXPECT_EQ(form_->Lines().ChangedCount(), 0u);
}

}  // namespace
}  // namespace stravo
