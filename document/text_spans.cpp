#include "document/text_spans.h"

#include <algorithm>
#include <array>
#include <cstdint>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "document/vector_path.h"

namespace stravo {
namespace {

#ifdef __SSE2__
const bool kHasBytePermutes = VectorPathAllowed(TVectorPath::Avx512);

constexpr std::array<std::uint8_t, 64> kPlaces = [] {
    std::array<std::uint8_t, 64> places{};
    for (std::size_t i = 0; i < 64; ++i) places[i] = static_cast<std::uint8_t>(i);
    return places;
}();

/// AppendSpans for a text and a result of at most 64 bytes each: each output byte's source
/// found by where its span starts, and the bytes moved by one permutation.
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))) void AppendSpansOfShort(
    std::string_view s, const TSpan* spans, std::size_t count, char* to, std::size_t total) {
    const __m512i places = _mm512_loadu_si512(kPlaces.data());
    // Output byte j of the span that starts at output byte `start` comes from
    // j + (begin - start); the later spans' shifts replace the earlier ones where they apply.
    __m512i from = places;
    std::size_t start = 0;
    std::size_t shift = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t length =
            spans[k].end > spans[k].begin ? spans[k].end - spans[k].begin : 0;
        const std::size_t next = spans[k].begin - start;
        const __mmask64 on =
            _mm512_cmpge_epu8_mask(places, _mm512_set1_epi8(static_cast<char>(start)));
        from =
            _mm512_mask_add_epi8(from, on, from, _mm512_set1_epi8(static_cast<char>(next - shift)));
        shift = next;
        start += length;
    }
    const __m512i bytes = _mm512_maskz_loadu_epi8(
        _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(s.size())), s.data());
    _mm512_mask_storeu_epi8(to, _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(total)),
                            _mm512_permutex2var_epi8(bytes, from, bytes));
}
#endif

}  // namespace

void AppendSpans(std::string_view s, const TSpan* spans, std::size_t count, TTextSink& out) {
    std::size_t total = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (spans[k].end > spans[k].begin) total += spans[k].end - spans[k].begin;
    }
    char* to = out.Extend(total);
#ifdef __SSE2__
    if (kHasBytePermutes && s.size() <= 64 && total <= 64) {
        AppendSpansOfShort(s, spans, count, to, total);
        return;
    }
#endif
    for (std::size_t k = 0; k < count; ++k) {
        if (spans[k].end <= spans[k].begin) continue;
        CopyBytes(to, s.data() + spans[k].begin, spans[k].end - spans[k].begin);
        to += spans[k].end - spans[k].begin;
    }
}

}  // namespace stravo
