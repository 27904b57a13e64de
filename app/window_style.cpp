/*
 * Wraps a named style and answers a few requests itself, passing the others on to that style.
 */
#include "app/window_style.h"

#include <QStyleFactory>

#include "operations/button_picture_ui.h"

namespace stravo {

// The proxy takes ownership of the created style. For an unknown name the factory returns null,
// and the proxy then works over the default native style.
TWindowStyle::TWindowStyle(const QString& baseName)
    : QProxyStyle(QStyleFactory::create(baseName)) {}

int TWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // Integer division drops the remainder: 24 becomes 6, and a value below 4 becomes 0.
    return metric == PM_TabBarTabHSpace ? value / 4 : value;
}

QIcon TWindowStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                 const QWidget* widget) const {
    switch (standardIcon) {
        case SP_ToolBarHorizontalExtensionButton:
            return ButtonPicture(TPicture::MoreToTheRight);
        case SP_ToolBarVerticalExtensionButton:
            return ButtonPicture(TPicture::MoreBelow);
        default:
            return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

int TWindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    // Answered before the base style is asked, so its own setting has no effect.
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace stravo
