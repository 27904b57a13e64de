#include <QApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>

#include "app/application_setup.h"
#include "app/handler_guard.h"
#include "app/main_form.h"

// stravo [FILE]...: the files are loaded at start, in order, as a drop of them would be.
int main(int argc, char* argv[]) {
    // Past a file-size limit a save must fail like any other write, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    stravo::SetUpApplication();
    stravo::TForm1 Form1;
    // Before any file is loaded: a file a crash left torn gets its old text back first.
    stravo::RunHandler(&Form1, [&] { Form1.ReportUnfinishedSaves(); });
    // Qt has taken its own options out of the arguments; the rest name files.
    const QStringList files = QApplication::arguments().mid(1);
    if (!files.isEmpty()) {
        stravo::RunHandler(&Form1, [&] {
            for (const auto& problem : Form1.LoadFiles(files)) {
                std::fprintf(stderr, "stravo: %s: %s\n", qPrintable(problem.path),
                             qPrintable(problem.reason));
            }
        });
    }
    Form1.show();
    return QApplication::exec();
}
