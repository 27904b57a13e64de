/*
 * Replaces rows on a second thread and hands the results to the calling thread in order. Run
 * writes each row's result at the end of one shared buffer, records where it ends, then publishes
 * the count of finished rows. AppendResult waits for that count to pass its row and copies the
 * bytes out.
 */
#include "operations/rows_ahead.h"

#include <stdexcept>
#include <stop_token>

namespace stravo {

namespace {

/// A sink that appends to a TVirtualBuffer, which never moves what it holds.
class TBufferSink final : public TTextSink {
  public:
    explicit TBufferSink(TVirtualBuffer& buffer) : buffer_(buffer) {}
    /// Starts a text at the buffer's end.
    void Start() {
        start_ = buffer_.Size();
        begin_ = buffer_.Data() + start_;
        size_ = 0;
        capacity_ = buffer_.Committed() - start_;
    }
    /// Makes the text part of the buffer; returns where it ends.
    std::size_t Finish() {
        buffer_.SetSize(start_ + size_);
        return start_ + size_;
    }

  private:
    void Grow(std::size_t extra) override {
        // Bytes written so far are counted into the buffer first, so that the room is made after
        // them.
        buffer_.SetSize(start_ + size_);
        buffer_.EnsureRoom(extra);
        begin_ = buffer_.Data() + start_;
        capacity_ = buffer_.Committed() - start_;
    }
    TVirtualBuffer& buffer_;
    std::size_t start_ = 0;
};

}  // namespace

// `from` may not exceed the line count, or the unsigned subtraction wraps.
TRowsAhead::TRowsAhead(const TLineList& list, const TPattern& pattern, std::uint32_t from)
    : list_(list),
      matcher_(pattern),
      from_(from),
      texts_(std::size_t{1} << 39),
      ends_(list.LineCount() - from) {
    started_ = task_.Start([this](const std::stop_token& stop) { Run(stop); });
}

TRowsAhead::~TRowsAhead() = default;

void TRowsAhead::Run(const std::stop_token& stop) {
    // Declared outside the try, so it is destroyed after the catch has stored failure_, on a stop
    // as well.
    const TFinalOnExit final(done_);
    TBufferSink sink(texts_);
    try {
        for (std::uint32_t k = 0; k < ends_.size(); ++k) {
            if (stop.stop_requested()) return;
            const std::uint32_t row = from_ + k;
            sink.Start();
            matcher_.Replace(list_.NewLineAt(row), row, sink);
            ends_[k] = sink.Finish();
            // Only after ends_[k] is written, since the reader takes it without a lock.
            done_.Publish(std::uint64_t{k} + 1);
        }
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void TRowsAhead::AppendResult(std::uint32_t row, TTextSink& out) {
    const std::uint32_t k = row - from_;
    const TProgress::TSeen seen = done_.WaitBeyond(k);
    // Rows finished before a failure are still delivered.
    if (seen.count <= k) {
        if (failure_) std::rethrow_exception(failure_);
        throw std::logic_error("the rows ahead were stopped");
    }
    // With from_ 100, row 102 has k = 2 and spans ends_[1] to ends_[2].
    const std::uint64_t start = k == 0 ? 0 : ends_[k - 1];
    out.Append({texts_.Data() + start, ends_[k] - start});
}

}  // namespace stravo
