#include "document/encode_helper.h"

namespace stravo {

TEncodeHelper::TEncodeHelper(const TEncode& encode) : encode_(encode) {
    running_ = thread_.Start([this](const std::stop_token& stop) { Run(stop); });
}

TEncodeHelper::~TEncodeHelper() {
    if (running_) Wait();
}

void TEncodeHelper::Start(std::string_view text, char* out) {
    {
        const std::lock_guard lock(mutex_);
        text_ = text;
        out_ = out;
        pending_ = true;
    }
    changed_.notify_all();
}

std::size_t TEncodeHelper::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    return written_;
}

void TEncodeHelper::Run(const std::stop_token& stop) {
    const std::stop_callback wake(stop, [this] {
        { const std::lock_guard lock(mutex_); }
        changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return pending_ || stop.stop_requested(); });
        if (!pending_) return;
        const std::string_view text = text_;
        char* const out = out_;
        lock.unlock();
        const std::size_t written = encode_(text, out);
        lock.lock();
        written_ = written;
        pending_ = false;
        changed_.notify_all();
    }
}

}  // namespace stravo
