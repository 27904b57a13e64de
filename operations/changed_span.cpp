/*
 * Trims the common start and then the common end off two texts and, in UTF-8, widens what is left
 * to whole characters. The comparison goes byte by byte and can stop inside a character, so both
 * helpers step to a code point edge first. The begin is widened before the end, because the walk
 * to the end sets out from it.
 */
#include "operations/changed_span.h"

#include <algorithm>

#include "document/text_clusters.h"

namespace stravo {

namespace {

/// The last character boundary of UTF-8 `text` at or before `at`.
std::size_t CharStartAtOrBefore(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    at = Utf8CodePointStart(text, at);
    if (at > kExactCharacterBytes) return at;
    std::size_t start = 0;
    // This ends because `at` is below the text's size here, while the last cluster ends at that
    // size.
    for (;;) {
        const std::size_t next = Utf8ClusterEnd(text, start);
        if (next > at) return start;
        start = next;
    }
}

/// The first character boundary of UTF-8 `text` at or after `at`, walking from `from`, a
/// boundary at or before it.
std::size_t CharEndAtOrAfter(std::string_view text, std::size_t from, std::size_t at) {
    if (at >= text.size()) return text.size();
    const std::size_t start = Utf8CodePointStart(text, at);
    if (start < at) at = Utf8NextCodePoint(text, start);
    if (at > kExactCharacterBytes || from > kExactCharacterBytes) return at;
    std::size_t end = from;
    while (end < at) end = Utf8ClusterEnd(text, end);
    return end;
}

}  // namespace

TChangedSpan ChangedSpan(std::string_view oldText, std::string_view newText,
                         TTextEncoding encoding) {
    const std::size_t shorter = std::min(oldText.size(), newText.size());
    const std::size_t startLimit = std::min(shorter, kMaxComparedBytes);
    std::size_t start = 0;
    while (start < startLimit && oldText[start] == newText[start]) ++start;
    // Taking `start` off keeps the two ends from sharing bytes: "abab" cut to "ab" gives start 2,
    // endLimit 0 and the empty span [2, 2).
    const std::size_t endLimit = std::min(shorter - start, kMaxComparedBytes);
    std::size_t end = 0;
    while (end < endLimit &&
           oldText[oldText.size() - 1 - end] == newText[newText.size() - 1 - end]) {
        ++end;
    }
    TChangedSpan span{start, newText.size() - end};
    if (encoding == TTextEncoding::Utf8) {
        span.begin = CharStartAtOrBefore(newText, span.begin);
        span.end = CharEndAtOrAfter(newText, span.begin, span.end);
    }
    return span;
}

}  // namespace stravo
