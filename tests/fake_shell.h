/*
 * Stands in for the window's dialogs so that tests run without a user. A test sets the public
 * answers, triggers the window, then reads the recorded arguments. Answers stay set until the test
 * changes them, while the records grow with each call.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/shell.h"

namespace stravo::testing {

/// Answers the dialogs with prepared names and records what the window asked for.
class FakeShell : public TShell {
  public:
    QStringList OpenFiles(const QString& filter, const QString& folder) override {
        // With no list prepared, the single answer serves here too, and failOpen applies. OpenFile
        // does the recording, so the request is logged once.
        if (openAnswers.isEmpty()) {
            const auto one = OpenFile(filter, folder);
            return one ? QStringList{*one} : QStringList{};
        }
        Record(filter, folder);
        return openAnswers;
    }
    std::optional<QString> OpenFile(const QString& filter, const QString& folder) override {
        // Recorded before the throw, so a failing dialog still counts as asked for.
        Record(filter, folder);
        if (failOpen) throw std::runtime_error("open dialog failed");
        return openAnswer;
    }
    std::optional<QString> SaveFile(const QString& filter, const QString& folder) override {
        Record(filter, folder);
        return saveAnswer;
    }
    bool AskReplace(const QString& path) override {
        questions.push_back(path);
        return replaceAnswer;
    }
    void ShowMessage(const QString& text) override { messages.push_back(text); }

    std::optional<QString> openAnswer;
    /// When not empty, the answer of the dialog for several files.
    QStringList openAnswers;
    std::optional<QString> saveAnswer;
    bool replaceAnswer = false;
    bool failOpen = false;
    // Filled in step with folders: the same index in both is one open or save request.
    std::vector<QString> filters;
    std::vector<QString> folders;
    std::vector<QString> questions;
    std::vector<QString> messages;

  private:
    void Record(const QString& filter, const QString& folder) {
        filters.push_back(filter);
        folders.push_back(folder);
    }
};

}  // namespace stravo::testing
