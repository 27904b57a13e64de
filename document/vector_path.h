#pragma once

#include <cstdint>

namespace stravo {

/// The vector instructions the text routines choose between, narrowest first.
enum class TVectorPath : std::uint8_t { Scalar, Sse41, Avx2, Avx512 };

/// Whether the text routines may use `path`: the processor has its instructions, and the
/// environment's STRAVO_VECTOR_PATH (scalar, sse4.1, avx2 or avx512), which keeps them to that
/// path and narrower so that each path can be checked on one machine, allows it.
bool VectorPathAllowed(TVectorPath path) noexcept;

}  // namespace stravo
