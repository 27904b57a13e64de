#pragma once

#include <cstddef>

namespace stravo {

/// One huge page: large blocks start on this boundary and are faulted in by it.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

/// Faults in the `length` committed bytes at `from` for writing, at once rather than page by
/// page; any thread may do this for any committed range. Only a speed-up: where the system
/// refuses, the pages fault in on first use.
void PrefaultPages(char* from, std::size_t length) noexcept;

}  // namespace stravo
