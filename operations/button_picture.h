#pragma once

#include <QIcon>
#include <QStyle>

namespace stravo {

/// The application style's standard picture `which`, at the small size that buttons show,
/// decoded once and kept to the end of the program.
QIcon ButtonPicture(QStyle::StandardPixmap which);

}  // namespace stravo
