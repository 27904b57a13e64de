#pragma once

#include <cstddef>

namespace stravo {

/// The alignment of objects that threads write side by side: two cache lines, since the
/// processor fetches lines in pairs, so that no write of one thread takes a line from another.
inline constexpr std::size_t kThreadApart = 128;

}  // namespace stravo
