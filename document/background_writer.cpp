#include "document/background_writer.h"

#include <algorithm>
#include <stop_token>
#include <utility>

namespace stravo {
namespace {

// Enough to keep the writing thread busy while the next buffer fills.
constexpr std::size_t kBufferCount = 4;

}  // namespace

TBackgroundWriter::TBackgroundWriter(int fd, std::string path) : output_(fd, std::move(path)) {
    for (std::size_t i = 0; i < kBufferCount; ++i) {
        buffers_.push_back(TFileOutput::AlignedBytes(kBufferBytes));
        free_.push_back(buffers_.back().get());
    }
    threaded_ = thread_.Start([this](const std::stop_token& stop) { Run(stop); });
}

TBackgroundWriter::~TBackgroundWriter() = default;

char* TBackgroundWriter::TakeBuffer() {
    std::unique_lock lock(mutex_);
    // A failure also ends the wait, because the writing thread then returns and would free no more
    // buffers.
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
        output_.Write(piece.data, piece.size);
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
    {
        const std::lock_guard lock(mutex_);
        ThrowIfFailed();
    }
    output_.Finish();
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
            output_.Write(piece.data, piece.size);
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

}  // namespace stravo
