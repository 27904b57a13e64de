#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace stravo {

/// The failure of a number field whose text is no whole number.
class TConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The whole number that a number field's text spells: leading spaces, one optional sign,
/// then decimal digits, or hexadecimal digits after '$', 'x', 'X', "0x" or "0X" (at most 8
/// significant ones, read as a 32-bit two's complement pattern), and nothing after them.
/// Throws TConvertError "'<text>' is not a valid integer value" otherwise.
std::int32_t ReadNumberField(std::string_view text);

}  // namespace stravo
