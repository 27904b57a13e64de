#include "app/work_progress.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>

#include "app/failure_text.h"
#include "app/status_panel.h"

namespace stravo {
namespace {

bool IsStopKey(const QEvent* event) {
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

/// Input that would start or change something while the work runs.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return IsMouseEvent(type);
    }
}

}  // namespace

TWorkProgress::TWorkProgress(TStatusPanel& panel, TProgressTiming timing)
    : panel_(panel), timing_(timing) {}

TWorkProgress::~TWorkProgress() {
    if (!shown_) return;
    qApp->removeEventFilter(this);
    panel_.HideProgress();
}

bool TWorkProgress::Report(std::uint64_t done, std::uint64_t total) {
    if (!clock_.isValid()) clock_.start();
    const qint64 now = clock_.elapsed();
    if (!shown_) {
        if (now < timing_.showAfter.count()) return stopAsked_;
        Show();
    } else if (now - lastPaint_ < timing_.paintEvery.count()) {
        return stopAsked_;
    }
    lastPaint_ = now;
    panel_.ShowProgress(done, total);
    // A wait has no progress to show, and its note needs the room.
    if (waitingForSave_) panel_.barProgress->hide();
    const QScopedValueRollback<bool> handling(handlingEvents_, true);
    QCoreApplication::processEvents();
    return stopAsked_;
}

void TWorkProgress::NoteWaitForSave(const std::string& path, bool waiting) {
    waitingForSave_ = waiting;
    panel_.ShowWait(waiting ? QStringLiteral("Waiting for another save of %1\u2026")
                                  .arg(QuotedFileName(QString::fromLocal8Bit(path)))
                            : QString());
}

bool TWorkProgress::IsOnStopButton(const QMouseEvent* event) const {
    const QPushButton& stop = *panel_.btnStop;
    return stop.isVisible() &&
           stop.rect().contains(stop.mapFromGlobal(event->globalPosition().toPoint()));
}

void TWorkProgress::Show() {
    shown_ = true;
    // Installed last, so this filter sees every event before any other filter does.
    qApp->installEventFilter(this);
    connect(panel_.btnStop, &QPushButton::clicked, this, &TWorkProgress::Stop);
}

bool TWorkProgress::eventFilter(QObject* /*watched*/, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!IsUserInput(type)) return false;
    // Told by position, not receiver: the window takes a click before the widget under it,
    // and a click elsewhere must not even move the focus.
    if (IsMouseEvent(type) && IsOnStopButton(static_cast<const QMouseEvent*>(event))) {
        return false;
    }
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && IsStopKey(event)) {
        Stop();
    }
    // Taken, so that no shortcut answers the key either.
    if (type == QEvent::ShortcutOverride) event->accept();
    return true;
}

}  // namespace stravo
