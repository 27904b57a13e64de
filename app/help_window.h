#pragma once

#include <QTextBrowser>

namespace stravo {

/// The user guide in a window of its own, so that help needs no browser. The guide is
/// docs/user-guide.md, compiled into the program. The window is not modal: the main window
/// keeps working while it is open.
class THelpWindow final : public QTextBrowser {
    Q_OBJECT

  public:
    /// A window of its own that `parent` owns; it closes with Escape or the close key.
    explicit THelpWindow(QWidget* parent);

    /// Shows the window and brings it to the front; the first time, beside `window` where the
    /// screen has room.
    void ShowBeside(const QWidget& window);

  private:
    bool placed_ = false;
};

}  // namespace stravo
