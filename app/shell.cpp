#include "app/shell.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace stravo {

namespace {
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

std::optional<QString> TDesktopShell::SaveFile(const QString& filters, const QString& folder) {
    QFileDialog dialog(window_, QString(), folder, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog then names, and asks about, the file that is written for a bare name.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return Chosen(dialog.selectedFiles().first());
}

bool TDesktopShell::AskReplace(const QString& path) {
    // The wording of the platform's own file dialog.
    const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                 .arg(QFileInfo(path).fileName());
    return QMessageBox::warning(window_, QStringLiteral("Stravo"), question,
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void TDesktopShell::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Stravo"), text, QMessageBox::Ok, window_);
    box.exec();
}

}  // namespace stravo
