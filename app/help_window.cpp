#include "app/help_window.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QScreen>
#include <algorithm>

namespace stravo {

namespace {

constexpr int kWidth = 640;
constexpr int kMinimumWidth = 480;
constexpr int kHeight = 720;
// The guide is read at length: larger than the controls' font. In points, not pixels: the
// Markdown reader spaces paragraphs by the default font's point size.
constexpr int kFontPoints = 11;

/// The guide's Markdown text.
QString UserGuide() {
    QFile guide(QStringLiteral(":/stravo/user-guide.md"));
    if (!guide.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(guide.readAll());
}

}  // namespace

THelpWindow::THelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlag(Qt::Window);
    // Left open, it does not keep the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Stravo Help"));
    QFont text = font();
    text.setPointSize(kFontPoints);
    setFont(text);
    document()->setDocumentMargin(12);
    setMarkdown(UserGuide());

    auto* closeWindow = new QAction(this);
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    keys.append(QKeySequence(Qt::Key_Escape));
    closeWindow->setShortcuts(keys);
    addAction(closeWindow);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
}

void THelpWindow::ShowBeside(const QWidget& window) {
    if (!placed_) {
        placed_ = true;
        const QRect area = window.screen()->availableGeometry();
        const QRect beside = window.frameGeometry();
        // On the side of the window with more room, narrower where that side needs it; where
        // neither side has room enough, at the screen's right edge, over the window.
        const int roomLeft = beside.left() - area.left();
        const int roomRight = area.right() - beside.right();
        const bool right = roomRight >= roomLeft;
        const int room = std::max(roomLeft, roomRight);
        const int width =
            std::min(room >= kMinimumWidth ? std::min(room, kWidth) : kWidth, area.width());
        const int height = std::min(kHeight, area.height());
        int x = right ? beside.right() + 1 : beside.left() - width;
        if (room < kMinimumWidth) x = area.right() + 1 - width;
        const int y = std::clamp(beside.top(), area.top(), area.bottom() + 1 - height);
        resize(width, height);
        move(x, y);
    }
    show();
    raise();
    activateWindow();
}

}  // namespace stravo
