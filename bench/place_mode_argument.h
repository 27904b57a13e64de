#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "operations/placement.h"

namespace stravo::bench {

/// The MODE argument of the placing commands: "prefix", "suffix" or "pos".
inline PlaceMode PlaceModeArgument(std::string_view text) {
    if (text == "prefix") return PlaceMode::Prefix;
    if (text == "suffix") return PlaceMode::Suffix;
    if (text == "pos") return PlaceMode::AtPosition;
    throw std::invalid_argument("MODE must be prefix, suffix or pos, not '" + std::string(text) +
                                "'");
}

}  // namespace stravo::bench
