#include "operations/text_excerpt.h"

namespace stravo {

namespace {

/// The byte offset `count` code points into UTF-8 `text`, at most its size.
std::size_t SkipCodePoints(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (; count > 0 && at < text.size(); --count) {
        at += Utf8CharLength(text.data() + at, text.size() - at);
    }
    return at;
}

/// The byte offset `count` code points before the end of UTF-8 `text`, at least 0. A lead
/// byte never continues another sequence, so the longest sequence that ends where the walk
/// stands is the one a walk from the start finds there too.
std::size_t SkipCodePointsBack(std::string_view text, std::size_t count) {
    std::size_t at = text.size();
    for (; count > 0 && at > 0; --count) {
        std::size_t length = 1;
        for (std::size_t back = 4; back >= 2; --back) {
            if (back <= at &&
                Utf8CharLength(text.data() + at - back, text.size() - at + back) == back) {
                length = back;
                break;
            }
        }
        at -= length;
    }
    return at;
}

}  // namespace

std::uint64_t CodePointCount(std::string_view text, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Windows1252) return text.size();
    if (IsWellFormedUtf8(text)) {
        // Every byte but a continuation byte starts a code point.
        std::uint64_t count = 0;
        for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        return count;
    }
    std::uint64_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        at += Utf8CharLength(text.data() + at, text.size() - at);
    }
    return count;
}

TTextExcerpt TakeExcerpt(std::string_view text, TTextEncoding encoding, std::size_t headChars,
                         std::size_t tailChars) {
    // No text has more code points than bytes.
    if (text.size() <= headChars + tailChars) return {text, {}, 0};
    std::size_t headEnd = headChars;
    std::size_t tailStart = text.size() - tailChars;
    if (encoding == TTextEncoding::Utf8) {
        headEnd = SkipCodePoints(text, headChars);
        tailStart = SkipCodePointsBack(text, tailChars);
        if (headEnd >= tailStart) return {text, {}, 0};
    }
    const std::string_view middle = text.substr(headEnd, tailStart - headEnd);
    return {text.substr(0, headEnd), text.substr(tailStart), CodePointCount(middle, encoding)};
}

}  // namespace stravo
