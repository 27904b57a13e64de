#include "operations/number_field_ui.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using testing::TestApplication;

class NumberFieldTest : public ::testing::Test {
  protected:
    void SetUp() override { TestApplication(); }
};

TEST_F(NumberFieldTest, StartsWithOne) {
    TNumberField field(1, 100);
    EXPECT_EQ(field.Text(), "1");
    EXPECT_EQ(field.focusProxy(), field.Edit());
    EXPECT_EQ(field.UpButton()->focusPolicy(), Qt::NoFocus);
}

TEST_F(NumberFieldTest, TypingKeepsOnlyDigits) {
    TNumberField field(1, 100);
    field.show();
    field.Edit()->clear();
    QTest::keyClicks(field.Edit(), "1a-2, 3");
    EXPECT_EQ(field.Text(), "123");
    // Backspace and the keys that type nothing edit as usual.
    QTest::keyClick(field.Edit(), Qt::Key_Backspace);
    EXPECT_EQ(field.Text(), "12");
    QTest::keyClick(field.Edit(), Qt::Key_Home);
    QTest::keyClick(field.Edit(), Qt::Key_Delete);
    EXPECT_EQ(field.Text(), "2");
    // A typed value outside the spin range stays.
    field.Edit()->clear();
    QTest::keyClicks(field.Edit(), "250");
    EXPECT_EQ(field.Text(), "250");
}

TEST_F(NumberFieldTest, TakesTextOfAnyLength) {
    TNumberField field(1, 100);
    const QString digits(40000, u'7');
    field.SetText(digits);
    EXPECT_EQ(field.Text(), digits);
}

TEST_F(NumberFieldTest, KeyFilterDiscardsEveryOtherTypedCharacter) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool discarded;
    };
    const Case cases[] = {
        {Qt::Key_5, Qt::NoModifier, "5", false},
        {Qt::Key_0, Qt::KeypadModifier, "0", false},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", false},
        {Qt::Key_Return, Qt::NoModifier, "\r", false},
        {Qt::Key_J, Qt::NoModifier, "\n", false},
        {Qt::Key_A, Qt::NoModifier, "a", true},
        {Qt::Key_Space, Qt::NoModifier, " ", true},
        {Qt::Key_Minus, Qt::NoModifier, "-", true},
        {Qt::Key_Plus, Qt::ShiftModifier, "+", true},
        {Qt::Key_Period, Qt::NoModifier, ".", true},
        {Qt::Key_Comma, Qt::NoModifier, ",", true},
        {Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)), true},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", true},
        {Qt::Key_Left, Qt::NoModifier, "", false},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", false},
        {Qt::Key_Tab, Qt::NoModifier, "\t", false},
        {Qt::Key_V, Qt::ControlModifier, "\x16", false},
    };
    for (const Case& c : cases) {
        const QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(edFirstKeyPress(key), c.discarded) << c.text.toStdString();
    }
}

TEST_F(NumberFieldTest, SpinButtonStepsWithinItsRange) {
    struct Case {
        int maximum;
        QString start;
        int delta;
        int presses;
        QString result;
    };
    const Case cases[] = {
        {100, "1", +1, 1, "2"},
        {100, "1", +1, 150, "100"},  // stops at the top
        {100, "1", -1, 3, "1"},      // stops at the bottom
        {100, "100", -1, 99, "1"},
        {9999, "1", +1, 999, "1000"},  // plain digits, no group separator
        {9999, "9998", +1, 5, "9999"},
        {100, "250", +1, 1, "100"},  // a value above the range goes to its top
        {100, "0", -1, 1, "1"},      // below the range: to its bottom
        {100, "", +1, 1, "1"},       // no number: to the bottom
        {100, "99999999999999999999", -1, 1, "100"},
        {100, "007", +1, 1, "8"},
    };
    for (const Case& c : cases) {
        TNumberField field(1, c.maximum);
        field.SetText(c.start);
        QToolButton* button = c.delta > 0 ? field.UpButton() : field.DownButton();
        for (int i = 0; i < c.presses; ++i) button->click();
        EXPECT_EQ(field.Text(), c.result)
            << c.start.toStdString() << " pressed " << c.presses << " times by " << c.delta;
    }
}

TEST_F(NumberFieldTest, UpAndDownKeysStepLikeTheSpinButton) {
    TNumberField field(1, 100);
    field.show();
    QTest::keyClick(field.Edit(), Qt::Key_Up);
    QTest::keyClick(field.Edit(), Qt::Key_Up);
    EXPECT_EQ(field.Text(), "3");
    QTest::keyClick(field.Edit(), Qt::Key_Down);
    EXPECT_EQ(field.Text(), "2");
    for (int i = 0; i < 5; ++i) QTest::keyClick(field.Edit(), Qt::Key_Down);
    EXPECT_EQ(field.Text(), "1");
}

}  // namespace
}  // namespace stravo
