#include "shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace stravo {

namespace {
std::optional<QString> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path;
}
}  // namespace

std::optional<QString> TDesktopShell::OpenFile(const QString& filter) {
    return Chosen(QFileDialog::getOpenFileName(window_, QString(), QString(), filter));
}

std::optional<QString> TDesktopShell::SaveFile(const QString& filter) {
    return Chosen(QFileDialog::getSaveFileName(window_, QString(), QString(), filter, nullptr,
                                               QFileDialog::DontConfirmOverwrite));
}

void TDesktopShell::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Stravo"), text, QMessageBox::Ok, window_);
    box.exec();
}

void TDesktopShell::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace stravo
