#include <QApplication>
#include <csignal>

#include "application_setup.h"
#include "main_form.h"

int main(int argc, char* argv[]) {
    // Past a file-size limit a save must fail like any other write, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    stravo::SetUpApplication();
    stravo::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
