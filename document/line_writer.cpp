#include "document/line_writer.h"

#include <cstring>
#include <utility>

#include "document/text_encoding.h"

namespace stravo {
namespace {

// Shorter runs of backing bytes are copied into the buffer: fewer, larger writes.
constexpr std::size_t kMinDirectRun = std::size_t{64} << 10;
// Runs shorter than this are converted on one thread: a second costs a hand-over.
constexpr std::size_t kMinTwoThreadRun = std::size_t{256} << 10;

/// Where to end a piece of at most `most` bytes of the UTF-8 `text`: never in the middle of
/// a character's bytes.
std::size_t PieceEnd(std::string_view text, std::size_t most) {
    if (most >= text.size()) return text.size();
    const std::size_t cut = Utf8CutBefore(text, most);
    return cut > 0 ? cut : most;
}

}  // namespace

TLineWriter::TLineWriter(int fd, std::string path, std::string_view backing)
    : file_(fd, std::move(path)),
      backingBegin_(backing.data()),
      backingEnd_(backing.data() + backing.size()),
      buffer_(file_.TakeBuffer()) {}

TLineWriter::~TLineWriter() = default;

void TLineWriter::StartRun(const char* begin) {
    EndRun();
    runBegin_ = runEnd_ = begin;
}

void TLineWriter::EndRun() {
    const auto size = static_cast<std::size_t>(runEnd_ - runBegin_);
    const char* data = runBegin_;
    runBegin_ = runEnd_;  // a run may go on where this one ends
    if (encode_) {
        Encode(data, size);
    } else if (size >= kMinDirectRun) {
        // The buffered bytes come earlier in the output, so they have to go out before the direct
        // write.
        FlushBuffer();
        file_.WriteStable(data, size);
    } else {
        Copy(data, size);
    }
}

void TLineWriter::AddCopied(std::string_view line) {
    if (runEnd_ != runBegin_) EndRun();
    if (encode_) {
        Encode(line.data(), line.size());
        Encode(lineEnd_.data(), lineEnd_.size());
        return;
    }
    if (line.size() + lineEnd_.size() <= kBufferBytes - used_) {
        std::memcpy(buffer_ + used_, line.data(), line.size());
        used_ += line.size();
        for (const char c : lineEnd_) buffer_[used_++] = c;
        return;
    }
    Copy(line.data(), line.size());
    Copy(lineEnd_.data(), lineEnd_.size());
}

void TLineWriter::Copy(const char* data, std::size_t size) {
    while (size > 0) {
        if (used_ == kBufferBytes) FlushBuffer();
        const std::size_t part = std::min(size, kBufferBytes - used_);
        std::memcpy(buffer_ + used_, data, part);
        used_ += part;
        data += part;
        size -= part;
    }
}

void TLineWriter::Encode(const char* data, std::size_t size) {
    if (size >= kMinTwoThreadRun) EncodeOnTwoThreads(data, size);
    while (size > 0) {
        if ((kBufferBytes - used_) / growth_ < 4) FlushBuffer();
        const std::size_t part = PieceEnd({data, size}, (kBufferBytes - used_) / growth_);
        used_ += encode_({data, part}, buffer_ + used_);
        data += part;
        size -= part;
    }
}

void TLineWriter::EncodeOnTwoThreads(const char*& data, std::size_t& size) {
    if (!helper_) helper_ = std::make_unique<TEncodeHelper>(encode_);
    if (!helper_->Running()) return;
    while (size >= kMinTwoThreadRun) {
        // The two pieces are as long as each other, so that neither thread waits for the
        // other: this one's is what is left of the buffer, once that is half of it at least.
        if (kBufferBytes - used_ < kBufferBytes / 2) FlushBuffer();
        const std::string_view text(data, size);
        const std::size_t first = PieceEnd(text, (kBufferBytes - used_) / growth_);
        const std::size_t second = PieceEnd(text.substr(first), first);
        char* const other = file_.TakeBuffer();
        helper_->Start(text.substr(first, second), other);
        used_ += encode_(text.substr(0, first), buffer_ + used_);
        const std::size_t otherUsed = helper_->Wait();
        char* const full = std::exchange(buffer_, other);
        file_.WriteBuffer(full, std::exchange(used_, otherUsed));
        data += first + second;
        size -= first + second;
    }
}

void TLineWriter::Finish() {
    EndRun();
    // The buffer is given up without fetching a replacement, so no line may be added after this.
    if (used_ > 0) file_.WriteBuffer(std::exchange(buffer_, nullptr), used_);
    used_ = 0;
    file_.Finish();
}

void TLineWriter::FlushBuffer() {
    if (used_ == 0) return;
    file_.WriteBuffer(std::exchange(buffer_, nullptr), used_);
    used_ = 0;
    buffer_ = file_.TakeBuffer();
}

}  // namespace stravo
