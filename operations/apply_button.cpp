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
    return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
}

}  // namespace stravo
