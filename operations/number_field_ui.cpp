/*
 * Combines a line edit with two arrow buttons into one number field. The field watches its edit
 * through an event filter: Up and Down go to StepBy, as clicks on the arrows do, and other key
 * presses go to edFirstKeyPress, which decides whether they are dropped. The current number is
 * kept only as the edit's text and is parsed afresh on each step.
 */
#include "operations/number_field_ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <optional>

namespace stravo {
namespace {

constexpr int kSpinButtonWidth = 16;

bool TypesNoCharacter(const QKeyEvent& key) {
    if (key.text().isEmpty()) return true;
    // With Ctrl or Meta held a key is a command (copy, paste, select all), not typing.
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return true;
    // Tab moves the focus and Delete deletes: neither types a character into the field.
    switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return true;
        default:
            return false;
    }
}

// Backspace arrives as code 8 and Enter as code 13, so without them here neither key would reach
// the edit.
bool IsAllowedCharacter(QChar c) {
    const char16_t code = c.unicode();
    return (code >= u'0' && code <= u'9') || code == 8 || code == 10 || code == 13;
}

/// The value of a text of plain decimal digits, saturated just above `limit`; none for any
/// other text.
std::optional<long long> PlainNumber(const QString& text, long long limit) {
    if (text.isEmpty()) return std::nullopt;
    long long value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        // Capping at each digit keeps a text of any length from overflowing. With limit 100,
        // "2500" runs 2, 25, 101, 101, which still reads as above the limit.
        value = std::min(value * 10 + (c.unicode() - u'0'), limit + 1);
    }
    return value;
}

QToolButton* MakeArrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // A click on an arrow leaves the focus where it is, so typing can go on.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(kSpinButtonWidth);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    return button;
}

}  // namespace

bool edFirstKeyPress(const QKeyEvent& key) {
    if (TypesNoCharacter(key)) return false;
    const QString text = key.text();
    return !std::all_of(text.begin(), text.end(), IsAllowedCharacter);
}

TNumberField::TNumberField(int minimum, int maximum, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(maximum),
      edit_(new QLineEdit(QStringLiteral("1"), this)),
      upDown_(new QWidget(this)),
      up_(MakeArrowButton(Qt::UpArrow, upDown_)),
      down_(MakeArrowButton(Qt::DownArrow, upDown_)) {
    auto* arrows = new QVBoxLayout(upDown_);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    upDown_->setFixedWidth(kSpinButtonWidth);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_);
    row->addWidget(upDown_);

    edit_->setMaxLength(std::numeric_limits<int>::max());  // no limit on the length
    setFocusProxy(edit_);
    setSizePolicy(edit_->sizePolicy());
    edit_->installEventFilter(this);
    connect(up_, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

QString TNumberField::Text() const { return edit_->text(); }

void TNumberField::SetText(const QString& text) { edit_->setText(text); }

void TNumberField::StepBy(int delta) {
    const QString text = edit_->text();
    const std::optional<long long> value = PlainNumber(text, maximum_);
    // Stays for a text that is no number or lies below the range. With the range 1 to 100, an
    // empty text and "0" give 1, "250" gives 100 and "7" steps up to 8.
    long long next = minimum_;
    if (value && *value > maximum_) {
        next = maximum_;
    } else if (value && *value >= minimum_) {
        next = std::clamp<long long>(*value + delta, minimum_, maximum_);
    }
    const QString nextText = QString::number(next);
    // setText moves the cursor to the end and clears the undo history, so an unchanged text is
    // left alone.
    if (nextText != text) edit_->setText(nextText);
}

bool TNumberField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Arrow keys of the numeric pad carry KeypadModifier, so they step too.
    if (key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier) {
        if (key.key() == Qt::Key_Up) {
            StepBy(1);
            return true;
        }
        if (key.key() == Qt::Key_Down) {
            StepBy(-1);
            return true;
        }
    }
    // True swallows the key before the edit sees it; false lets it through.
    return edFirstKeyPress(key);
}

}  // namespace stravo
