#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace stravo {

/// Whether two texts hold the same bytes; the short texts of single lines are compared word by
/// word inline instead of by a library call per line.
inline bool SameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) return false;
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

/// memcpy for the short texts of single lines: small sizes are copied inline with a few
/// overlapping word moves instead of a library call per line.
inline void CopyBytes(char* to, const char* from, std::size_t n) {
    if (n <= 16) {
        if (n >= 8) {
            std::uint64_t head;
            std::uint64_t tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4) {
            std::uint32_t head;
            std::uint32_t tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
        }
        return;
    }
    if (n <= 64) {
        // Whole 16-byte words, then the last 16 bytes, which may overlap the words before.
        for (std::size_t i = 0; i + 16 <= n; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
        return;
    }
    std::memcpy(to, from, n);
}

/// The receiver of one text being built: per-row rules write their result into it, so that
/// a command can put every new text straight into the list's store without a string per row.
class TTextSink {
  public:
    TTextSink(const TTextSink&) = delete;
    TTextSink& operator=(const TTextSink&) = delete;

    /// Appends `n` bytes of unspecified content and returns where they start; the pointer
    /// stays valid until the next call that grows the text.
    char* Extend(std::size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        char* p = begin_ + size_;
        size_ += n;
        return p;
    }
    void Append(std::string_view s) { CopyBytes(Extend(s.size()), s.data(), s.size()); }
    void Append(char c) { *Extend(1) = c; }
    /// Cuts the text back to its first `n` bytes (n not above the size).
    void Truncate(std::size_t n) { size_ = n; }
    std::size_t Size() const { return size_; }
    std::string_view Text() const { return {begin_, size_}; }

  protected:
    TTextSink() = default;
    virtual ~TTextSink() = default;
    /// Makes room for `extra` more bytes, updating begin_ and capacity_.
    virtual void Grow(std::size_t extra) = 0;

    char* begin_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// A sink that builds a std::string.
class TStringSink final : public TTextSink {
  public:
    TStringSink() = default;
    /// Empties the text and keeps its room, for the next text.
    void Clear() { size_ = 0; }
    std::string Take() {
        buffer_.resize(size_);
        std::string out = std::move(buffer_);
        buffer_.clear();
        begin_ = nullptr;
        size_ = capacity_ = 0;
        return out;
    }

  private:
    void Grow(std::size_t extra) override {
        buffer_.resize(std::max(size_ + extra, buffer_.size() * 2 + 16));
        begin_ = buffer_.data();
        capacity_ = buffer_.size();
    }
    std::string buffer_;
};

/// Runs a writer (a callable taking a TTextSink&) and gives what it wrote as a string.
template <class Writer>
std::string WriteToString(Writer&& write) {
    TStringSink sink;
    write(static_cast<TTextSink&>(sink));
    return sink.Take();
}

}  // namespace stravo
