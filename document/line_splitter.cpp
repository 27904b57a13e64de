/*
 * Turns runs of 64-byte blocks into line-break masks, through an AVX2 loop where that path is
 * allowed and through LineBreakMask64 otherwise.
 */
#include "document/line_splitter.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "document/vector_path.h"

namespace stravo {
namespace {

using TMaskFunction = void (*)(const char*, std::size_t, std::uint64_t*);

void LineBreakMasksPortably(const char* p, std::size_t count, std::uint64_t* masks) {
    for (std::size_t i = 0; i < count; ++i) masks[i] = LineBreakMask64(p + 64 * i);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The attribute lets the compiler emit AVX2 here whatever the build targets, so a call must come
// after the check in BestMaskFunction.
__attribute__((target("avx2"))) std::uint64_t LineBreakMask32Avx2(const char* p) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hit = _mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\n')),
                                        _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\r')));
    // The cast stops sign extension: a break at byte 31 makes the int negative, and widening it
    // directly would set bits 32 to 63 too.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
}

__attribute__((target("avx2"))) void LineBreakMasksAvx2(const char* p, std::size_t count,
                                                        std::uint64_t* masks) {
    for (std::size_t i = 0; i < count; ++i, p += 64) {
        // The shift binds first: a break at byte 40 is bit 8 of the second half and lands on bit
        // 40.
        masks[i] = LineBreakMask32Avx2(p) | LineBreakMask32Avx2(p + 32) << 32;
    }
}

TMaskFunction BestMaskFunction() {
    return VectorPathAllowed(TVectorPath::Avx2) ? LineBreakMasksAvx2 : LineBreakMasksPortably;
}
#else
TMaskFunction BestMaskFunction() { return LineBreakMasksPortably; }
#endif

}  // namespace

void LineBreakMasks(const char* p, std::size_t count, std::uint64_t* masks) {
    // Chosen once, on the first call; threads that race here wait for that one choice.
    static const TMaskFunction best = BestMaskFunction();
    best(p, count, masks);
}

}  // namespace stravo
