#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace stravo::fuzz {

/// Takes typed values off the front of a fuzzer's input; past the end it gives zeros and
/// empty texts, so every input is a valid case.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T Take() {
        T value{};
        const std::size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    /// A text of up to `most` bytes, its length taken from the input first.
    std::string TakeText(std::size_t most) {
        const std::size_t n = std::min<std::size_t>(Take<std::uint8_t>() % (most + 1), size_);
        std::string text(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return text;
    }
    std::string TakeRest() { return TakeText(size_); }
    bool Empty() const { return size_ == 0; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

/// Fails loudly under any build, fuzzer or replay.
inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace stravo::fuzz
