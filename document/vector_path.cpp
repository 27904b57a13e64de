/*
 * Settles once the widest vector path in use, the narrower of what the processor supports and what
 * the environment asks, then answers each query by comparison.
 */
#include "document/vector_path.h"

#include <cstdlib>
#include <string_view>

namespace stravo {
namespace {

TVectorPath ProcessorPath() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();  // callers may run before main
    // A processor lacking any one of these six falls through to the AVX2 test.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2")) {
        return TVectorPath::Avx512;
    }
    if (__builtin_cpu_supports("avx2")) return TVectorPath::Avx2;
    if (__builtin_cpu_supports("sse4.1")) return TVectorPath::Sse41;
#endif
    return TVectorPath::Scalar;
}

/// The widest path STRAVO_VECTOR_PATH allows; an unknown word narrows nothing.
TVectorPath AskedPath() noexcept {
    const char* value = std::getenv("STRAVO_VECTOR_PATH");  // NOLINT(concurrency-mt-unsafe)
    const std::string_view asked = value != nullptr ? value : "";
    if (asked == "scalar") return TVectorPath::Scalar;
    if (asked == "sse4.1") return TVectorPath::Sse41;
    if (asked == "avx2") return TVectorPath::Avx2;
    return TVectorPath::Avx512;
}

}  // namespace

bool VectorPathAllowed(TVectorPath path) noexcept {
    // Worked out on the first call and kept, so later changes to the environment have no effect.
    static const TVectorPath widest = [] {
        const TVectorPath processor = ProcessorPath();
        const TVectorPath asked = AskedPath();
        // Enumerators run narrowest first: avx2 asked on an Avx512 processor gives Avx2, while
        // avx512 asked on an Sse41 one stays Sse41.
        return asked < processor ? asked : processor;
    }();
    return path <= widest;
}

}  // namespace stravo
