#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <cstdint>

#include "document/work_meter.h"

class QMouseEvent;

namespace stravo {

class TStatusPanel;

/// When long work shows its progress, and how often the window paints meanwhile.
struct TProgressTiming {
    /// Work that ends sooner shows nothing.
    std::chrono::milliseconds showAfter{300};
    /// The least time between two rounds of the window's events.
    std::chrono::milliseconds paintEvery{50};
};

/// The work meter of one user action, on the GUI thread. Once the work has run for
/// showAfter, the status bar shows its progress and a Stop button, and at every check-in
/// from then on, at most every paintEvery, the window's events are handled so that it paints.
/// Meanwhile user input is swallowed, except Esc and clicks on Stop, which ask the work to
/// stop. The bar goes away with the meter. A wait for another save is told on the status
/// bar until it ends.
class TWorkProgress final : public QObject, public TWorkMeter {
  public:
    TWorkProgress(TStatusPanel& panel, TProgressTiming timing);
    ~TWorkProgress() override;
    TWorkProgress(const TWorkProgress&) = delete;
    TWorkProgress& operator=(const TWorkProgress&) = delete;

    /// Starts the clock on the first call, so that a dialog before the work does not count.
    bool Report(std::uint64_t done, std::uint64_t total) override;
    void NoteWaitForSave(const std::string& path, bool waiting) override;
    /// True while the window's events are handled in the middle of the work.
    bool HandlingEvents() const { return handlingEvents_; }
    /// Whether the bar has been shown.
    bool Shown() const { return shown_; }
    /// Asks the work to stop at its next check-in.
    void Stop() { stopAsked_ = true; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Show();
    bool IsOnStopButton(const QMouseEvent* event) const;

    TStatusPanel& panel_;
    TProgressTiming timing_;
    QElapsedTimer clock_;
    qint64 lastPaint_ = 0;
    bool shown_ = false;
    bool stopAsked_ = false;
    bool handlingEvents_ = false;
    bool waitingForSave_ = false;
};

}  // namespace stravo
