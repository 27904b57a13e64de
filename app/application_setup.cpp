#include "app/application_setup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

#include "app/window_style.h"

namespace stravo {

void SetUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Stravo"));
    QApplication::setDesktopFileName(QStringLiteral("stravo"));
    // The icon that is installed, compiled in: the windows have it when the program runs
    // from the build folder too. Qt's SVG icon engine draws it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/stravo/stravo.svg")));
    // Set before any widget exists: a line edit lays out its text in the default font before
    // it takes its own, and every further font costs time when the program starts. The size
    // is the desktop's, so that a user's larger font reaches every control.
    QFont font = QApplication::font();
    // Latin text is laid out glyph by glyph, without kerning; scripts that need shaping still
    // get it. Shaping every caption cost a tenth of the program's start.
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
    QApplication::setStyle(new TWindowStyle(QApplication::style()->name()));
}

}  // namespace stravo
