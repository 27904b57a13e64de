#include "apply_button.h"

#include <QApplication>
#include <QStyle>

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
    setFocusPolicy(Qt::NoFocus);
}

QIcon TApplyButton::Picture() {
    // Decoded once for the dozens of buttons that share it; kept to the end of the program.
    static const QIcon* const picture =
        new QIcon(QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton));
    return *picture;
}

}  // namespace stravo
