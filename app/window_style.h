#pragma once

#include <QProxyStyle>

namespace stravo {

/// The platform's style with the window's own touches: tabs with a quarter of the usual room
/// around their captions, so that all seven pages' tabs fit side by side in the operation panel,
/// drawn pictures for the overflow buttons of menu bars, so that no image file is decoded
/// when the window starts, and the menu bar reached with Alt.
class TWindowStyle final : public QProxyStyle {
    Q_OBJECT

  public:
    /// Over a new instance of the style named `baseName`.
    explicit TWindowStyle(const QString& baseName);

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override;
    /// Alt alone moves into the menu bar, as on every desktop.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

}  // namespace stravo
