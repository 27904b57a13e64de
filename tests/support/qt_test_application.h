#pragma once

#include <QApplication>

namespace stravo::testing {

/// The one QApplication of a widget test program, made on first use and kept to the end.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "stravo-test";
    static char* argv[] = {name, nullptr};
    static auto* application = [] {
        auto* made = new QApplication(argc, argv);
        // Closing a window in one test must not end the event loops of the next.
        QApplication::setQuitOnLastWindowClosed(false);
        return made;
    }();
    return *application;
}

}  // namespace stravo::testing
