#include <QApplication>
#include <csignal>

#include "main_form.h"

int main(int argc, char* argv[]) {
    // Past a file-size limit a save must fail like any other write, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stravo"));
    QApplication::setDesktopFileName(QStringLiteral("stravo"));
    stravo::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
