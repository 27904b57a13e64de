#pragma once

#include <QIcon>

namespace stravo {

/// The pictures the program's buttons carry.
enum class TPicture {
    Apply,           ///< a check mark: run the command beside it
    Open,            ///< a folder: load a file
    Save,            ///< a disk: save the lines
    Reload,          ///< a turning arrow: back to the loaded lines
    Close,           ///< a cross: leave the program
    Undo,            ///< an arrow bending back to the left: take the last step back
    Redo,            ///< an arrow bending on to the right: do the undone step again
    MoreToTheRight,  ///< a double chevron: more items past the right edge
    MoreBelow,       ///< a double chevron: more items past the bottom edge
};

/// The picture drawn from lines and shapes at whatever size it is shown: sharp on any screen,
/// and nothing is read or decoded from image files when the window starts.
QIcon ButtonPicture(TPicture picture);

}  // namespace stravo
