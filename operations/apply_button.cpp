/*
 * Sets up a tool button with the shared apply picture and, when there is one, its caption beside
 * it.
 */
#include "apply_button.h"

#include "button_picture.h"

namespace stravo {

namespace {
constexpr int kPictureSize = 16;
}  // namespace

TApplyButton::TApplyButton(const QString& caption, const QString& hint, QWidget* parent)
    : QToolButton(parent) {
    setIcon(Picture());
    setIconSize(QSize(kPictureSize, kPictureSize));
    setText(caption);
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setToolTip(hint);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

QIcon TApplyButton::Picture() { return ButtonPicture(TPicture::Apply); }

}  // namespace stravo
