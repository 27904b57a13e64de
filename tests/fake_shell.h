#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>
#include <vector>

#include "shell.h"

namespace stravo::testing {

/// Answers the dialogs with prepared names and records what the window asked for.
class FakeShell : public TShell {
  public:
    std::optional<QString> OpenFile(const QString& filter) override {
        filters.push_back(filter);
        if (failOpen) throw std::runtime_error("open dialog failed");
        return openAnswer;
    }
    std::optional<QString> SaveFile(const QString& filter) override {
        filters.push_back(filter);
        return saveAnswer;
    }
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    void OpenUrl(const QUrl& url) override { urls.push_back(url); }

    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    bool failOpen = false;
    std::vector<QString> filters;
    std::vector<QString> messages;
    std::vector<QUrl> urls;
};

}  // namespace stravo::testing
