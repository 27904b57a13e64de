#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string_view>

#include "document/background_task.h"

namespace stravo {

/// Converts one piece of text at a time on a second thread, while the caller converts
/// another: a save to UTF-16 goes at the speed of two.
class TEncodeHelper {
  public:
    /// Writes the conversion of `text` at `out`, returning how many bytes it wrote; called
    /// on two threads at once.
    using TEncode = std::function<std::size_t(std::string_view text, char* out)>;

    /// Converts with `encode`, which must outlive the helper.
    explicit TEncodeHelper(const TEncode& encode);
    /// Waits for the piece being converted, if any.
    ~TEncodeHelper();
    TEncodeHelper(const TEncodeHelper&) = delete;
    TEncodeHelper& operator=(const TEncodeHelper&) = delete;

    /// False when the system gave no second thread.
    bool Running() const { return running_; }
    /// Starts converting `text` to `out` on the second thread; Running() must be true, and
    /// the piece started before waited for.
    void Start(std::string_view text, char* out);
    /// Waits for the piece started last and gives the bytes it wrote.
    std::size_t Wait();

  private:
    void Run(const std::stop_token& stop);

    const TEncode& encode_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string_view text_;
    char* out_ = nullptr;
    bool pending_ = false;  // a piece is started and not yet converted
    std::size_t written_ = 0;
    bool running_ = false;
    TBackgroundTask thread_;  // last: stopped and joined before the rest goes
};

}  // namespace stravo
