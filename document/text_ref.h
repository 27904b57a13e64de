#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace stravo {

/// Where a row's text lies in the buffer that holds it, packed in 64 bits as offset << 24 |
/// length. A text of kLongLength bytes or more keeps kLongLength here and its length aside,
/// by its offset, with the buffer. One value, SameAsOld, stands for a NewLine that is its
/// OldLine.
class TTextRef {
  public:
    static constexpr std::uint64_t kLengthBits = 24;
    static constexpr std::uint64_t kLongLength = (std::uint64_t{1} << kLengthBits) - 1;
    /// Every byte of SameAsOld, so that an array of them is made by filling its memory.
    static constexpr unsigned char kSameAsOldByte = 0xFF;

    constexpr TTextRef() = default;
    /// The text of `length` bytes at `offset`; a long one's length is to be kept aside.
    static constexpr TTextRef At(std::uint64_t offset, std::uint64_t length) {
        return TTextRef(offset << kLengthBits | std::min(length, kLongLength));
    }
    /// A NewLine that is its OldLine.
    static constexpr TTextRef SameAsOld() { return TTextRef(~std::uint64_t{0}); }

    constexpr bool IsSameAsOld() const { return bits_ == ~std::uint64_t{0}; }
    constexpr std::uint64_t Offset() const { return bits_ >> kLengthBits; }
    /// Whether the length is kept aside.
    constexpr bool IsLong() const { return (bits_ & kLongLength) == kLongLength; }
    /// The length of a text that is not long.
    constexpr std::uint64_t ShortLength() const { return bits_ & kLongLength; }
    constexpr bool operator==(const TTextRef&) const = default;

  private:
    explicit constexpr TTextRef(std::uint64_t bits) : bits_(bits) {}
    std::uint64_t bits_ = 0;
};

// The reference arrays are plain memory of 8-byte references.
static_assert(sizeof(TTextRef) == 8 && std::is_trivially_copyable_v<TTextRef>);

}  // namespace stravo
