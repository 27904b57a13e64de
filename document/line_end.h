#pragma once

#include <cstdint>
#include <string_view>

namespace stravo {

/// What ends each line of a saved file.
enum class TLineEnd : std::uint8_t { CrLf, Lf, Cr };

/// The bytes of a line end: CR LF, LF or CR.
constexpr std::string_view LineEndBytes(TLineEnd lineEnd) {
    switch (lineEnd) {
        case TLineEnd::Lf:
            return "\n";
        case TLineEnd::Cr:
            return "\r";
        case TLineEnd::CrLf:
            break;
    }
    return "\r\n";
}

/// The kinds of line end found in a text, one bit each, and the first of them.
struct TLineEndsFound {
    static constexpr std::uint8_t kCrLf = 1;
    static constexpr std::uint8_t kLf = 2;
    static constexpr std::uint8_t kCr = 4;
    std::uint8_t kinds = 0;
    TLineEnd first = TLineEnd::CrLf;

    bool Any() const { return kinds != 0; }
    /// More than one kind.
    bool Mixed() const { return (kinds & (kinds - 1)) != 0; }
};

}  // namespace stravo
