#pragma once

// Checks that a page's controls stand in their order, unclipped and apart.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "operations/apply_button_ui.h"
#include "operations/number_field_ui.h"
#include "tests/support/page_window_fixture.h"

namespace stravo::testing {

/// What a control shows: a caption, a title or its text.
inline QString ShownText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) return list->currentText();
    if (const auto* number = qobject_cast<const TNumberField*>(widget)) return number->Text();
    return {};
}

/// `later` comes after `earlier` when reading the page: on a lower line, further right on the
/// same line, or inside it (a control in its group box).
inline bool ComesAfter(const QRect& earlier, const QRect& later) {
    const bool sameLine = later.top() <= earlier.bottom() && later.bottom() >= earlier.top();
    return earlier.contains(later) || later.top() > earlier.bottom() ||
           (sameLine && later.left() > earlier.right());
}

/// The controls, listed in reading order, stand in that order inside `page`; none is cut
/// short of the size its text needs, none leaves the page, and none overlaps another except a
/// group box its own controls.
inline void ExpectReadingOrderUnclipped(const QWidget* page,
                                        const std::vector<QWidget*>& controls) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QWidget* control = controls[i];
        const QRect place = GeometryIn(control, page);
        SCOPED_TRACE(control->metaObject()->className() + (" " + ShownText(control).toStdString()));
        EXPECT_TRUE(control->isVisible());
        EXPECT_TRUE(page->rect().contains(place)) << "leaves the page";
        EXPECT_GE(place.width(), control->minimumSizeHint().width()) << "clipped";
        EXPECT_GE(place.height(), control->minimumSizeHint().height()) << "clipped";
        if (qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control)) {
            EXPECT_GE(place.width(), control->sizeHint().width()) << "caption clipped";
        }
        if (i > 0) {
            EXPECT_TRUE(ComesAfter(GeometryIn(controls[i - 1], page), place)) << "out of order";
        }
        for (std::size_t j = 0; j < i; ++j) {
            const QRect other = GeometryIn(controls[j], page);
            if (other.contains(place)) continue;
            EXPECT_FALSE(other.intersects(place))
                << "overlaps " << ShownText(controls[j]).toStdString();
        }
    }
}

/// A control as a page's table lists it: its class and what it shows.
struct ExpectedControl {
    QWidget* widget;
    const char* kind;
    QString shown;
};

/// Each control is of its kind and shows its text, and the controls stand in the listed
/// order, unclipped (ExpectReadingOrderUnclipped).
inline void ExpectControlsInOrder(const QWidget* page,
                                  const std::vector<ExpectedControl>& controls) {
    std::vector<QWidget*> order;
    for (const ExpectedControl& control : controls) {
        SCOPED_TRACE(control.kind + (" " + control.shown.toStdString()));
        EXPECT_STREQ(control.widget->metaObject()->className(), control.kind);
        EXPECT_EQ(ShownText(control.widget), control.shown);
        order.push_back(control.widget);
    }
    ExpectReadingOrderUnclipped(page, order);
}

/// `button` is an apply button with `caption` and `hint`; how such a button looks and takes
/// its keys, its own test checks.
inline void ExpectApplyButton(const QWidget* button, const QString& caption,
                              const QString& hint = QStringLiteral("Apply Change")) {
    const auto* apply = qobject_cast<const TApplyButton*>(button);
    ASSERT_NE(apply, nullptr) << button->metaObject()->className();
    EXPECT_EQ(apply->text(), caption);
    EXPECT_EQ(apply->toolTip(), hint);
}

/// Empties the field as the user does: select all, then Backspace.
inline void EmptyByKeys(QLineEdit* field) {
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(field->text().isEmpty());
}

}  // namespace stravo::testing
