#pragma once

#include <QMetaType>
#include <Qt>

namespace stravo {

/// The item data role of the part of a cell's text that the grid marks: a TTextMark.
inline constexpr int kTextMarkRole = Qt::UserRole + 1;

/// A part of a cell's text as shown, [begin, end) in UTF-16 units; an empty part marks the
/// point between two characters.
struct TTextMark {
    int begin = 0;
    int end = 0;
};

}  // namespace stravo

Q_DECLARE_METATYPE(stravo::TTextMark)
