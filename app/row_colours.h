#pragma once

#include <QColor>
#include <QPalette>
#include <Qt>

namespace stravo {

/// The item data role that is true for both cells of a changed row; the grid shades them in
/// colours of its own palette.
inline constexpr int kRowChangedRole = Qt::UserRole + 2;

/// The least contrast of text on a shaded row or on a mark, as for body text on the web.
inline constexpr double kLeastTextContrast = 4.5;

/// The contrast ratio of two colours by their relative luminance: 1 (equal) to 21.
double ContrastRatio(const QColor& a, const QColor& b);

/// The fill of a changed row: the palette's base tinted towards its highlight, no further
/// than keeps kLeastTextContrast for the text colour on it.
QColor ChangedRowFill(const QPalette& palette);

/// What lies behind the changed characters of a changed row: a stronger tint of the same,
/// within the same contrast.
QColor TextMarkFill(const QPalette& palette);

/// The mark on the current row: its highlight shaded away from its highlighted text, within
/// the same contrast.
QColor SelectedTextMarkFill(const QPalette& palette, QPalette::ColorGroup group);

}  // namespace stravo
