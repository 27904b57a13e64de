#pragma once

#include <string_view>

namespace stravo {

/// What ends each line of a saved file.
enum class TLineEnd { CrLf, Lf };

/// The bytes of a line end: CR LF or LF.
constexpr std::string_view LineEndBytes(TLineEnd lineEnd) {
    return lineEnd == TLineEnd::Lf ? std::string_view("\n") : std::string_view("\r\n");
}

}  // namespace stravo
