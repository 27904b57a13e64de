/*
 * Reads a number field's text in one pass from left to right: spaces, sign, base prefix, then
 * digits. Text that breaks this form or the 32-bit range ends in one helper, whose exception
 * quotes the whole text as given.
 */
#include "operations/number_field.h"

#include <cstdint>
#include <limits>
#include <string>

namespace stravo {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void NotANumber(std::string_view text) {
    throw TConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

std::int32_t ReadNumberField(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);
    std::size_t digitsAt = 0;
    bool hex = false;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        hex = true;
        digitsAt = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hex = true;
        digitsAt = 2;
    }
    const std::string_view digits = rest.substr(digitsAt);
    // Nothing is left after an empty text, a lone sign or a bare prefix such as "0x".
    if (digits.empty()) NotANumber(text);
    if (hex) {
        std::uint32_t value = 0;
        int significant = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) NotANumber(text);
            // Leading zeros are not counted: "$0000000001" is 1, but "$100000000" is refused at
            // its ninth digit, before the shift would lose the top bit.
            if (significant > 0 || d != 0) ++significant;
            if (significant > 8) NotANumber(text);
            value = value << 4 | static_cast<std::uint32_t>(d);
        }
        // The digits are a 32-bit pattern; the sign negates it, wrapping as the pattern does.
        if (negative) value = 0u - value;
        // "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
        return static_cast<std::int32_t>(value);
    }
    // One above the largest result, so that the digits of "-2147483648" pass the loop.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') NotANumber(text);
        value = value * 10 + (c - '0');
        // Checked at each digit, so the 64-bit value cannot overflow, however long the text.
        if (value > kLimit) NotANumber(text);
    }
    if (negative) value = -value;
    // Refuses 2147483648 without a minus sign, which the loop lets through.
    if (value > std::numeric_limits<std::int32_t>::max()) NotANumber(text);
    return static_cast<std::int32_t>(value);
}

}  // namespace stravo
