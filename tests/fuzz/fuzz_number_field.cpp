// ReadNumberField against a parser built independently from the field rules.
#include <optional>
#include <string>

#include "operations/number_field.h"
#include "operations/text_primitives.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Builds the expected answer straight from the rules: leading spaces, one optional sign, one
// optional hex prefix, then digits only to the end. No value means the field must be rejected,
// which covers an empty or all-space text, a bare sign or prefix, and trailing spaces, since those
// are not stripped.
std::optional<long long> Reference(std::string text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    text.erase(0, start);
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    int base = 10;
    for (const char* prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.rfind(prefix, 0) == 0) {
            base = 16;
            text.erase(0, std::string(prefix).size());
            break;
        }
    }
    const char* digits = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    if (text.empty() || text.find_first_not_of(digits) != std::string::npos) return std::nullopt;
    const std::size_t firstSignificant = text.find_first_not_of('0');
    const std::string significant =
        firstSignificant == std::string::npos ? "0" : text.substr(firstSignificant);
    // Leading zeros are gone by now, so they don't count towards the limit. At most 8 hex or 10
    // decimal digits also keep std::stoll from overflowing, as 9999999999 fits a long long.
    if (significant.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
    long long value = std::stoll(significant, nullptr, base);
    if (base == 16) {
        if (value > 0x7FFFFFFF) value -= 0x100000000LL;  // two's complement pattern
        // "-$FFFFFFFF" reads as -1 and becomes 1, but "-$80000000" stays -2147483648, because its
        // negation does not fit 32 bits.
        if (negative) value = value == -2147483648LL ? value : -value;
        return value;
    }
    if (negative) value = -value;
    if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<long long> expected = Reference(text);
    try {
        const std::int32_t got = stravo::ReadNumberField(text);
        stravo::fuzz::Check(expected && *expected == got, "ReadNumberField accepted");
    } catch (const stravo::TConvertError&) {
        stravo::fuzz::Check(!expected, "ReadNumberField rejected");
    }
    return 0;
}
