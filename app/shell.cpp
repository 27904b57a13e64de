/*
 * Puts the window's questions to the user in modal Qt dialogs, all with window_ as parent, and
 * turns the answers into plain values. Each call returns only once its dialog is closed. Saving
 * over a file takes two calls, because SaveFile does not ask about an existing one and AskReplace
 * does.
 */
#include "app/shell.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <limits>

namespace stravo {

namespace {
// Qt reports a cancelled file dialog as an empty name; this turns it into no value, so callers
// have one test for a cancel.
std::optional<QString> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path;
}
}  // namespace

QStringList TDesktopShell::OpenFiles(const QString& filters, const QString& folder) {
    return QFileDialog::getOpenFileNames(window_, QString(), folder, filters);
}

std::optional<QString> TDesktopShell::OpenFile(const QString& filters, const QString& folder) {
    return Chosen(QFileDialog::getOpenFileName(window_, QString(), folder, filters));
}

std::optional<TSaveChoice> TDesktopShell::SaveFile(const QString& filters, const QString& start) {
    QFileDialog dialog(window_, QString(), start, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile admits a name that does not exist yet, as a new file needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The window asks about the file it will really write, which may not be the name typed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The test for an empty list also protects the call of first() below, which needs at least one
    // element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QString> path = Chosen(dialog.selectedFiles().first());
    if (!path) return std::nullopt;
    return TSaveChoice{*path, dialog.selectedNameFilter()};
}

bool TDesktopShell::AskReplace(const QString& path) {
    // The wording of the platform's own file dialog.
    const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                 .arg(QFileInfo(path).fileName());
    // No is the default button, so Enter leaves the file alone; Esc or closing the box does too,
    // since only Yes gives true.
    return QMessageBox::warning(window_, QStringLiteral("Stravo"), question,
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void TDesktopShell::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Stravo"), text, QMessageBox::Ok, window_);
    box.exec();
}

void TDesktopShell::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Stravo"), text, QMessageBox::Ok, window_);
    box.exec();
}

std::optional<int> TDesktopShell::AskNumber(const QString& question, int value) {
    bool given = false;
    // The full range: a number out of place is the caller's to explain.
    const int number = QInputDialog::getInt(window_, QStringLiteral("Stravo"), question, value,
                                            std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max(), 1, &given);
    // Only the flag tells a cancel from an answer, as every int is a number the user may give.
    if (!given) return std::nullopt;
    return number;
}

}  // namespace stravo
