#pragma once

// Small helpers over the system's file calls, shared by reading and saving.
#include <unistd.h>

#include <cstring>
#include <string>

#include "document/file_error.h"

namespace stravo {

[[noreturn]] inline void FailOnFile(const std::string& what, const std::string& path, int error) {
    const std::string reason = std::strerror(error);
    throw TFileError(what + " '" + path + "': " + reason, reason);
}

/// An open file descriptor, closed when this ends.
class TUniqueFd {
  public:
    explicit TUniqueFd(int fd) : fd_(fd) {}
    ~TUniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;
    TUniqueFd(TUniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TUniqueFd& operator=(TUniqueFd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int Get() const { return fd_; }
    /// Closes now and reports whether the close succeeded.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

}  // namespace stravo
