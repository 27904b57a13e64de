// window_bench MODE FILE: the window at scale, on Qt's offscreen platform.
//   load FILE...  time loading through the window (several files as one drop) plus one paint
//                 of the grid ("step load+paint")
//   paint FILE  load, scroll to the last row, and time painting the grid ("step paint", median)
//   start       show the window and quit at once (for timing program start as a whole)
// Always ends with "peak MiB" on standard error.
#include <sys/resource.h>

#include <QApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/application_setup.h"
#include "app/line_grid_view.h"
#include "app/main_form.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void PrintPeak() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: window_bench load FILE... | window_bench paint FILE | "
                     "window_bench start\n");
        return 2;
    }
    const char* mode = argv[1];
    QApplication application(argc, argv);
    stravo::SetUpApplication();
    stravo::TForm1 form;
    form.show();
    if (std::strcmp(mode, "start") == 0) {
        QTimer::singleShot(0, &application, &QApplication::quit);
        const int status = QApplication::exec();
        PrintPeak();
        return status;
    }
    if (argc < 3) return 2;
    QApplication::processEvents();
    stravo::TLineGridView& grid = *form.VT;
    const auto start = std::chrono::steady_clock::now();
    QStringList files;
    for (int i = 2; i < (std::strcmp(mode, "load") == 0 ? argc : 3); ++i) {
        files.append(QString::fromLocal8Bit(argv[i]));
    }
    form.LoadFiles(files);
    grid.viewport()->repaint();
    const double loaded = Seconds(start);
    if (std::strcmp(mode, "load") == 0) {
        std::fprintf(stderr, "step load+paint %.6f\nrows %u\n", loaded, form.Lines().LineCount());
    } else {
        grid.scrollToBottom();
        grid.viewport()->repaint();
        std::vector<double> times;
        for (int i = 0; i < 21; ++i) {
            const auto paint = std::chrono::steady_clock::now();
            grid.viewport()->repaint();
            times.push_back(Seconds(paint));
        }
        std::sort(times.begin(), times.end());
        std::fprintf(stderr, "step paint %.6f\n", times[times.size() / 2]);
    }
    PrintPeak();
    return 0;
}
