#pragma once

#include <cstdint>

namespace stravo {

/// How much a rewrite's rule does for each row. A heavy one, such as one that walks a row's
/// characters, gains from a second thread on fewer rows than a light one.
enum class TRowCost : std::uint8_t { Light, Heavy };

}  // namespace stravo
