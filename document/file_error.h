#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace stravo {

/// A file that cannot be opened, read, created or written.
class TFileError : public std::runtime_error {
  public:
    /// `message` says what failed on which file; `reason` why, in a few words.
    explicit TFileError(const std::string& message, std::string reason = {})
        : std::runtime_error(message), reason_(std::move(reason)) {}
    /// Why, in a few words ("Permission denied"); the whole message where none was given.
    std::string Reason() const { return reason_.empty() ? what() : reason_; }

  private:
    std::string reason_;
};

}  // namespace stravo
