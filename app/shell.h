#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace stravo {

/// A name chosen in the save dialog and the filter that was chosen with it.
struct TSaveChoice {
    QString path;
    QString filter;
};

/// The platform services the window asks for: file dialogs and the message box. Tests put a
/// fake in its place.
class TShell {
  public:
    virtual ~TShell() = default;
    /// The open dialog for several files, starting in `folder` (the working folder when
    /// empty): the chosen names in the dialog's order, none when cancelled. `filters` are
    /// separated by ";;".
    virtual QStringList OpenFiles(const QString& filters, const QString& folder) = 0;
    /// The open dialog for one file: an existing or typed file name, or none when cancelled.
    virtual std::optional<QString> OpenFile(const QString& filters, const QString& folder) = 0;
    /// The save dialog, starting in `start` (a folder, or a file name to offer): the name as
    /// typed, with the filter chosen, or none when cancelled. The dialog neither adds a suffix
    /// nor asks about an existing file: the caller does both.
    virtual std::optional<TSaveChoice> SaveFile(const QString& filters, const QString& start) = 0;
    /// The platform's question before an existing file is replaced; true to replace it.
    virtual bool AskReplace(const QString& path) = 0;
    /// A message box titled "Stravo" with one OK button; returns once it is closed.
    virtual void ShowMessage(const QString& text) = 0;
    /// As ShowMessage, with the platform's warning sign: an action failed.
    virtual void ShowError(const QString& text) = 0;
    /// A dialog titled "Stravo" that asks `question` of a whole number, offering `value`: the
    /// number given, which may be any, or none when cancelled.
    virtual std::optional<int> AskNumber(const QString& question, int value) = 0;
};

/// The real services: Qt's file dialogs and message box.
class TDesktopShell final : public TShell {
  public:
    /// `window` is the parent of the dialogs.
    explicit TDesktopShell(QWidget* window) : window_(window) {}
    QStringList OpenFiles(const QString& filters, const QString& folder) override;
    std::optional<QString> OpenFile(const QString& filters, const QString& folder) override;
    std::optional<TSaveChoice> SaveFile(const QString& filters, const QString& start) override;
    bool AskReplace(const QString& path) override;
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    std::optional<int> AskNumber(const QString& question, int value) override;

  private:
    QWidget* window_;
};

}  // namespace stravo
