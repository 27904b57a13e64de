#include "button_picture.h"

#include <QApplication>
#include <QHash>

namespace stravo {

QIcon ButtonPicture(QStyle::StandardPixmap which) {
    // Only the small picture: the style's icons also carry large sizes, and decoding those
    // for every button would take a third of the program's start.
    static auto* const decoded = new QHash<int, QIcon>;  // outlives the application
    auto found = decoded->find(which);
    if (found == decoded->end()) {
        found = decoded->insert(which, QIcon(QApplication::style()->standardPixmap(which)));
    }
    return *found;
}

}  // namespace stravo
