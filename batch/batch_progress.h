#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace stravo::batch {

/// A count of bytes as a user reads it: "812 B", "80.0 KB", "1.2 GB" (powers of 1000).
std::string ByteCount(std::uint64_t bytes);

/// The progress bar of a batch on a terminal: files done of all, bytes, rate and time left,
/// redrawn in place a few times a second. Drawn only where `out` is a terminal; safe to call
/// from every job.
class TBatchProgress {
  public:
    TBatchProgress(std::FILE* out, std::size_t files, std::uint64_t bytes);
    /// One more file is done, of `bytes` bytes.
    void FileDone(std::uint64_t bytes);
    /// Takes the bar away, so that the lines after it start clean.
    void Clear();
    /// A message on its own line, above the bar.
    void Say(const std::string& line);
    /// The line the bar shows, for `files` and `bytes` done after `seconds`.
    std::string Bar(std::size_t files, std::uint64_t bytes, double seconds) const;

  private:
    void Draw(bool now);

    std::FILE* out_;
    bool shown_;
    std::size_t files_;
    std::uint64_t bytes_;
    std::mutex mutex_;
    std::size_t filesDone_ = 0;
    std::uint64_t bytesDone_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point drawn_{};
    bool drawing_ = false;
};

}  // namespace stravo::batch
