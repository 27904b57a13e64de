/*
 * Drives the page that adds characters, serial numbers and date stamps to the rows, through the
 * same clicks and keys a user would give, and compares the rows that come out. Each test shows the
 * page in the fixture's window, fills the list with FillSame, sets fields and runs a command by
 * button or key. The mode buttons and their position field are shared by all three commands, so a
 * setting made for one also acts on the next. Layout, default values and Tab order are checked as
 * well, and so are fields that hold no number.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "operations/add_page_ui.h"
#include "operations/apply_button_ui.h"
#include "operations/number_field_ui.h"
#include "tests/support/page_layout_checks.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

using testing::EmptyByKeys;
using testing::GeometryIn;

class AddPageTest : public testing::PageWindowTest {
  protected:
    // Asks form_ on every call instead of keeping a reference, since the table test below opens a
    // new window for each case.
    TAddPage& Page() const { return *form_->TabSheet2(); }
};

// Later tests build on the defaults checked here, such as the prefix mode, the start 1 and the
// mask "0000".
TEST_F(AddPageTest, ControlsStandInTheirOrderWithTheirDefaults) {
    TAddPage& page = Page();
    ShowPage(&page);
    const std::vector<testing::ExpectedControl> controls = {
        {page.GroupBox5, "QGroupBox", "Mode"},
        {page.rbPre, "QRadioButton", "Prefix"},
        {page.rbSuf, "QRadioButton", "Suffix"},
        {page.rbPos, "QRadioButton", "At Position"},
        {page.edAddPos, "stravo::TNumberField", "1"},
        {page.lblAddCharacters, "QLabel", "Add Characters:"},
        {page.edAddChar, "QLineEdit", ""},
        {page.SpeedButton4, "stravo::TApplyButton", ""},
        {page.lblSerialNumber, "QLabel", "Add Serial Number:"},
        {page.lblStart, "QLabel", "Start"},
        {page.edNumStart, "stravo::TNumberField", "1"},
        {page.lblMask, "QLabel", "Mask"},
        {page.edNumMask, "QLineEdit", "0000"},
        {page.SpeedButton5, "stravo::TApplyButton", ""},
        {page.lblDateTime, "QLabel", "Add DateTime:"},
        {page.lblType, "QLabel", "Type"},
        {page.cbDateType, "QComboBox", "Current Time"},
        {page.lblFormat, "QLabel", "Format"},
        {page.cbDateFormat, "QComboBox", "MMDDYY"},
        {page.SpeedButton9, "stravo::TApplyButton", ""},
    };
    testing::ExpectControlsInOrder(&page, controls);

    for (QRadioButton* mode : {page.rbPre, page.rbSuf, page.rbPos}) {
        EXPECT_EQ(mode->parentWidget(), page.GroupBox5);
    }
    EXPECT_EQ(page.edAddPos->parentWidget(), page.GroupBox5);
    EXPECT_TRUE(page.rbPre->isChecked());
    EXPECT_FALSE(page.rbSuf->isChecked() || page.rbPos->isChecked());
    EXPECT_EQ(page.Mode(), PlaceMode::Prefix);
    // "At Position" and its field share a line.
    const QRect atPosition = GeometryIn(page.rbPos, &page);
    const QRect position = GeometryIn(page.edAddPos, &page);
    // Two spans overlap when each begins no later than the other ends; the two controls may differ
    // in height.
    EXPECT_TRUE(position.top() <= atPosition.bottom() && position.bottom() >= atPosition.top());

    struct Number {
        TNumberField* field;
        QWidget* upDown;
        int maximum;
    };
    // The maximum binds the spin buttons, not the keyboard: a case below types 250 as the position
    // and has it used.
    for (const Number& number :
         {Number{page.edAddPos, page.UpDown5, 100}, Number{page.edNumStart, page.UpDown8, 9999}}) {
        EXPECT_EQ(number.upDown, number.field->UpDown());
        EXPECT_EQ(number.field->Minimum(), 1);
        EXPECT_EQ(number.field->Maximum(), number.maximum);
    }

    // The order counts too: the date test reaches YYYYMMDD, at index 5, by pressing Down five
    // times from the first entry.
    const QStringList allFormats = {"MMDDYY", "MMDDYYYY", "DDMMYY",         "DDMMYYYY",
                                    "YYMMDD", "YYYYMMDD", "YYYYMMDDHHMMSS", "YYYYMMDDHHMMSSZZZ"};
    QStringList items;
    for (int i = 0; i < page.cbDateFormat->count(); ++i) items << page.cbDateFormat->itemText(i);
    EXPECT_EQ(items, allFormats);
    EXPECT_EQ(page.cbDateFormat->currentIndex(), 0);
    EXPECT_EQ(page.cbDateType->count(), 1);
    EXPECT_FALSE(page.cbDateType->isEditable());
    EXPECT_FALSE(page.cbDateFormat->isEditable());

    // Each apply button at the right end of the last line of its section.
    const std::pair<TApplyButton*, QWidget*> buttons[] = {{page.SpeedButton4, page.edAddChar},
                                                          {page.SpeedButton5, page.edNumMask},
                                                          {page.SpeedButton9, page.cbDateFormat}};
    for (const auto& [button, lastField] : buttons) {
        testing::ExpectApplyButton(button, "");
        // At least 23 by 22, and larger in either direction where the style's size hint asks for
        // it.
        EXPECT_EQ(button->size(), QSize(23, 22).expandedTo(button->sizeHint()));
        const QRect place = GeometryIn(button, &page);
        // One pixel of play, because the centre of an even height is rounded.
        EXPECT_LE(std::abs(place.center().y() - GeometryIn(lastField, &page).center().y()), 1);
        EXPECT_GE(place.right(), page.width() - 16);
    }
}

TEST_F(AddPageTest, TabWalksTheFieldsTopToBottomEachButtonAfterItsFields) {
    TAddPage& page = Page();
    ShowPage(&page);
    form_->activateWindow();
    // Only the active window has a focus widget; without the wait the key presses below could find
    // none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->isActiveWindow(); }));
    page.rbPre->setFocus();
    // The mode buttons count as one stop, the checked one, so the other two are not listed. A
    // number field takes the focus in its inner edit.
    const QList<QWidget*> expected = {page.rbPre,        page.edAddPos->Edit(),   page.edAddChar,
                                      page.SpeedButton4, page.edNumStart->Edit(), page.edNumMask,
                                      page.SpeedButton5, page.cbDateType,         page.cbDateFormat,
                                      page.SpeedButton9};
    // The starting widget is the first entry, so nine Tabs fill the list of ten. The loop ends
    // after that many even if the focus goes astray.
    QList<QWidget*> seen = {QApplication::focusWidget()};
    while (seen.size() < expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget());
    }
    EXPECT_EQ(seen, expected);
}

// Enter in a field runs its section's command, exactly as its button; the position of
// "Mode" serves all three commands and runs none.
TEST_F(AddPageTest, EnterInAFieldRunsItsSectionsCommand) {
    TAddPage& page = Page();
    ShowPage(&page);
    FillSame({"a", "b"});
    QTest::keyClicks(page.edAddChar, "-");
    QTest::keyClick(page.edAddChar, Qt::Key_Return);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"-a", "-b"}));
    // The rows must stay as they are: with "-" still in the characters field, a command run by
    // mistake would show as a second dash.
    QTest::keyClick(page.edAddPos->Edit(), Qt::Key_Return);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"-a", "-b"}));
    // The keypad's Enter is a key code of its own, apart from Return, and has to work as well. The
    // number goes before the dash because the mode is still the prefix.
    QTest::keyClick(page.edNumStart->Edit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"0001-a", "0002-b"}));
    page.cbDateFormat->setCurrentIndex(0);  // MMDDYY
    QTest::keyClick(page.cbDateFormat, Qt::Key_Return);
    // Six characters of "0001-a" and six of the date. Only the length is compared, so the test
    // does not depend on the day.
    EXPECT_EQ(NewLines()[0].size(), 6 + 6u);
    // The focused button runs on Space and on Return.
    page.SpeedButton4->setFocus();
    // Each key adds one dash in front of the date, so two dashes show that both ran the command.
    QTest::keyClick(page.SpeedButton4, Qt::Key_Space);
    QTest::keyClick(page.SpeedButton4, Qt::Key_Return);
    EXPECT_EQ(NewLines()[1].substr(0, 2), "--");
}

// Each case starts from the defaults and names only what it changes, so a wrong result points to
// that one setting.
TEST_F(AddPageTest, EachButtonPlacesItsTextIntoEveryRowByTheChosenMode) {
    struct Case {
        const char* name;
        std::function<void(TAddPage&)> fill;
        // Looked up through a function because the button belongs to a page that is created only
        // when the case runs.
        std::function<TApplyButton*(TAddPage&)> button;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const auto addCharacters = [](TAddPage& p) { return p.SpeedButton4; };
    const auto addSerial = [](TAddPage& p) { return p.SpeedButton5; };
    const Case cases[] = {
        {"characters, prefix",
         [](TAddPage& p) { QTest::keyClicks(p.edAddChar, "-"); },
         addCharacters,
         {"a", "bc", ""},
         {"-a", "-bc", "-"}},
        {"characters in the code page, suffix",
         [](TAddPage& p) {
             // The row must hold the accented letter as the single byte E9, not as the two bytes
             // of UTF-8.
             Type(p.edAddChar, "\u00e9!");
             p.rbSuf->click();
         },
         addCharacters,
         {"caf"},
         {"caf\xE9!"}},
        {"characters after a typed position",
         [](TAddPage& p) {
             QTest::keyClicks(p.edAddChar, "-");
             p.rbPos->click();
             // The text goes in behind the second character: "abc" becomes "ab-c". The row "a" is
             // shorter than the position and gets it at its end.
             Type(p.edAddPos->Edit(), "2");
         },
         addCharacters,
         {"abc", "a"},
         {"ab-c", "a-"}},
        {"a position beyond the spin range is used as typed",
         [](TAddPage& p) {
             QTest::keyClicks(p.edAddChar, "-");
             p.rbPos->click();
             // Beyond the spin maximum of 100. The row has 300 characters, so a position cut to
             // 100 would show in the result.
             Type(p.edAddPos->Edit(), "250");
         },
         addCharacters,
         {std::string(300, 'x')},
         {std::string(250, 'x') + "-" + std::string(50, 'x')}},
        {"no characters", [](TAddPage&) {}, addCharacters, {"a", ""}, {"a", ""}},
        {"serial with the defaults",
         [](TAddPage&) {},
         addSerial,
         {"a", "b", "c"},
         {"0001a", "0002b", "0003c"}},
        {"serial, suffix",
         [](TAddPage& p) { p.rbSuf->click(); },
         addSerial,
         {"a", "b", "c"},
         {"a0001", "b0002", "c0003"}},
        {"serial at position 1",
         [](TAddPage& p) { p.rbPos->click(); },
         addSerial,
         {"xyz", "uvw"},
         {"x0001yz", "u0002vw"}},
        {"serial from a typed start, empty mask",
         [](TAddPage& p) {
             // Without a mask the numbers are not padded, so 99 is followed by 100 and the width
             // grows.
             Type(p.edNumStart->Edit(), "99");
             EmptyByKeys(p.edNumMask);
         },
         addSerial,
         {"a", "b"},
         {"99a", "100b"}},
        {"serial from a stepped start, mask of letters",
         [](TAddPage& p) {
             // One step up from 1 gives 2. The mask "abc" supplies just its width of three, and
             // the padding is still zeros: "002".
             p.edNumStart->UpButton()->click();
             Type(p.edNumMask, "abc");
         },
         addSerial,
         {"a"},
         {"002a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that no typed text or chosen mode carries over into the
        // next.
        NewWindow();
        ShowPage(&Page());
        FillSame(c.before);
        c.fill(Page());
        QTest::mouseClick(c.button(Page()), Qt::LeftButton);
        EXPECT_EQ(NewLines(), c.after);
        // The commands change rows in place and must neither add nor remove any.
        EXPECT_EQ(GridRows(), static_cast<int>(c.before.size()));
        ExpectShadingFollowsChanges();
        // Back at 0, every update the command began on the list has been ended.
        EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    }
}

TEST_F(AddPageTest, SerialNumbersRunOnAfterRowsWereRemoved) {
    ShowPage(&Page());
    FillSame({"a", "b", "c", "d", "e"});
    // Removes "b" and "c". The numbers must follow the rows that are left, so "d" gets 0002 and
    // not 0004.
    form_->Lines().RemoveLinesIf([](std::uint32_t index) { return index == 1 || index == 2; });
    Page().SpeedButton5->click();
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"0001a", "0002d", "0003e"}));
}

TEST_F(AddPageTest, DateTimeStampsEveryRowWithTheChosenFormat) {
    TAddPage& page = Page();
    ShowPage(&page);
    FillSame({"x", "y"});
    page.cbDateFormat->setFocus();
    for (int step = 0; step < 5; ++step) QTest::keyClick(page.cbDateFormat, Qt::Key_Down);
    // Stops here if the keys reached another entry, since the lengths below hold for eight digits
    // only.
    ASSERT_EQ(page.cbDateFormat->currentText(), "YYYYMMDD");
    page.rbSuf->click();
    // The date is read before and after the click, and either is accepted, so the test also passes
    // when midnight falls in between.
    const QString before = QDate::currentDate().toString("yyyyMMdd");
    QTest::mouseClick(page.SpeedButton9, Qt::LeftButton);
    const QString after = QDate::currentDate().toString("yyyyMMdd");
    const auto rows = Snapshot();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [oldLine, newLine] : rows) {
        // Must hold before the row is taken apart: one character of text and then eight digits, as
        // the mode is the suffix.
        ASSERT_EQ(newLine.size(), oldLine.size() + 8) << newLine;
        EXPECT_EQ(newLine.substr(0, 1), oldLine);
        const QString stamp = QString::fromStdString(newLine.substr(1));
        EXPECT_TRUE(stamp == before || stamp == after) << newLine;
    }
    ExpectShadingFollowsChanges();
    EXPECT_TRUE(IsShaded(0, 1));
}

TEST_F(AddPageTest, UnparsableFieldsChangeNothingAndTheNextCommandWorks) {
    TAddPage& page = Page();
    ShowPage(&page);
    FillSame({"abc", "de"});
    // With no characters to add, the first command would change nothing anyway and the checks
    // below would prove little.
    QTest::keyClicks(page.edAddChar, "-");

    // An emptied position counts only with "At Position": then every command fails.
    EmptyByKeys(page.edAddPos->Edit());
    page.rbPos->click();
    for (TApplyButton* button : {page.SpeedButton4, page.SpeedButton5, page.SpeedButton9}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(NewLines(), (std::vector<std::string>{"abc", "de"}));
        EXPECT_FALSE(IsShaded(0, 0) || IsShaded(0, 1));
        // A command that fails must still leave no update open, or the next one would start inside
        // it.
        EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    }
    // The position field is still empty here; with the prefix chosen it no longer matters, and the
    // same button works.
    page.rbPre->click();
    QTest::mouseClick(page.SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"-abc", "-de"}));

    // An emptied start fails the serial numbers only.
    EmptyByKeys(page.edNumStart->Edit());
    // The characters field does not matter to this command; the empty start alone must keep the
    // rows unchanged.
    QTest::mouseClick(page.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"-abc", "-de"}));
    // Typing a number is enough to recover: 7 with the mask "0000" gives 0007 and 0008.
    QTest::keyClicks(page.edNumStart->Edit(), "7");
    QTest::mouseClick(page.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"0007-abc", "0008-de"}));
    ExpectShadingFollowsChanges();
    // The failed commands must also have been quiet, with no message passed to the shell.
    EXPECT_TRUE(shell_->messages.empty());
}

}  // namespace
}  // namespace stravo
