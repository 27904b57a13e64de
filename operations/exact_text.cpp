/*
 * Replaces each exact occurrence of a byte pattern, left to right and without overlap, and limits
 * the size of the result.
 */
#include "operations/exact_text.h"

#include <cstring>

#include "operations/text_primitives.h"

namespace stravo {

TExactReplacer::TExactReplacer(std::string_view pattern, std::string_view replacement)
    : pattern_(pattern), replacement_(replacement) {}

std::size_t TExactReplacer::Find(std::string_view s, std::size_t from) const {
    // `from` must not exceed the text's size, or the unsigned subtraction would wrap. An empty
    // pattern is never found, so Apply then copies the text unchanged.
    if (pattern_.empty() || s.size() - from < pattern_.size()) return std::string_view::npos;
    const void* found = memmem(s.data() + from, s.size() - from, pattern_.data(), pattern_.size());
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - s.data());
}

void TExactReplacer::Apply(std::string_view s, TTextSink& out) const {
    const std::size_t start = out.Size();
    std::size_t rest = 0;
    for (std::size_t at = Find(s, 0); at != std::string_view::npos; at = Find(s, rest)) {
        out.Append(s.substr(rest, at - rest));
        out.Append(replacement_);
        rest = at + pattern_.size();
        // Size is counted from `start`, as the sink may already hold text. Leaving early stops
        // further growth; the check below then throws, with the partial result still in the sink.
        if (out.Size() - start > kMaxTextBytes) break;
    }
    out.Append(s.substr(rest));
    if (out.Size() - start > kMaxTextBytes) {
        throw TTextTooLarge("the result is larger than a line may be");
    }
}

}  // namespace stravo
