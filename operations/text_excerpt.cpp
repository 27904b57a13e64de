/*
 * Shortens a long text to its first and last characters and counts those left out; head and tail
 * are views into the caller's text, which must outlive them.
 */
#include "operations/text_excerpt.h"

namespace stravo {

std::uint64_t CodePointCount(std::string_view text, TTextEncoding encoding) {
    return encoding == TTextEncoding::Windows1252 ? text.size() : Utf8CodePointCount(text);
}

TTextExcerpt TakeExcerpt(std::string_view text, TTextEncoding encoding, std::size_t headChars,
                         std::size_t tailChars) {
    // No text has more code points than bytes.
    if (text.size() <= headChars + tailChars) return {text, {}, 0};
    std::size_t headEnd = headChars;
    std::size_t tailStart = text.size() - tailChars;
    if (encoding == TTextEncoding::Utf8) {
        headEnd = Utf8SkipCodePoints(text, 0, headChars);
        tailStart = Utf8SkipCodePointsBack(text, text.size(), tailChars);
        // The walks can meet or cross: "éàü" is 6 bytes, so 2 and 2 give headEnd 4 and tailStart
        // 2.
        if (headEnd >= tailStart) return {text, {}, 0};
    }
    const std::string_view middle = text.substr(headEnd, tailStart - headEnd);
    return {text.substr(0, headEnd), text.substr(tailStart), CodePointCount(middle, encoding)};
}

}  // namespace stravo
