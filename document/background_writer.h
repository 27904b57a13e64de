#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "document/background_task.h"
#include "document/file_output.h"

namespace stravo {

/// Writes pieces of bytes to an open file in the order they are given, on a second thread
/// (or at once, when the system gives none), through a TFileOutput. A failed write throws
/// TFileError from the next call.
class TBackgroundWriter {
  public:
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

    TBackgroundWriter(int fd, std::string path);
    /// Stops the second thread without waiting for what is still queued.
    ~TBackgroundWriter();
    TBackgroundWriter(const TBackgroundWriter&) = delete;
    TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;

    /// A buffer of kBufferBytes to fill; waits while every buffer is queued.
    char* TakeBuffer();
    /// Queues the first `size` bytes of a buffer from TakeBuffer, which goes back to the pool.
    void WriteBuffer(char* buffer, std::size_t size);
    /// Queues bytes that stay as they are until Finish.
    void WriteStable(const char* data, std::size_t size);
    /// Waits until everything queued is written.
    void Finish();

  private:
    struct TPiece {
        const char* data;
        std::size_t size;
        char* buffer;  // to give back once written; null for stable bytes
    };

    void Queue(const TPiece& piece);
    void Run(const std::stop_token& stop);
    void ThrowIfFailed();

    TFileOutput output_;                  // by the thread that writes, then by Finish
    std::vector<TAlignedBytes> buffers_;  // aligned, to go straight to the disk

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TPiece> queue_;
    std::vector<char*> free_;
    bool closed_ = false;
    std::exception_ptr failure_;

    bool threaded_ = false;
    TBackgroundTask thread_;  // last: stopped and joined before the rest goes
};

}  // namespace stravo
