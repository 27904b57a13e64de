/*
 * Cuts, searches, replaces and classifies text in both encodings. SubText and FindTextAt branch on
 * the encoding: Windows-1252 works on bytes directly, while UTF-8 cuts by clusters and accepts
 * matches only at code point boundaries. Positions given to SubText count from 1, but FindTextAt
 * returns a byte offset from 0. The functions that return a new string write through a sink.
 */
#include "operations/text_primitives.h"

#include <algorithm>

#include "document/text_clusters.h"
#include "document/text_encoding.h"

namespace stravo {
namespace {

// Where char is signed, byte 0xE9 is -23 and would pass for a blank in a comparison with 32.
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

std::string_view SubTextUtf8(std::string_view s, std::int64_t from, std::int64_t count) {
    if (s.empty() || count < 0) return {};
    if (from < 1) from = 1;
    const std::size_t begin = Utf8SkipClusters(s, 0, static_cast<std::uint64_t>(from - 1));
    if (begin >= s.size()) return {};
    // No more characters than bytes are left: a count of them reaches the end unwalked.
    const std::size_t end = static_cast<std::uint64_t>(count) >= s.size() - begin
                                ? s.size()
                                : Utf8SkipClusters(s, begin, static_cast<std::uint64_t>(count));
    return s.substr(begin, end - begin);
}

std::size_t FindTextUtf8(std::string_view pattern, std::string_view s) {
    // The first byte match that starts and ends at code points' boundaries; one walk over
    // the code points finds where they start on the way.
    std::size_t walked = 0;
    // The search resumes one byte on, not behind the pattern, since a good match may overlap a
    // rejected one.
    for (std::size_t at = s.find(pattern); at != std::string_view::npos;
         at = s.find(pattern, at + 1)) {
        while (walked < at) walked = Utf8NextCodePoint(s, walked);
        // The match starts inside a code point: byte 0xA9 is found at 1 in "é" (C3 A9), but the
        // walk goes from 0 to 2.
        if (walked != at) continue;
        std::size_t end = at;
        while (end < at + pattern.size()) end = Utf8NextCodePoint(s, end);
        if (end == at + pattern.size()) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string_view SubText(std::string_view s, std::int64_t from, std::int64_t count,
                         TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) return SubTextUtf8(s, from, count);
    if (s.empty() || count < 0) return {};
    // Raising `from` does not shorten `count`: from -1 with count 3 gives the first three
    // characters.
    if (from < 1) from = 1;
    const auto length = static_cast<std::int64_t>(s.size());
    if (from > length) return {};
    const std::int64_t available = length - from + 1;
    return s.substr(static_cast<std::size_t>(from - 1),
                    static_cast<std::size_t>(std::min(count, available)));
}

std::size_t FindTextAt(std::string_view pattern, std::string_view s, TTextEncoding encoding) {
    // string_view::find would report an empty pattern at 0; here it is never found.
    if (pattern.empty() || s.empty()) return std::string_view::npos;
    if (encoding == TTextEncoding::Utf8) return FindTextUtf8(pattern, s);
    return s.find(pattern);
}

std::string ReplaceAllNoCase(std::string_view s, std::string_view pattern,
                             std::string_view replacement, TTextEncoding encoding) {
    const TNoCaseReplacer replacer(pattern, replacement, encoding);
    return WriteToString([&](TTextSink& out) { replacer.Apply(s, out); });
}

std::string ReplaceEachChar(std::string_view s, std::string_view set, std::string_view replacement,
                            TTextEncoding encoding) {
    const TCharSetReplacer replacer(set, replacement, encoding);
    return WriteToString([&](TTextSink& out) { replacer.Apply(s, out); });
}

std::string UpperAscii(std::string_view s) {
    return WriteToString([&](TTextSink& out) { AppendUpperAscii(s, out); });
}

std::string LowerAscii(std::string_view s) {
    return WriteToString([&](TTextSink& out) { AppendLowerAscii(s, out); });
}

bool IsBlankText(std::string_view s) {
    // An empty text counts as blank, and so do control characters.
    return std::all_of(s.begin(), s.end(), [](char c) { return Byte(c) <= 32; });
}

}  // namespace stravo
