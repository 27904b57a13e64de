#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

namespace stravo {

/// The platform services the window asks for: file dialogs, the message box and the web
/// browser. Tests put a fake in its place.
class TShell {
  public:
    virtual ~TShell() = default;
    /// The open dialog: one existing or typed file name, or none when cancelled.
    virtual std::optional<QString> OpenFile(const QString& filter) = 0;
    /// The save dialog: one file name, or none when cancelled. No default suffix and no
    /// question about replacing a file.
    virtual std::optional<QString> SaveFile(const QString& filter) = 0;
    /// A message box titled "Stravo" with one OK button; returns once it is closed.
    virtual void ShowMessage(const QString& text) = 0;
    /// Asks the desktop to open a web address; does not wait and reports nothing.
    virtual void OpenUrl(const QUrl& url) = 0;
};

/// The real services: Qt's file dialogs and message box, and the desktop's browser.
class TDesktopShell final : public TShell {
  public:
    /// `window` is the parent of the dialogs.
    explicit TDesktopShell(QWidget* window) : window_(window) {}
    std::optional<QString> OpenFile(const QString& filter) override;
    std::optional<QString> SaveFile(const QString& filter) override;
    void ShowMessage(const QString& text) override;
    void OpenUrl(const QUrl& url) override;

  private:
    QWidget* window_;
};

}  // namespace stravo
