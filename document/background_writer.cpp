#include "document/background_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stop_token>
#include <utility>

#include "document/posix_file.h"

namespace stravo {
namespace {

// Enough to keep the writing thread busy while the next buffer fills.
constexpr std::size_t kBufferCount = 4;
// Written bytes go to the disk in steps of this size; stable runs are written in pieces
// of it, so that the disk can start on one while the next is copied.
constexpr std::uint64_t kDiskStep = std::uint64_t{4} << 20;

}  // namespace

TBackgroundWriter::TBackgroundWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    for (std::size_t i = 0; i < kBufferCount; ++i) {
        buffers_.push_back(std::make_unique_for_overwrite<char[]>(kBufferBytes));
        free_.push_back(buffers_.back().get());
    }
    threaded_ = thread_.Start([this](const std::stop_token& stop) { Run(stop); });
}

TBackgroundWriter::~TBackgroundWriter() = default;

char* TBackgroundWriter::TakeBuffer() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty() || failure_; });
    ThrowIfFailed();
    char* buffer = free_.back();
    free_.pop_back();
    return buffer;
}

void TBackgroundWriter::WriteBuffer(char* buffer, std::size_t size) {
    Queue({buffer, size, buffer});
}

void TBackgroundWriter::WriteStable(const char* data, std::size_t size) {
    Queue({data, size, nullptr});
}

void TBackgroundWriter::Queue(const TPiece& piece) {
    if (!threaded_) {
        Write(piece.data, piece.size);
        if (piece.buffer != nullptr) free_.push_back(piece.buffer);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        ThrowIfFailed();
        queue_.push_back(piece);
    }
    changed_.notify_all();
}

void TBackgroundWriter::Finish() {
    if (threaded_) {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
        thread_.Join();
        threaded_ = false;
    }
    const std::lock_guard lock(mutex_);
    ThrowIfFailed();
}

void TBackgroundWriter::ThrowIfFailed() {
    if (failure_) std::rethrow_exception(failure_);
}

void TBackgroundWriter::Run(const std::stop_token& stop) {
    const std::stop_callback wake(stop, [this] {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    });
    for (;;) {
        TPiece piece{};
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || closed_; });
            if (queue_.empty() || stop.stop_requested()) return;
            piece = queue_.front();
            queue_.pop_front();
        }
        try {
            Write(piece.data, piece.size);
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            if (piece.buffer != nullptr) free_.push_back(piece.buffer);
            if (failure_) {
                changed_.notify_all();
                return;
            }
        }
        changed_.notify_all();
    }
}

void TBackgroundWriter::Write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, std::min<std::uint64_t>(size, kDiskStep));
        if (n < 0) {
            if (errno == EINTR) continue;
            FailOnFile("cannot write", path_, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<std::uint64_t>(n);
#ifdef SYNC_FILE_RANGE_WRITE
        if (written_ - handedToDisk_ >= kDiskStep) {
            // Only a head start for the disk: the fsync that follows reports failures.
            ::sync_file_range(fd_, static_cast<off_t>(handedToDisk_),
                              static_cast<off_t>(written_ - handedToDisk_), SYNC_FILE_RANGE_WRITE);
            handedToDisk_ = written_;
        }
#endif
    }
}

}  // namespace stravo
