#include "app/row_colours.h"

#include <algorithm>
#include <cmath>

namespace stravo {

namespace {

constexpr double kChangedRowTint = 0.22;
constexpr double kTextMarkTint = 0.45;
constexpr double kSelectedMarkShade = 0.3;
constexpr double kTintStep = 0.02;

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double part) {
    // Whole 8-bit channels, as the colour is painted.
    const auto channel = [part](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * part));
    };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return {channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue())};
}

/// `from` moved `part` of the way to `to`, less where `text` would lose its contrast on it.
QColor ReadableMix(const QColor& from, const QColor& to, double part, const QColor& text) {
    // A palette whose own text falls short on its base gets the base: nothing is made worse.
    const double least = std::min(kLeastTextContrast, ContrastRatio(from, text));
    for (; part > 0; part -= kTintStep) {
        const QColor mixed = Mix(from, to, part);
        if (ContrastRatio(mixed, text) >= least) return mixed;
    }
    return from.toRgb();
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ChangedRowFill(const QPalette& palette) {
    return ReadableMix(palette.color(QPalette::Base), palette.color(QPalette::Highlight),
                       kChangedRowTint, palette.color(QPalette::Text));
}

QColor TextMarkFill(const QPalette& palette) {
    return ReadableMix(palette.color(QPalette::Base), palette.color(QPalette::Highlight),
                       kTextMarkTint, palette.color(QPalette::Text));
}

QColor SelectedTextMarkFill(const QPalette& palette, QPalette::ColorGroup group) {
    const QColor highlight = palette.color(group, QPalette::Highlight);
    const QColor text = palette.color(group, QPalette::HighlightedText);
    // Away from the text: darker under light text, lighter under dark.
    const QColor away =
        Luminance(text) > Luminance(highlight) ? QColor(Qt::black) : QColor(Qt::white);
    return ReadableMix(highlight, away, kSelectedMarkShade, text);
}

}  // namespace stravo
