#include "operations/apply_button_ui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "operations/page_layout_ui.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

// How every command button of the pages looks: the shared picture at 16 by 16, the caption
// beside it or the picture alone, its hint, and a place in the Tab order.
TEST(ApplyButton, ShowsThePictureItsCaptionAndItsHintAndTakesTheFocus) {
    testing::TestApplication();
    QWidget parent;
    const QLabel caption(QStringLiteral("Remove &First:"), &parent);
    struct Case {
        const char* made;
        TApplyButton* button;
        QString caption;
        QString hint;
        QSize minimum;
    };
    const Case cases[] = {
        {"plain", new TApplyButton({}, {}, &parent), "", "", QSize(0, 0)},
        {"captioned, no hint", new TApplyButton("Merge", {}, &parent), "Merge", "", QSize(0, 0)},
        {"small", MakeSmallApplyButton(&caption, &parent), "", "Apply Change", QSize(23, 22)},
        {"captioned", MakeCaptionedApplyButton("Copy", 188, &parent), "Copy", "Apply Change",
         QSize(188, 22)},
    };
    // A screen reader names the small button by the command it applies.
    EXPECT_EQ(cases[2].button->accessibleName(), "Apply Change: Remove First");
    const QImage picture = TApplyButton::Picture().pixmap(QSize(16, 16)).toImage();
    ASSERT_FALSE(picture.isNull());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        TApplyButton& button = *c.button;
        EXPECT_EQ(button.text(), c.caption);
        EXPECT_EQ(button.toolTip(), c.hint);
        EXPECT_EQ(button.toolButtonStyle(),
                  c.caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(button.iconSize(), QSize(16, 16));
        EXPECT_EQ(button.icon().pixmap(QSize(16, 16)).toImage(), picture);
        EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(button.minimumSize(), c.minimum);
        if (!c.minimum.isEmpty()) {
            // The pages' buttons keep their size however the page grows.
            EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
            EXPECT_EQ(button.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        }
    }
}

// Return, Enter on the keypad and Space press the focused button; Enter or Return in a field
// of its line press it instead of reaching the field, unless the button is disabled or
// another modifier is held.
TEST(ApplyButton, PressedByItsKeysAndByEnterInItsFields) {
    testing::TestApplication();
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    const QLabel caption(QStringLiteral("Field:"), &window);
    auto* button = MakeSmallApplyButton(&caption, &window);
    button->RunOnEnter(field);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(field);
    column->addWidget(other);
    column->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QSignalSpy fieldReturns(field, &QLineEdit::returnPressed);

    struct Case {
        const char* what;
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifier modifier;
        bool enabled;
        int clicks;
        int fieldReturns;  // how often the key reached its field
    };
    const Case cases[] = {
        {"Return on the button", button, Qt::Key_Return, Qt::NoModifier, true, 1, 0},
        {"Enter on the button", button, Qt::Key_Enter, Qt::KeypadModifier, true, 1, 0},
        {"Space on the button", button, Qt::Key_Space, Qt::NoModifier, true, 1, 0},
        {"Return in its field", field, Qt::Key_Return, Qt::NoModifier, true, 1, 0},
        {"Enter in its field", field, Qt::Key_Enter, Qt::KeypadModifier, true, 1, 0},
        {"Ctrl+Return in its field", field, Qt::Key_Return, Qt::ControlModifier, true, 0, 1},
        {"Shift+Return on the button", button, Qt::Key_Return, Qt::ShiftModifier, true, 0, 0},
        {"a letter in its field", field, Qt::Key_A, Qt::NoModifier, true, 0, 0},
        {"Return in another field", other, Qt::Key_Return, Qt::NoModifier, true, 0, 0},
        {"Return in its field, disabled", field, Qt::Key_Return, Qt::NoModifier, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->setEnabled(c.enabled);
        c.target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.target->hasFocus(); }));
        clicks.clear();
        fieldReturns.clear();
        QTest::keyClick(c.target, c.key, c.modifier);
        EXPECT_EQ(clicks.count(), c.clicks);
        EXPECT_EQ(fieldReturns.count(), c.fieldReturns);
    }
}

}  // namespace
}  // namespace stravo
