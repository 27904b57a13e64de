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
        if (openAnswers.isEmpty()) {
            const auto one = OpenFile(filter, folder);
            return one ? QStringList{*one} : QStringList{};
        }
        Record(filter, folder);
        return openAnswers;
    }
    std::optional<QString> OpenFile(const QString& filter, const QString& folder) override {
        Record(filter, folder);
        if (failOpen) throw std::runtime_error("open dialog failed");
        return openAnswer;
    }
    /// The next of `saveAnswers` while there are any, else `saveAnswer` with the text filter;
    /// after a "No" to replacing a file, the dialog is cancelled unless `saveAnswers` has more.
    std::optional<TSaveChoice> SaveFile(const QString& filter, const QString& start) override {
        Record(filter, start);
        const bool declined = declined_;
        declined_ = false;
        if (!saveAnswers.empty()) {
            const TSaveChoice next = saveAnswers.front();
            saveAnswers.erase(saveAnswers.begin());
            return next;
        }
        if (!saveAnswer || declined) return std::nullopt;
        return TSaveChoice{*saveAnswer, QStringLiteral("TXT File (*.txt)")};
    }
    bool AskReplace(const QString& path) override {
        questions.push_back(path);
        bool answer = replaceAnswer;
        if (!replaceAnswers.empty()) {
            answer = replaceAnswers.front();
            replaceAnswers.erase(replaceAnswers.begin());
        }
        declined_ = !answer;
        return answer;
    }
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    void ShowError(const QString& text) override { errors.push_back(text); }
    std::optional<int> AskNumber(const QString& question, int value) override {
        numberQuestions.push_back(question);
        offeredNumbers.push_back(value);
        return numberAnswer;
    }

    std::optional<QString> openAnswer;
    /// When not empty, the answer of the dialog for several files.
    QStringList openAnswers;
    std::optional<QString> saveAnswer;
    std::vector<TSaveChoice> saveAnswers;
    /// The answer to replacing an existing file, when `replaceAnswers` has none: yes.
    bool replaceAnswer = true;
    std::vector<bool> replaceAnswers;
    bool failOpen = false;
    std::vector<QString> filters;
    std::vector<QString> folders;
    std::vector<QString> questions;
    std::vector<QString> messages;
    std::vector<QString> errors;
    /// The answer to every question of a number; none: cancelled.
    std::optional<int> numberAnswer;
    std::vector<QString> numberQuestions;
    std::vector<int> offeredNumbers;

  private:
    bool declined_ = false;
    void Record(const QString& filter, const QString& folder) {
        filters.push_back(filter);
        folders.push_back(folder);
    }
};

}  // namespace stravo::testing
